/* Colour quantisation of the imaging layer: R, G, B images reduced to a
 * palette of at most 256 colours and one index a pixel, for the GIF writers. */
#ifndef MORLITH_QUANTIZE_H
#define MORLITH_QUANTIZE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reduces R, G, B pixels (row bytes apart) to at most `colors` colours (0
 * means 256; 1..256) into w x h palette indexes (rows of w bytes, back to
 * back) and a palette of 256 entries of 4 bytes R, G, B, 0 (unused entries
 * 0). An image of no more colours keeps them exactly. Otherwise method 1 is
 * median cut over a colour histogram, each cut where it lowers the squared
 * error most, followed by up to `passes` (0..100) refinement passes that move
 * each palette colour to the mean of the pixels it stands for. Returns the
 * number of palette entries used, 0 for bad arguments or another method. */
int32_t is5_QuantizeRGBTo8Bit(const uint8_t* rgb, int32_t w, int32_t h, int32_t row,
                              uint8_t* dst, uint8_t* palette, int32_t method, int32_t passes,
                              int32_t colors);

#ifdef __cplusplus
}
#endif

#endif
