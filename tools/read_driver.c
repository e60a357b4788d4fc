/* Runs one file-reading export of the engine on one file, as the painting
 * program does (the imaging start-up, a 64 x 64 page with a layer and the
 * filter buffers), and prints its result.
 * Meant to be measured from outside: the hostile-file tests spawn it and read
 * its peak memory and time, and `/usr/bin/time -v` gives the same figures.
 *
 * It reports the largest block the process asked for, too (0 under the
 * sanitizers).
 *
 * Usage: morlith_read_driver <export> <file> [<output file>]
 *   export: raw (MRL_ReadFromFileRAW), import (MRL_ImportFromFile), read
 *   (MRL_ReadFromFile), rgb24, rgba32 (MRL_ReadFromFileRGB24 / RGBA32 into a
 *   64 x 64 buffer), raw_old (MRL_ReadFromFileRAW_OLD), thumbnail, webpic
 *   (MRL_MakeThumbnail at 100, MRL_MakeWebPic into 600 x 600, to the output
 *   file), dpi (MRL_GetDPIFromFile), png_size (MRL_GetWidthFromPNG and
 *   MRL_GetHeightFromPNG), effect (the effect-script file as a displacement
 *   map, MRL_IPLDisplacementBumpVXLFile), lua (the filter script through the
 *   "Lua Filter" of MRL_IPLImageProcess; its boxes go to standard error). */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "morlith.h"

enum { kSide = 64 };

/* The largest block anything in the process asks the C library for (the
 * engine, ImageMagick, libpng ...), reported with the result: the driver's
 * own allocation functions stand in front of the C library's. Not under the
 * sanitizers, which put theirs there. */
#if defined(__SANITIZE_ADDRESS__)
#define MRL_DRIVER_COUNTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRL_DRIVER_COUNTS 0
#endif
#endif
#ifndef MRL_DRIVER_COUNTS
#define MRL_DRIVER_COUNTS 1
#endif

static size_t largest_request;

#if MRL_DRIVER_COUNTS
extern void* __libc_malloc(size_t n);
extern void* __libc_calloc(size_t n, size_t size);
extern void* __libc_realloc(void* p, size_t n);
extern void* __libc_memalign(size_t alignment, size_t n);

#define MRL_DRIVER_EXPORT __attribute__((visibility("default")))
static void note(size_t n) {
  if (n > largest_request) largest_request = n;
}
MRL_DRIVER_EXPORT void* malloc(size_t n) {
  note(n);
  return __libc_malloc(n);
}
MRL_DRIVER_EXPORT void* calloc(size_t n, size_t size) {
  note(size && n > (size_t)-1 / size ? (size_t)-1 : n * size);
  return __libc_calloc(n, size);
}
MRL_DRIVER_EXPORT void* realloc(void* p, size_t n) {
  note(n);
  return __libc_realloc(p, n);
}
MRL_DRIVER_EXPORT int posix_memalign(void** p, size_t alignment, size_t n) {
  note(n);
  *p = __libc_memalign(alignment, n);
  return *p ? 0 : ENOMEM;
}
MRL_DRIVER_EXPORT void* aligned_alloc(size_t alignment, size_t n) {
  note(n);
  return __libc_memalign(alignment, n);
}
MRL_DRIVER_EXPORT void* memalign(size_t alignment, size_t n) {
  note(n);
  return __libc_memalign(alignment, n);
}
#endif

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <export> <file> [<output file>]\n", argv[0]);
    return 2;
  }
  const char* what = argv[1];
  const char* path = argv[2];
  const char* out = argc > 3 ? argv[3] : "/dev/null";
  MRL_IPLInit("");
  MRL_CreateImage(NULL, kSide, kSide, kSide, 0);
  MRL_CreateLayer(1, kSide, kSide);
  MRL_SetLayer(1);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  static uint8_t buffer[kSide * kSide * 4];
  long result;
  if (strcmp(what, "raw") == 0)
    result = MRL_ReadFromFileRAW(path);
  else if (strcmp(what, "import") == 0)
    result = MRL_ImportFromFile(path);
  else if (strcmp(what, "read") == 0)
    result = MRL_ReadFromFile(path);
  else if (strcmp(what, "rgb24") == 0)
    result = MRL_ReadFromFileRGB24(buffer, kSide, kSide, path);
  else if (strcmp(what, "rgba32") == 0)
    result = MRL_ReadFromFileRGBA32(buffer, kSide, kSide, path);
  else if (strcmp(what, "raw_old") == 0)
    result = MRL_ReadFromFileRAW_OLD(path);
  else if (strcmp(what, "thumbnail") == 0)
    result = MRL_MakeThumbnail(path, out, 100);
  else if (strcmp(what, "webpic") == 0)
    result = MRL_MakeWebPic(path, out, 600, 600);
  else if (strcmp(what, "dpi") == 0)
    result = MRL_GetDPIFromFile(path);
  else if (strcmp(what, "png_size") == 0)
    result = (long)MRL_GetWidthFromPNG(path) * 100000 + MRL_GetHeightFromPNG(path);
  else if (strcmp(what, "effect") == 0) {
    MRL_IPLDisplacementBumpVXLFile(path, 50.0, 0, 0);
    result = 0;
  } else if (strcmp(what, "lua") == 0) {
    result = MRL_IPLImageProcess(0, "Lua Filter", 1, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0,
                                 255, 255, 255, path);
  } else {
    fprintf(stderr, "unknown export %s\n", what);
    return 2;
  }
  printf("%s %s: %ld, import buffer %d x %d, largest allocation %zu\n", what, path, result,
         MRL_GetNewRGBAWidth(), MRL_GetNewRGBAHeight(), largest_request);
  MRL_DeleteNewRGBA();
  MRL_DeleteImage();
  MRL_IPLExit();
  return 0;
}
