/* Imaging layer: filled shapes drawn into a caller plane. The conventions of
 * imaging.h hold; bpp is 1, 3 or 4. A colour is packed with channel i in byte
 * i: R | G << 8 | B << 16 (| A << 24 for 4-byte pixels); a 1-byte plane takes
 * the low byte. Shapes are clipped to the image; a shape that covers no pixel
 * succeeds without writing. With an opacity (clamped to 0..1, NaN as 0) each
 * covered channel becomes old + (colour - old) x opacity, rounded. */
#ifndef MORLITH_ISL_DRAWING_H
#define MORLITH_ISL_DRAWING_H

#include <stdint.h>

#include "libraries/isl/geometry_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The ellipse of radii rx, ry (at least 1) about *centre: the pixels whose
 * centres satisfy (dx / rx)^2 + (dy / ry)^2 <= 1. fill 1 paints the whole
 * ellipse; fill 0 only its rim, outline_width pixels wide (0 counts as 1).
 * flags bit 1 (2) or bit 2 (4): a smooth edge, rim pixels painted by the share
 * of their area inside (4 x 4 samples). unused: 0. */
int32_t IS40_DrawEllipseOnImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                uint32_t colour, const ISPoint* centre, int32_t rx, int32_t ry,
                                int32_t fill, double opacity, int32_t outline_width,
                                int32_t unused, uint32_t flags);
/* The same call. */
int32_t IS3DrawEllipseOnImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                              uint32_t colour, const ISPoint* centre, int32_t rx, int32_t ry,
                              int32_t fill, double opacity, int32_t outline_width, int32_t unused,
                              uint32_t flags);

/* Sets every pixel of *rect to the colour. flags: 0. */
int32_t IS40_FillSolidRect(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                           const ISRect* rect, uint32_t colour, uint32_t flags);

/* The same call. */
int32_t IS3FillSolidRect(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                         const ISRect* rect, uint32_t colour, uint32_t flags);

/* Mixes the colour into every pixel of *rect at the opacity. flags: 0. */
int32_t IS3FillTransparentRectOnImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                      int32_t row, const ISRect* rect, uint32_t colour,
                                      double opacity, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
