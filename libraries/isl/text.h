/* Imaging layer: text drawn into RGBA32 images in a font of the font
 * services (platform/fonts/fonts.h, which also says how texts are read and
 * laid out). The conventions of imaging.h hold. */
#ifndef MORLITH_ISL_TEXT_H
#define MORLITH_ISL_TEXT_H

#include <stdint.h>

#include "platform/fonts/fonts.h"
#include "libraries/isl/geometry_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The text's box with its top-left at (x, y): *box becomes {x, y, x + width,
 * y + height} (cut to 32 bits). 1 on success; 0 with *box untouched for a
 * null box and where sf_measure_text fails. */
int32_t is5_GetTextLineSize2(const char* text, const SfFont* font, int32_t x, int32_t y, ISRect* box);

/* Draws the text into a w x h RGBA32 image with its box's top-left at the
 * top-left of *box, clipped to *box and to the image. smoothing 1 (or less)
 * draws whole pixels only, 2 and more antialiased. The colour is packed
 * R | G << 8 | B << 16 | A << 24; its alpha scales the coverage to k and each
 * covered pixel becomes (colour x k + pixel x (255 - k)) / 255, rounded, in
 * every channel (alpha from 255): colour over a premultiplied image. The two
 * values before the colour (0 from every caller) are unused. 1 on success,
 * also when nothing of the text lies inside; 0 with the image untouched for
 * bad images, a null box and where sf_measure_text fails. */
int32_t is5_DrawSmoothTextOnRGBA2(uint8_t* img, int32_t w, int32_t h, int32_t row, const char* text,
                                  const SfFont* font, const ISRect* box, int32_t smoothing,
                                  uint32_t unused_format, uint32_t unused_value, uint32_t colour);

#ifdef __cplusplus
}
#endif

#endif
