// Row and tile kernels of the mirrors and quarter turns: the plain versions
// (the reference) and their places in the lane tables (lane_kernels.h).
#pragma once

#include <cstdint>

namespace isl {

// The w pixels of bpp bytes of a row in reverse order, in place.
void flip_row_plain(uint8_t* row, int64_t w, int64_t bpp);
// An 8 x 8 block of 32-bit pixels turned a quarter: row j of dst is column
// j of the eight src rows, taken from the last row up when `upward` (a turn
// clockwise) or from the first down (counter-clockwise, read with the rows
// the other way round by the caller).
void turn_block8_plain(const uint8_t* src, int64_t src_row, uint8_t* dst, int64_t dst_row, bool upward);

// A quarter turn of a w x h image of bpp bytes a pixel (1, 2, 3, 4 or 8)
// into the h x w dst, clockwise or counter-clockwise.
void quarter_turn(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                  int64_t dst_row, bool clockwise);

}  // namespace isl
