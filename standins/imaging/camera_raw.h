/* Camera-raw reading of the imaging layer: the version-5 family hands its
 * source hooks to the raw reader, which decodes a raw file from a source.
 * This layer has no raw decoder: SARAW_ReadRAW answers failure for every
 * file, so callers take their "not read" path. */
#ifndef MORLITH_STANDINS_CAMERA_RAW_H
#define MORLITH_STANDINS_CAMERA_RAW_H

#include <stdint.h>

#include "standins/imaging/imaging.h"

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
 * bytes (release with GlobalFree); the size goes to w and h. The values after
 * the bit depth (gamma, colour and quality settings, the preview selector
 * text "embed" and option bits) are the reader's settings. Always null here
 * (w and h untouched): no raw decoder is available to this layer. */
void* SARAW_ReadRAW(ISSource* src, uint32_t* w, uint32_t* h, int32_t bpp, double gamma,
                    int32_t colour, int32_t brightness, const char* preview, int32_t option1,
                    int32_t option2, int32_t quality, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
