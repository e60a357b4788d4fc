/* Camera-raw reading of the imaging layer: the version-5 family hands its
 * source hooks to the raw reader, which decodes a raw file (any camera format
 * LibRaw reads, DNG among them) from a source. */
#ifndef MORLITH_CAMERA_RAW_H
#define MORLITH_CAMERA_RAW_H

#include <stdint.h>

#include "libraries/isl/isl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The functions through which a reader of another family reaches a source. */
typedef struct ISSourceHooks {
  uint32_t size;  /* sizeof(ISSourceHooks) */
  int32_t (*seek)(ISSource* src, int64_t offset, int32_t origin);
  int32_t (*guess_type)(ISSource* src);
  int32_t (*close)(ISSource* src);
} ISSourceHooks;

/* A new block of the version-5 source hooks (which: 0); release with
 * GlobalFree. Null for another value. */
void* is5_GetExtensionHooks(int32_t which);

/* Copies the hooks for the raw reader's later reads; 0 for null or a block
 * of another size. */
int32_t SARAW_SetImgSourceHooks(const void* hooks);

/* Decodes a raw file from src into a new block of w x h pixels of bpp / 8
 * bytes (24: R, G, B; 32: R, G, B, 255; release with GlobalFree); the size
 * goes to w and h. The raw data are demosaiced and converted to 8-bit sRGB.
 * Of the reader's settings after the bit depth, quality picks the
 * interpolation (0 bilinear, 1 VNG, 2 PPG, 3 AHD, 4 DCB; others AHD) and the
 * preview selector "embed" takes the camera's own white balance and colour
 * matrix as the file records them; gamma, colour, brightness and the option
 * values are not read. The size rule holds: both the sensor's and the
 * output's size are checked against the file's bytes before the raw data
 * are unpacked. Null (w and h untouched) for a file that is not raw, a
 * refused size or any decoding failure. */
void* SARAW_ReadRAW(ISSource* src, uint32_t* w, uint32_t* h, int32_t bpp, double gamma,
                    int32_t colour, int32_t brightness, const char* preview, int32_t option1,
                    int32_t option2, int32_t quality, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
