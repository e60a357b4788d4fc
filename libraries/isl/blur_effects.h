/* Imaging layer: blur effects. The conventions of imaging.h hold (caller
 * planes, sizes checked first, non-zero on success, the target untouched on
 * failure); in addition:
 * - bpp is 1, 3 or 4 (8-bit channels); src and dst must not overlap.
 * - channel_mask: bit i selects channel i (alpha is bit 3 of a 4-byte pixel);
 *   the 256 bit that the version-5 callers add is ignored. Channels outside
 *   the mask are copied.
 * - Off the image the edge pixels are repeated, so a uniform image stays
 *   uniform and an all-zero (fully transparent, premultiplied) image stays
 *   zero.
 * - Values that would size a kernel or a sample count are clamped first: NaN
 *   counts as 0, negative sizes mean no blur, and sizes beyond the limits
 *   below are cut to them.
 * - Results are rounded to the nearest unit. Large images are split among the
 *   engine's threads; the result does not depend on their number, nor on the
 *   lanes the processor has. */
#ifndef MORLITH_ISL_BLUR_EFFECTS_H
#define MORLITH_ISL_BLUR_EFFECTS_H

#include <stdint.h>

#include "libraries/isl/geometry_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Mean of the (2 radius + 1)^2 square around each pixel, mixed with the source
 * by strength (0..1, clamped): out = src + (mean - src) x strength. A radius of
 * 0 or less copies; radii above 2000 count as 2000. The cost per pixel does
 * not depend on the radius. */
int32_t ISE3BlurImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                      int32_t src_row, int32_t dst_row, int32_t radius, double strength,
                      uint32_t channel_mask);
/* The same call. */
int32_t ISE40_BlurImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                        int32_t src_row, int32_t dst_row, int32_t radius, double strength,
                        uint32_t channel_mask);

/* Gaussian blur with standard deviation sigma (pixels) along both axes; every
 * value lies within 0.55 of a unit of the exact blur by the sampled Gaussian
 * (edges repeated). Up to sigma 9 by the sampled kernel itself in exact
 * integer arithmetic, whose cost grows with sigma; above by a recursive
 * filter within 5e-4 of the kernel's peak, whose cost per pixel does not
 * depend on sigma. Sigma below 0.05 (or NaN) copies; above 1000 counts as
 * 1000. */
int32_t is5_GaussianBlurImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                              int32_t src_row, uint8_t* dst, int32_t dst_row, double sigma,
                              uint32_t channel_mask);

/* Blurs along a path, every channel. Each pixel becomes the mean of `steps`
 * samples (2..256; fewer copies) read bilinearly from its position back along
 * the path, evenly spaced over the whole length:
 * kind 0, motion: a straight trail of `amount` pixels (0..10000) opposite to
 *   the direction angle_degrees (0 = towards +x, counter-clockwise on screen);
 * kind 1, radial: an arc about the image centre (w / 2, h / 2) over `amount`
 *   degrees (0..360) clockwise from the pixel;
 * kind 2, zoom: a segment towards the image centre over `amount` percent
 *   (0..100) of the pixel's distance from it.
 * An amount of 0 or less copies; other kinds fail. */
int32_t ISE3MotionBlur(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                       int32_t dst_row, int32_t bpp, double angle_degrees, double amount,
                       int32_t steps, int32_t kind);

/* A trail of `length` pixels (0..1000) opposite to the direction `radians`
 * (0 = towards +x, counter-clockwise on screen): samples one pixel apart from
 * the pixel itself back to the trail's end, weighted by a Gaussian of
 * standard deviation length / 2. A length below 0.5 copies. */
int32_t is5_MotionBlur(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                       uint8_t* dst, int32_t dst_row, double radians, double length,
                       uint32_t channel_mask);

/* Spin blur about *centre: each pixel becomes the mean of samples along the
 * arc through it that spans `turn` of a full turn (0..1), centred on the
 * pixel. Samples are at most 2 - quality pixels apart along the arc (quality
 * 0..1), and at most 64. A turn of 0 copies; a null centre fails. */
int32_t is5_RadialBlur(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                       uint8_t* dst, int32_t dst_row, double turn, double quality,
                       const ISPoint* centre, uint32_t channel_mask);

/* Zoom blur towards *centre: each pixel becomes the mean of samples on the
 * segment from it towards the centre over `amount` (0..1) of its distance,
 * at most one pixel apart and at most 64. An amount of 0 copies; a null centre
 * fails. */
int32_t is5_ZoomBlur(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, double amount, const ISPoint* centre,
                     uint32_t channel_mask);

/* Edge-preserving smoothing of each selected channel on its own: every
 * neighbour is weighted by a Gaussian of its distance (standard deviation
 * radius / 2) times a Gaussian of its difference in value from the pixel
 * (standard deviation sigma, in units of the 8-bit value); only neighbours
 * inside the image count. Radius 1..2000
 * (below 1 copies); sigma 0.1..1000 (NaN or below 0.1 copies). Small radii are
 * computed over the (2 radius + 1)^2 window; where that would cost more, over
 * a grid of cells of radius / 2 pixels and max(sigma, 1) levels, whose cost
 * per pixel falls as the radius grows. flags: 0. */
int32_t is5_BilateralFilterImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                 int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t radius,
                                 uint32_t flags, double sigma, uint32_t channel_mask);

#ifdef __cplusplus
}
#endif

#endif
