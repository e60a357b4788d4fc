/* Linear and radial gradient fills (effects library, version 3).
 *
 * A gradient is a list of stops in ascending order of position (percent along
 * the gradient). Between two stops each channel runs linearly and is rounded;
 * a pixel at a stop's position gets exactly that stop's colour; past the last
 * stop the last colour continues. A pixel's position is measured at its
 * integer coordinates, so the pixel at the start point is at 0 percent. */
#ifndef MORLITH_ISL_GRADIENTS_H
#define MORLITH_ISL_GRADIENTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One stop: its position in percent and its colour as the bytes B, G, R and a
 * fourth byte, which becomes the alpha of a 4-byte pixel. */
typedef struct ISGradientStop {
  double position;
  uint8_t b, g, r, a;
} ISGradientStop;

/* The gradient from (x1, y1), position 0, to (x2, y2), position 100, across a
 * w x h image of 3 (R, G, B) or 4 (R, G, B, A) bytes a pixel. pad_start
 * non-zero gives the pixels before the first stop its colour; 0 leaves them as
 * they are. Each written pixel becomes dst + (gradient - dst) x opacity
 * (opacity clamped to 0..1). Returns 1, or 0 (image untouched) for a bad image,
 * fewer than 1 stop, stops out of order, coordinates that are not finite, or
 * start and end at the same point. flags: 0. */
int32_t ISE3GradientFillImageLinear(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    double x1, double y1, double x2, double y2,
                                    const ISGradientStop* stops, int32_t count, int32_t pad_start,
                                    double opacity, uint32_t flags);

/* The gradient from the centre (cx, cy), position 0, out to the radius,
 * position 100; the other values as for the linear fill. A radius that is not
 * above 0 fails. */
int32_t ISE3GradientFillImageRadial(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    double radius, double cx, double cy,
                                    const ISGradientStop* stops, int32_t count, int32_t pad_start,
                                    double opacity, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
