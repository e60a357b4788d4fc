/*
 * Derives the integer taps of the sampled Gaussian and holds the one-value-at-a-time passes along
 * and down. The fir_across, fir_down and fir_widen entry points hand their work to the lane
 * kernels.
 */
#include "libraries/isl/effects/gaussian_fir.h"

#include <cmath>

#include "libraries/isl/lanes/lane_kernels.h"

namespace isl {

namespace {

inline int16_t across_value(const int16_t* c, int64_t step, const FirTaps& t) {
  int32_t acc = int32_t(t.w[0]) * c[0];
  // The taps at -k and +k share w[k], so each pair costs one multiply.
  for (int32_t k = 1; k <= t.radius; ++k) acc += int32_t(t.w[k]) * (c[-k * step] + c[k * step]);
  // Uniform value 100 gives acc = 100 x 32768; adding 256 and shifting by 9 gives 6400, which is
  // 100 x 64.
  return int16_t((acc + (1 << (kFirAcrossShift - 1))) >> kFirAcrossShift);
}

inline uint8_t down_value(const int16_t* const* rows, int64_t i, const FirTaps& t) {
  const int32_t r = t.radius;
  int32_t acc = int32_t(t.w[0]) * rows[r][i];
  for (int32_t k = 1; k <= r; ++k) acc += int32_t(t.w[k]) * (rows[r - k][i] + rows[r + k][i]);
  // Weights sum to 2^15 over values scaled by 64, hence the shift of 21.
  const int32_t v = (acc + (1 << (kFirDownShift - 1))) >> kFirDownShift;
  return uint8_t(v > 255 ? 255 : v);
}

}  // namespace

bool fir_taps(double sigma, FirTaps& t) {
  if (!(sigma > 0)) return false;
  // Sigma 2 gives radius 8; any sigma above 16 exceeds 64 and is refused.
  const double rr = std::ceil(4.0 * sigma);
  if (rr > kMaxFirRadius) return false;
  t = FirTaps{};
  t.radius = int32_t(rr);
  double g[kMaxFirRadius + 1], sum = 0;
  for (int32_t k = 0; k <= t.radius; ++k) {
    g[k] = std::exp(-double(k) * k / (2.0 * sigma * sigma));
    // Off-centre samples count twice, once for each side.
    sum += k == 0 ? g[k] : 2.0 * g[k];
  }
  int32_t rest = 1 << 15;
  for (int32_t k = 1; k <= t.radius; ++k) {
    t.w[k] = int16_t(std::lround(g[k] / sum * 32768.0));
    rest -= 2 * t.w[k];
  }
  // Every neighbour's weight below half a unit: the blur changes nothing.
  if (rest > 32767) {
    t = FirTaps{};
    return true;
  }
  // The centre takes what rounding left, so the weights sum to exactly 2^15.
  t.w[0] = int16_t(rest);
  // Radius 8 packs pairs 0 to 4; the last pairs w[8] with w[9], which is 0.
  for (int32_t j = 0; 2 * j <= t.radius; ++j)
    t.pair[j] = int32_t(uint32_t(uint16_t(t.w[2 * j])) | uint32_t(uint16_t(t.w[2 * j + 1])) << 16);
  return true;
}

void fir_across_plain(const int16_t* c, int64_t n, int64_t step, const FirTaps& t, int16_t* out) {
  for (int64_t i = 0; i < n; ++i) out[i] = across_value(c + i, step, t);
}

void fir_down_plain(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out) {
  for (int64_t i = 0; i < n; ++i) out[i] = down_value(rows, i, t);
}

void fir_across(const int16_t* c, int64_t n, int64_t step, const FirTaps& t, int16_t* out) {
  lanes().fir_across(c, n, step, t, out);
}

void fir_down(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out) {
  lanes().fir_down(rows, n, t, out);
}

void fir_widen(const uint8_t* in, int64_t n, int16_t* out) { lanes().widen(in, n, out); }

void widen_plain(const uint8_t* in, int64_t n, int16_t* out) {
  for (int64_t i = 0; i < n; ++i) out[i] = in[i];
}

}  // namespace isl
