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

// One output row of the triangle's halving of 8-bit RGBA, sw = 2 dw source
// pixels: rows are the source rows 2y - 1 .. 2y + 2 (the edge rows standing
// in beyond the edges) and out[x] = (V(2x - 1) + 3 (V(2x) + V(2x + 1)) +
// V(2x + 2) + 32) >> 6 with V = tent_down's sums (the edge pixels standing
// in beyond the edges); v is scratch of 4 sw + 16 values.
void tent_half_plain(const uint8_t* const* rows, int64_t sw, uint16_t* v, uint8_t* out);

// One output row of the triangle's doubling of 8-bit RGBA from sw source
// pixels: with V = 3 near + far (near the source row nearer the output row,
// far the other one of its two, the edge row standing in beyond the edges),
// out[2p] = (V(p - 1) + 3 V(p) + 8) >> 4 and out[2p + 1] = (3 V(p) +
// V(p + 1) + 8) >> 4, the edge pixels standing in beyond the edges; v is
// scratch of 4 sw + 16 values.
void tent_double_plain(const uint8_t* near, const uint8_t* far, int64_t sw, uint16_t* v, uint8_t* out);
// The second half of it: the 2 n output pixels of the sums V of n pixels,
// v[-4 .. 4 n + 3] readable (pixels -1 and n the ones beyond).
void tent_double_across_plain(const uint16_t* v, int64_t n, uint8_t* out);

// tent_half by a tent_down and a tent_across: the rows' sums into v (a pixel
// of edge on either side, and before that one the lanes read but do not
// use, zero), then along them.
template <class Down, class Across>
inline void tent_half_by(Down down, Across across, const uint8_t* const* rows, int64_t sw, uint16_t* v,
                         uint8_t* out) {
  uint16_t* s = v + 8;
  const int64_t values = sw * 4;
  down(rows, values, s);
  for (int c = 0; c < 4; ++c) {
    s[c - 8] = 0;
    s[c - 4] = s[c];
    s[values + c] = s[values - 4 + c];
  }
  across(s, sw / 2, out);
}

}  // namespace isl
