// Fingerprint: ridges along the contours of a smoothed grey picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/relief_effects.h"

namespace isl {
namespace {

// One pass of the mean over 2 r + 1 values along a line of n values, cut at
// the ends, from `in` (step apart) into `out` (step apart).
void box_line(const float* in, float* out, int64_t n, int64_t step, int64_t r, std::vector<double>& prefix) {
  prefix[0] = 0.0;
  for (int64_t i = 0; i < n; ++i) prefix[size_t(i + 1)] = prefix[size_t(i)] + in[i * step];
  for (int64_t i = 0; i < n; ++i) {
    const int64_t a = std::max<int64_t>(0, i - r), b = std::min(n - 1, i + r);
    out[i * step] = float((prefix[size_t(b + 1)] - prefix[size_t(a)]) / double(b - a + 1));
  }
}

// Two passes of the (2 r + 1)^2 box over the plane, in place.
void smooth(std::vector<float>& v, int64_t w, int64_t h, int64_t r) {
  std::vector<float> tmp(v.size());
  const int32_t threads = par::threads_for(h, w, kPixelGrain);
  std::vector<std::vector<double>> prefixes(size_t(threads), std::vector<double>(size_t(std::max(w, h) + 1)));
  for (int pass = 0; pass < 2; ++pass) {
    par::for_ranges(h, threads, [&](int64_t y0, int64_t y1, int32_t slot) {
      for (int64_t y = y0; y < y1; ++y)
        box_line(v.data() + y * w, tmp.data() + y * w, w, 1, r, prefixes[size_t(slot)]);
    });
    par::for_ranges(w, threads, [&](int64_t x0, int64_t x1, int32_t slot) {
      for (int64_t x = x0; x < x1; ++x)
        box_line(tmp.data() + x, v.data() + x, h, w, r, prefixes[size_t(slot)]);
    });
  }
}

}  // namespace
}  // namespace isl

int32_t ISE3Fingerprint(const uint8_t* grey, int32_t w, int32_t h, int32_t grey_row, uint8_t* out,
                        int32_t out_row, double density, int32_t smoothing, int32_t hard) {
  if (!isl::plane_ok(grey, w, h, 1, grey_row) || !isl::plane_ok(out, w, h, 1, out_row)) return 0;
  const int64_t W = w, H = h;
  std::vector<float> v;
  try {
    v.resize(size_t(W * H));
    for (int64_t y = 0; y < H; ++y)
      for (int64_t x = 0; x < W; ++x) v[size_t(y * W + x)] = grey[y * grey_row + x];
    const int64_t r = std::clamp(smoothing, 0, 50);
    if (r > 0) isl::smooth(v, W, H, r);
  } catch (...) {
    return 0;
  }
  const double ridges = 2.0 + 0.3 * isl::clamp_value(density, 0.0, 100.0);
  const double k = 2.0 * std::numbers::pi * ridges / 255.0;
  const bool binary = (hard & 0xFF) != 0;
  isl::parallel_rows(H, W, [&](int64_t y) {
    for (int64_t x = 0; x < W; ++x) {
      const double c = std::cos(k * double(v[size_t(y * W + x)]));
      out[y * out_row + x] = binary ? (c >= 0.0 ? 255 : 0) : isl::round_byte(127.5 + 127.5 * c);
    }
  });
  return 1;
}
