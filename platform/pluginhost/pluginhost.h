/* Plug-in host layer: the Photoshop-compatible filter plug-ins (".8bf"
 * modules) the engine scans and runs.
 *
 * A plug-in module is a Windows program (a PE32 or PE32+ file). Its filters are
 * described by property lists ("PIPL" resources) that give each filter's kind,
 * category and name; the scan reads those from the file without loading it.
 * Running a plug-in means executing its Windows code, which this platform
 * cannot do: InvokePSPlugin always fails.
 *
 * Main thread only; the callbacks run on the caller's thread before the call
 * returns. */
#ifndef MORLITH_PLUGINHOST_H
#define MORLITH_PLUGINHOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called once per filter found: the module's path, the filter's category and
 * its name, each a zero-terminated text valid for the duration of the call.
 * The result is not read. */
typedef int32_t (*PSPluginScanCallback)(const char* path, const char* category, const char* name);

/* Reads the module at `path` (at most 256 MiB) and reports every filter of
 * its property lists, in the order of its resource directory. A file that is
 * not a PE module, is damaged, or describes its filters the old way (without
 * property lists) reports nothing. Returns the number of filters reported. */
int32_t ScanPSPlugin(const char* path, PSPluginScanCallback callback);
/* The same over a module already in memory; `path` is only reported. */
int32_t ScanPSPluginBytes(const uint8_t* data, uint64_t size, const char* path,
                          PSPluginScanCallback callback);

/* An image as it crosses to a plug-in: width, height, the pixels (4 bytes a
 * pixel, blue, green, red, alpha, rows top first, back to back) and the row
 * length in pixels. */
typedef struct PSImageRecord {
  int32_t width;
  int32_t height;
  uint8_t* pixels;
  int32_t row_pixels;
} PSImageRecord;

typedef int32_t (*PSProgressCallback)(int32_t done, int32_t total);
typedef void (*PSEndCallback)(void);

/* Runs the plug-in's filter from src into dst under the owner window. 0 on
 * success; plug-in code cannot run here, so the result is always
 * PS_PLUGIN_CANNOT_RUN and dst is left as it was. */
enum { PS_PLUGIN_CANNOT_RUN = -1 };
int32_t InvokePSPlugin(const PSImageRecord* src, PSImageRecord* dst, const char* path,
                       PSProgressCallback progress, PSEndCallback end, void* owner, int32_t a,
                       int32_t b, int32_t c, int32_t d, int32_t mode, int32_t e, int32_t f,
                       int32_t g, int32_t h, int32_t i);

#ifdef __cplusplus
}
#endif

#endif
