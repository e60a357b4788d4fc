/* Imaging layer: neighbourhood statistics. Each output value is a statistic
 * of the same channel over the size x size window around the pixel. The
 * conventions of imaging.h hold (caller planes, sizes checked first, non-zero
 * on success, the target untouched on failure); in addition:
 * - All seven calls take (src, w, h, dst, bpp, src_row, dst_row, size,
 *   channel_mask); bpp is 1, 3 or 4 (8-bit channels) and src and dst must not
 *   overlap.
 * - The window of the pixel (x, y) covers columns x - size / 2 ..
 *   x + (size - 1) / 2 and the same rows (integer division), so odd sizes are
 *   centred. Only the pixels inside the image count: the window is cut at the
 *   image's edges, and a uniform image stays exactly uniform.
 * - size 1 or less copies; sizes beyond 2 max(w, h) - 1, whose windows hold
 *   the whole image from every pixel, count as that.
 * - channel_mask: bit i selects channel i (alpha is bit 3 of a 4-byte pixel);
 *   the 256 bit of the version-5 callers is ignored. Channels outside the mask
 *   are copied.
 * - Results are rounded to the nearest unit. Large images are split among the
 *   engine's threads; the result does not depend on their number, nor on the
 *   lanes the processor has.
 * - Cost: the means and the minimum, maximum and midpoint beyond 32 a side
 *   cost the same per pixel whatever the size; the extremes up to 32 a side and
 *   the medians up to 15 a side run in lanes at a cost that grows with the
 *   size (for the medians of 3 and 5, sorting networks); larger medians keep
 *   running histograms whose cost does not depend on the size. */
#ifndef MORLITH_ISL_NEIGHBOURHOOD_EFFECTS_H
#define MORLITH_ISL_NEIGHBOURHOOD_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The mean of the window's values. */
int32_t ISE3ArithmeticMeanFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                                 int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                                 uint32_t channel_mask);
/* exp of the mean of ln(v): dark values weigh most, and a window holding a 0
 * gives 0. */
int32_t ISE3GeometricMeanFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                                int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                                uint32_t channel_mask);
/* n / (the sum of 1 / v): darker still; a window holding a 0 gives 0. */
int32_t ISE3HarmonicMeanFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                               int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                               uint32_t channel_mask);
/* The largest value (grey dilation: bright specks grow, dark ones vanish). */
int32_t ISE3MaximumFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                          int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask);
/* The smallest value (grey erosion). */
int32_t ISE3MinimumFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                          int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask);
/* (smallest + largest) / 2, halves rounded up. */
int32_t ISE3MidpointFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                           int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask);
/* The median of the window's values (of an even count, the lower of the two
 * middle values): specks smaller than half the window vanish, edges stay.
 * Sizes above 2001 count as 2001. */
int32_t ISE3MedianCutImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                           int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask);

#ifdef __cplusplus
}
#endif

#endif
