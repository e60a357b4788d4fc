// Stipple: the picture scattered into dots on white paper, and a square
// filter that spreads, shrinks or softens the dots.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "standins/imaging/artistic_effects.h"
#include "standins/imaging/blur_common.h"
#include "standins/imaging/random_source.h"

namespace isl {
namespace {

// The dots: each pixel keeps its colour with probability (255 - Y) / 255.
void scatter_dots(std::vector<uint8_t>& rgb, int64_t w, int64_t h) {
  for (int64_t i = 0; i < w * h; ++i) {
    uint8_t* p = &rgb[size_t(i * 3)];
    const int64_t luma = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
    // draw / 32768 < (255 - Y) / 255, in integers.
    if (int64_t(next_random()) * 255 >= (255 - luma) * 32768) p[0] = p[1] = p[2] = 255;
  }
}

enum class SquareFilter { mean, minimum, maximum, geometric, quadratic };

// The filter of one kind over (2r + 1)^2 squares clipped to the image, done
// separably: along rows into `across`, then down the columns. `value` and
// `across` hold w x h x 3 values.
void square_filter(std::vector<uint8_t>& rgb, int64_t w, int64_t h, int64_t r, SquareFilter kind,
                   std::vector<double>& value, std::vector<double>& across) {
  const bool extreme = kind == SquareFilter::minimum || kind == SquareFilter::maximum;
  auto to = [&](uint8_t v) -> double {
    switch (kind) {
      case SquareFilter::geometric: return std::log(double(v) + 1.0);
      case SquareFilter::quadratic: return double(v) * double(v);
      default: return double(v);
    }
  };
  auto from = [&](double m) -> uint8_t {
    switch (kind) {
      case SquareFilter::geometric: return round_byte(std::exp(m) - 1.0);
      case SquareFilter::quadratic: return round_byte(std::sqrt(m));
      default: return round_byte(m);
    }
  };
  auto pick = [&](double a, double b) { return kind == SquareFilter::minimum ? std::min(a, b) : std::max(a, b); };
  const int64_t n = w * h * 3;
  for (int64_t i = 0; i < n; ++i) value[size_t(i)] = to(rgb[size_t(i)]);
  // Along rows: a running sum (or a scan for the extremes) per channel.
  for (int64_t y = 0; y < h; ++y)
    for (int c = 0; c < 3; ++c) {
      const double* in = &value[size_t(y * w * 3 + c)];
      double* out = &across[size_t(y * w * 3 + c)];
      for (int64_t x = 0; x < w; ++x) {
        const int64_t x0 = std::max<int64_t>(0, x - r), x1 = std::min(w - 1, x + r);
        double acc = in[x0 * 3];
        for (int64_t k = x0 + 1; k <= x1; ++k) acc = extreme ? pick(acc, in[k * 3]) : acc + in[k * 3];
        out[x * 3] = extreme ? acc : acc / double(x1 - x0 + 1);
      }
    }
  for (int64_t x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c)
      for (int64_t y = 0; y < h; ++y) {
        const int64_t y0 = std::max<int64_t>(0, y - r), y1 = std::min(h - 1, y + r);
        double acc = across[size_t((y0 * w + x) * 3 + c)];
        for (int64_t k = y0 + 1; k <= y1; ++k) {
          const double v = across[size_t((k * w + x) * 3 + c)];
          acc = extreme ? pick(acc, v) : acc + v;
        }
        rgb[size_t((y * w + x) * 3 + c)] = from(extreme ? acc : acc / double(y1 - y0 + 1));
      }
}

}  // namespace
}  // namespace isl

int32_t ISE3Stipple(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                    int32_t dst_row, int32_t size, int32_t blur_type, int32_t mode) {
  if (!isl::blur_planes_ok(src, w, h, 3, src_row, dst, dst_row) || blur_type < 0 || blur_type > 4) return 0;
  const int64_t r = std::clamp(size, 0, 100) / 10;
  const size_t n = size_t(w) * size_t(h) * 3;
  std::vector<uint8_t> rgb;
  std::vector<double> value, across;
  try {
    rgb.resize(n);
    if (r > 0) {
      value.resize(n);
      across.resize(n);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  isl::copy_plane(src, w, h, 3, src_row, rgb.data(), int64_t(w) * 3);
  const auto kind = static_cast<isl::SquareFilter>(blur_type);
  auto filter = [&] {
    if (r > 0) isl::square_filter(rgb, w, h, r, kind, value, across);
  };
  if (mode == 1) {
    filter();
    isl::scatter_dots(rgb, w, h);
  } else {
    isl::scatter_dots(rgb, w, h);
    filter();
  }
  isl::copy_plane(rgb.data(), w, h, 3, int64_t(w) * 3, dst, dst_row);
  return 1;
}
