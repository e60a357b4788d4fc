// The unsharp mask's row kernel: the plain version (the reference) and its
// place in the lane tables (lane_kernels.h).
#pragma once

#include <cstdint>

namespace isl {

// out[i] = v + (v - b) x k rounded to the byte where |v - b| > t, else v
// (v = in[i], b = blurred[i]); the sum in double precision, halves up,
// clamped to 0..255.
void unsharp_row_plain(const uint8_t* in, const uint8_t* blurred, int64_t n, double k, int32_t t, uint8_t* out);

}  // namespace isl
