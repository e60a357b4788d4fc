/* Quadrilateral and push warps of the imaging layer: backward maps sampled by
 * the shared resampler (backward_map.h), outside the transform list. */
#ifndef MORLITH_WARP_H
#define MORLITH_WARP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the source quadrilateral onto the destination quadrilateral by the
 * projective map that takes corner to corner. Each list is four points of
 * two 32-bit integers (x, y), pixel centres, in the order top left, bottom
 * left, top right, bottom right.
 *
 * Only destination pixels inside the destination quadrilateral are written;
 * the rest (and pixels whose source lies wholly beyond the source image) keep
 * what the caller put there, so callers clear the destination first. Equal
 * quadrilaterals copy their pixels exactly. A destination quadrilateral with
 * no area (or three corners in a line) writes nothing and succeeds; such a
 * source quadrilateral fails.
 *
 * bits: 8, 24 or 32 (bits per pixel of both images); mode 0 samples the
 * nearest pixel, other modes bilinear. The two values after bits and the
 * flags are unused (callers pass 0). src and dst must not overlap. */
int32_t is5_PolygonWarpImage(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_row,
                             uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t dst_row,
                             const int32_t* src_points, const int32_t* dst_points, int32_t bits,
                             int32_t unused_a, int32_t unused_b, int32_t mode, uint32_t flags);

/* Pushes the picture from the point `from` toward the point `to` (each two
 * 32-bit integers x, y; points off the image are moved onto its nearest
 * edge): dst is src with the pixel at `from` carried to `to` and its
 * surroundings dragged along, easing off to no movement at twice the push's
 * length from `to`. Pixels beyond the edges read as the nearest edge pixel.
 * dst has src's size, bpp and row; the two values after dst and the flags are
 * unused (callers pass 0). src and dst must not overlap. */
int32_t is5_PushImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t row,
                      uint8_t* dst, int32_t unused_a, int32_t unused_b, const int32_t* to,
                      const int32_t* from, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
