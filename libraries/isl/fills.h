/* Colour replacement, flood fill and the connected colour-match mask.
 *
 * Colours are packed as the bytes R, G, B, A of a 32-bit pixel:
 * R | G << 8 | B << 16 | A << 24. A pixel matches a reference colour when the
 * squared distance over the compared channels, the sum of (p - q)^2, is at most
 * the tolerance; over three channels 195075 (3 x 255^2) and above match
 * everything, 0 only the colour itself. Regions are connected through the four
 * edge neighbours and are found by spans of rows, so each pixel is looked at a
 * bounded number of times. Images are 3 (R, G, B) or 4 (R, G, B, A) bytes a
 * pixel, rows `row` bytes apart. */
#ifndef MORLITH_ISL_FILLS_H
#define MORLITH_ISL_FILLS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Flag of IS3ColorReplaceImage: the new colour's alpha byte is written too
 * (4 bytes a pixel); without it every alpha stays. */
#define IS_REPLACE_WITH_ALPHA 2u

/* Replaces every pixel whose colour (R, G, B) lies within tolerance of
 * old_colour by new_colour's R, G, B. Returns 1 (also when nothing matched),
 * 0 for a bad image. */
int32_t IS3ColorReplaceImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
                             uint32_t old_colour, uint32_t new_colour, uint32_t tolerance,
                             uint32_t flags);

/* Paints the region connected to (x, y) whose colours lie within tolerance of
 * the colour of (x, y) with the colour's R, G, B; alpha stays. The fill value
 * (callers pass 1) and the flags are not read. Returns 1, or 0 for a bad image
 * or a seed outside it. */
int32_t IS3FloodFillImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t x,
                          int32_t y, uint32_t colour, int32_t fill_value, uint32_t tolerance,
                          uint32_t flags);

/* Flag of IS3GetColorMatchMaskFromImage: every matching pixel is marked,
 * connected to the seed or not. */
#define IS_MATCH_ANYWHERE 1u

/* Writes the region connected to (x, y) into a byte mask of w x h (rows
 * mask_row bytes apart): `mark` where a pixel lies within tolerance of the
 * colour of (x, y), 0 everywhere else. `channels` picks the channels compared,
 * byte i non-zero comparing channel i (0xff0000ff: the first and the fourth;
 * 0x00ffffff: R, G and B). Returns 1, or 0 (mask untouched) for a bad image
 * or mask, a seed outside, or no channel picked. flags: 0 or IS_MATCH_ANYWHERE. */
int32_t IS3GetColorMatchMaskFromImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                      int32_t row, int32_t x, int32_t y, uint32_t channels,
                                      uint8_t mark, uint32_t tolerance, uint8_t* mask,
                                      int32_t mask_row, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
