// Image statistics per channel and the local enhancement that weighs each
// neighbourhood's statistics against them. Sums are exact integers (per row,
// then added), so the results do not depend on how rows are split.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/stylize_effects.h"
#include "libraries/isl/statistics/window_sums.h"

namespace isl {
namespace {

// Per-channel totals of values and of squared values. Only the first bpp entries are ever written,
// and the rest stay zero.
struct ChannelSums {
  uint64_t sum[4] = {};
  uint64_t squares[4] = {};
};

// Returns false without touching out when bpp is not 1, 3 or 4 or plane_ok rejects the plane.
// Otherwise it adds onto out, so the caller must pass zeroed sums.
bool image_sums(const uint8_t* img, int64_t w, int64_t h, int64_t bpp, int64_t row, ChannelSums& out) {
  if ((bpp != 1 && bpp != 3 && bpp != 4) || !plane_ok(img, w, h, bpp, row)) return false;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = img + y * row;
    ChannelSums line;
    for (int64_t x = 0; x < w; ++x)
      for (int64_t c = 0; c < bpp; ++c) {
        const uint64_t v = p[x * bpp + c];
        line.sum[c] += v;
        line.squares[c] += v * v;
      }
    for (int64_t c = 0; c < bpp; ++c) {
      out.sum[c] += line.sum[c];
      out.squares[c] += line.squares[c];
    }
  }
  return true;
}

enum class Moment { mean, deviation };

// Fills all four result entries. A channel at or past bpp, or outside channel_mask, gets 0. Every
// other channel gets its mean, or its population deviation sqrt(squares/n − mean²); for values 0
// and 2 that is mean 1 and sqrt(2 − 1) = 1.
int32_t statistics_call(const uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                        double* result, uint32_t channel_mask, Moment moment) {
  ChannelSums s;
  if (!result || !image_sums(img, w, h, bpp, row, s)) return 0;
  const double n = double(w) * double(h);
  for (int c = 0; c < 4; ++c) {
    result[c] = 0.0;
    if (c >= bpp || !(channel_mask & (1u << c))) continue;
    const double mean = double(s.sum[c]) / n;
    // The max with 0.0 stops rounding from handing sqrt a tiny negative number when every value in
    // the channel is the same.
    result[c] = moment == Moment::mean ? mean : std::sqrt(std::max(0.0, double(s.squares[c]) / n - mean * mean));
  }
  return 1;
}

// One channel's window sum and sum of squares, with the += and -= that window_sums<SumAndSquares>
// is given.
struct SumAndSquares {
  uint64_t sum = 0, squares = 0;
  SumAndSquares& operator+=(const SumAndSquares& o) {
    sum += o.sum;
    squares += o.squares;
    return *this;
  }
  SumAndSquares& operator-=(const SumAndSquares& o) {
    sum -= o.sum;
    squares -= o.squares;
    return *this;
  }
};

int32_t local_enhancement(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                          uint8_t* dst, int32_t dst_row, int32_t size, const double* means,
                          const double* deviations, double k0, double k1, double k2, double gain,
                          uint32_t channel_mask) {
  // Returns 0 for a rejected plane pair, a null means or deviations array, or any NaN coefficient
  // or gain.
  if (!blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row) || !means || !deviations) return 0;
  if (std::isnan(k0) || std::isnan(k1) || std::isnan(k2) || std::isnan(gain)) return 0;
  int ch[4];
  const int nch = selected_channels(channel_mask, bpp, ch);
  // With no channel selected, dst becomes a plain copy of src and the call still succeeds.
  if (nch == 0) {
    copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  // The bounds of each selected channel, in the order window_sums visits them.
  double mean_bound[4], low_bound[4], high_bound[4];
  for (int c = 0; c < nch; ++c) {
    // The means and deviations arrays are indexed by image channel ch[c], while the bounds are
    // indexed by position c, which is the index the callback receives.
    mean_bound[c] = k0 * means[ch[c]];
    low_bound[c] = k1 * deviations[ch[c]];
    high_bound[c] = k2 * deviations[ch[c]];
  }
  // The window side is clamped to 1..255 before the window is built.
  const Window win = window_of(std::clamp(size, 1, 255), w, h);
  const bool ok = window_sums<SumAndSquares>(
      src, w, h, bpp, src_row, dst, dst_row, win, ch, nch,
      [](uint8_t v) { return SumAndSquares{v, uint64_t(v) * v}; },
      [&](const SumAndSquares& s, uint64_t n, uint8_t v, int c) {
        const double m = double(s.sum) / double(n);
        const double sd = std::sqrt(std::max(0.0, double(s.squares) / double(n) - m * m));
        // A value changes only where the local mean is at most k0 times the image mean and the
        // local deviation lies within k1..k2 times the image deviation. It is then scaled by gain
        // and passed through round_byte; for example, gain 2 turns 60 into 120.
        if (m <= mean_bound[c] && low_bound[c] <= sd && sd <= high_bound[c]) return round_byte(gain * v);
        return v;
      });
  return ok ? 1 : 0;
}

}  // namespace
}  // namespace isl

extern "C" {

// These C entry points return 1 on success and 0 on any rejected input or failure.
int32_t ISE40_FindImageMean(const uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                            double* result, uint32_t channel_mask) {
  return isl::statistics_call(img, w, h, bpp, row, result, channel_mask, isl::Moment::mean);
}

int32_t ISE40_FindImageStandardDeviation(const uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                         int32_t row, double* result, uint32_t channel_mask) {
  return isl::statistics_call(img, w, h, bpp, row, result, channel_mask, isl::Moment::deviation);
}

int32_t ISE40_LocalHistogramEnhancement(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                        int32_t src_row, uint8_t* dst, int32_t dst_row,
                                        int32_t size, const double* means,
                                        const double* deviations, double k0, double k1,
                                        double k2, double gain, uint32_t channel_mask) {
  return isl::local_enhancement(src, w, h, bpp, src_row, dst, dst_row, size, means, deviations, k0, k1,
                                k2, gain, channel_mask);
}

}  // extern "C"
