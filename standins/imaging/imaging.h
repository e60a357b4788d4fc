/* Imaging layer: image files, resampling, geometry, overlays, packed bitmaps,
 * zlib buffers and the library-wide transform list the engine calls.
 *
 * Conventions shared by every call:
 * - Pixel arrays belong to the caller: top row first, each row `row` bytes
 *   after the previous one. Bytes per pixel (bpp) is 1, 3 or 4 for 8-bit
 *   channels (4 = R, G, B, A), 2 for one 16-bit channel and 8 for four 16-bit
 *   channels (native byte order).
 * - Sizes are checked before any memory is touched: width and height 1..2^20,
 *   row >= width x bpp, and width x height computed in 64 bits. Null buffers
 *   and bad sizes fail.
 * - Success is a non-zero result (or a non-null pointer). On failure the target
 *   is left as it was.
 * - Image blocks the readers return are heap blocks the caller releases with
 *   GlobalFree.
 * - Main thread only; the transform list and the last-read state are
 *   library-wide. */
#ifndef MORLITH_STANDINS_IMAGING_H
#define MORLITH_STANDINS_IMAGING_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- memory ----------------------------------------------------------- */

/* Releases a block returned by a reader or a packing call; null is fine.
 * Returns null (the block is gone). */
void* GlobalFree(void* block);

/* ---- library start and stop (nothing to set up; always 1) -------------- */

int32_t is6_Initialize(const char* key);
int32_t is5_Initialize(const char* key);
int32_t IS40_Initialize(const char* key);
int32_t ISE40_Initialize(const char* key);
int32_t IS3Initialize(const char* key);
int32_t ISE3Initialize(const char* key);
int32_t SARAW_Initialize(const char* key);
/* The exit calls also clear the transform list. */
int32_t is6_Exit(void);
int32_t SARAW_Exit(void);
int32_t is5_Exit(void);
int32_t IS40_Exit(void);
int32_t IS3Exit(void);

/* ---- zlib buffers ------------------------------------------------------ */

/* Compresses in_len bytes into a standard zlib stream (RFC 1950) at level
 * -1..9 (other values are clamped). Returns the stream's length, or 0 when it
 * does not fit into out_cap bytes (out is then untouched). */
uint32_t IS3ZDeflateBuffer(const void* in, uint32_t in_len, void* out, uint32_t out_cap,
                           int32_t level);
/* Inflates a zlib stream of in_len bytes into at most out_cap bytes. Returns
 * the number of bytes produced, 0 for a corrupt or truncated stream or one
 * that inflates to more than out_cap bytes (out is then untouched). flags: 0. */
uint32_t IS3ZInflateBuffer(const void* in, uint32_t in_len, void* out, uint32_t out_cap,
                           uint32_t flags);

/* ---- overlay ----------------------------------------------------------- */

/* Puts a source image with its top-left at (x, y) of the destination, clipped
 * to both images; both have the same bpp.
 * flags 0: every byte is copied unchanged at opacity 1.0; below 1.0 each
 *   channel becomes dst + (src - dst) x opacity.
 * flags 1 (bpp 4 and 8): the source is composited over the destination with its
 *   own alpha times opacity; other bpp behave as flags 0.
 * Opacity is clamped to 0..1. Returns 1 when the arguments are valid (also when
 * nothing overlaps), 0 otherwise. */
int32_t IS3OverlayImage(uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t bpp, int32_t dst_row,
                        const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_row,
                        int32_t x, int32_t y, double opacity, int32_t flags);
/* The same; the last three values (0.0, 0, 0 from every caller) are unused. */
int32_t IS40_OverlayImage(uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t bpp,
                          int32_t dst_row, const uint8_t* src, int32_t src_w, int32_t src_h,
                          int32_t src_row, int32_t x, int32_t y, double opacity,
                          double unused_value, int32_t flags, int32_t unused_flags);

/* ---- blur -------------------------------------------------------------- */

/* A 3 x 3 blur (weights 1 2 1 / 2 4 2 / 1 2 1, edges repeated) of the 8-bit
 * channels selected by channel_mask (bit i = channel i), mixed with the source
 * by amount percent (0..100, clamped): out = src + (blur - src) x amount / 100,
 * rounded. Channels outside the mask are copied. bpp 1, 3 or 4; src and dst
 * must not overlap. */
int32_t IS3BlurImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, int32_t amount, uint32_t channel_mask);

/* ---- the transform list ------------------------------------------------- */

/* One library-wide list of coordinate transforms; callers clear it before each
 * use, add transforms, then process an image through all of them (last added
 * applied last). */
int32_t is5_ClearAllTransforms(void);
/* Shifts the image by (dx, dy) pixels; wrap non-zero (low byte) wraps around
 * the w x h image, 0 leaves the background where nothing lands. */
int32_t is5_AddOffsetTransform(int32_t w, int32_t h, double dx, double dy, int32_t wrap);
/* Processes src into dst (same w x h, bpp 1, 3 or 4; must not overlap) through
 * the list. mode 0 samples the nearest pixel, other modes bilinear. Points
 * with no source get the background, packed R | G << 8 | B << 16 | A << 24.
 * 0 when the list is empty. flags: 0. */
int32_t is5_TransformProcess(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                             int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t mode,
                             uint32_t background, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
