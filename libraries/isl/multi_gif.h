/* Animated GIF files of the imaging layer: a GIF89a stream of frames, each
 * with its own palette, position and delay, looping. */
#ifndef MORLITH_MULTI_GIF_H
#define MORLITH_MULTI_GIF_H

#include <stdint.h>

#include "libraries/isl/isl.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ISMultiGIF ISMultiGIF;

/* Starts an animated GIF of a w x h screen (sides 1..65535) in the
 * destination: bits (1..8) per palette index, the global palette of 2^bits
 * entries of 4 bytes R, G, B, unused; background: the screen's colour index;
 * transparent: unused by the screen (-1); loops: how often the animation
 * repeats, 0 for ever (written as the looping application extension), -1
 * for no looping extension; flags: 0. Null for refused settings or a failed
 * write (the destination then fails). */
ISMultiGIF* is5_InitWriteMultiframedGIF(ISDest* dst, int32_t w, int32_t h, int32_t bits,
                                        const uint8_t* palette, int32_t background,
                                        int32_t transparent, int32_t loops, uint32_t flags);

/* Adds a frame of w x h palette indexes (rows `row` bytes apart) with its top
 * left at (x, y) of the screen (it must lie inside it), shown for `delay`
 * hundredths of a second (0..65535); transparent: the frame's index shown
 * transparent, -1 for none; bits: 1..8 per index of the frame's palette (2^bits
 * entries of 4 bytes). interlace: 0 (rows in order). flags: 64 writes the
 * frame's palette as its own colour table; without it the frame uses the
 * global palette (and `palette` may be null). Indexes count modulo 2^bits.
 * 1 on success; 0 for refused arguments (nothing written) or a failed write
 * (the writer and its destination then fail). */
int32_t is5_AddGIFFrame(ISMultiGIF* gif, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                        int32_t x, int32_t y, int32_t delay, int32_t transparent, int32_t bits,
                        const uint8_t* palette, int32_t interlace, uint32_t flags);

/* Ends the file (its trailer) and frees the writer; 1 when the file is
 * complete, 0 for null or after a failure. Close the destination after. */
int32_t is5_DestroyMultiGIF(ISMultiGIF* gif);

enum { IS_GIF_LOCAL_PALETTE = 64 };

#ifdef __cplusplus
}
#endif

#endif
