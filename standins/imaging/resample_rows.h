// Row kernels of the resampler: the plain versions (the reference) and their
// places in the lane tables (lane_kernels.h).
#pragma once

#include <cstdint>

namespace isl {

// out[i] = clamp((sum of w[k] x rows[k][i] + 2^20) >> 21, 0, 255): the
// vertical pass over n rows of horizontally resampled values (7 fraction
// bits) with 14-bit weights.
void resample_down_plain(const int32_t* const* rows, const int32_t* w, int32_t n, int64_t len, uint8_t* out);
// One row along, four channels: out[4x + c] = (sum over pairs k of w0 x
// row[a + c] + w1 x row[a + 4 + c] + 2^6) >> 7, a = at[k x dw + x] and
// (w0, w1) the 16-bit halves of w[k x dw + x] (low first), signed.
void resample_across_plain(const uint8_t* row, const int64_t* at, const int32_t* w, int32_t pairs, int64_t dw,
                           int32_t* out);
// out[i] = r0[i] + 3 (r1[i] + r2[i]) + r3[i]: the rows of the triangle's
// halving, weights 1, 3, 3, 1.
void tent_down_plain(const uint8_t* const* rows, int64_t len, uint16_t* out);

// out[x] = (V(2x - 1) + 3 (V(2x) + V(2x + 1)) + V(2x + 2) + 32) >> 6 for the
// dw output pixels of four channels, V(p) the four values of pixel p of v;
// v[-8 .. 8 dw + 3] are readable (pixels -1 and 2 dw hold the edges).
void tent_across_plain(const uint16_t* v, int64_t dw, uint8_t* out);

}  // namespace isl
