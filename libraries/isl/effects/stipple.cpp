// Stipple: the picture scattered into dots on white paper, and a square
// filter that spreads, shrinks or softens the dots.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/random_source.h"
#include "platform/threads/parallel.h"

namespace isl {
namespace {

// The dots: each pixel keeps its colour with probability (255 - Y) / 255.
void scatter_dots(uint8_t* rgb, int64_t w, int64_t h) {
  for (int64_t i = 0; i < w * h; ++i) {
    uint8_t* p = rgb + i * 3;
    const int64_t luma = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
    // draw / 32768 < (255 - Y) / 255, in integers.
    if (int64_t(next_random()) * 255 >= (255 - luma) * 32768) p[0] = p[1] = p[2] = 255;
  }
}

enum class SquareFilter { mean, minimum, maximum, geometric, quadratic };

// Output rows a band of the square filter makes at a time.
constexpr int64_t kBandRows = 64;

// The filter of one kind over (2r + 1)^2 squares clipped to the image, from
// `in` into `out` (w x h x 3 values each), done separably: along rows, then
// down the columns, each window summed (or scanned) from its first value to
// its last. Bands of output rows on the engine's threads, each making the row
// windows of the rows it reaches.
void square_filter(const uint8_t* in, uint8_t* out, int64_t w, int64_t h, int64_t r, SquareFilter kind) {
  const bool extreme = kind == SquareFilter::minimum || kind == SquareFilter::maximum;
  const bool minimum = kind == SquareFilter::minimum;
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
  const int64_t lanes = w * 3, bands = (h + kBandRows - 1) / kBandRows;
  const int32_t threads = par::threads_for(bands, kBandRows * lanes * (2 * r + 2), {1 << 17, 1 << 16});
  struct Scratch {
    std::vector<double> value, across, acc;
  };
  std::vector<Scratch> scratch(static_cast<size_t>(threads));
  for (Scratch& s : scratch) {
    s.value.resize(size_t(lanes));
    s.across.resize(size_t((kBandRows + 2 * r) * lanes));
    s.acc.resize(size_t(lanes));
  }
  par::for_ranges(bands, threads, [&](int64_t b, int64_t e, int32_t slot) {
    Scratch& s = scratch[size_t(slot)];
    for (int64_t band = b; band < e; ++band) {
      const int64_t first = band * kBandRows, last = std::min(h, first + kBandRows);
      const int64_t top = std::max<int64_t>(0, first - r), bottom = std::min(h, last + r);
      // Along rows: the window of every value, per channel.
      for (int64_t y = top; y < bottom; ++y) {
        double* v = s.value.data();
        for (int64_t i = 0; i < lanes; ++i) v[i] = to(in[y * lanes + i]);
        double* row = &s.across[size_t((y - top) * lanes)];
        for (int64_t x = 0; x < w; ++x) {
          const int64_t x0 = std::max<int64_t>(0, x - r), x1 = std::min(w - 1, x + r);
          for (int c = 0; c < 3; ++c) {
            double acc = v[x0 * 3 + c];
            if (extreme) {
              for (int64_t k = x0 + 1; k <= x1; ++k) acc = minimum ? std::min(acc, v[k * 3 + c]) : std::max(acc, v[k * 3 + c]);
              row[x * 3 + c] = acc;
            } else {
              for (int64_t k = x0 + 1; k <= x1; ++k) acc += v[k * 3 + c];
              row[x * 3 + c] = acc / double(x1 - x0 + 1);
            }
          }
        }
      }
      // Down the columns: each output row's window of rows, a row at a time.
      double* acc = s.acc.data();
      for (int64_t y = first; y < last; ++y) {
        const int64_t y0 = std::max<int64_t>(0, y - r), y1 = std::min(h - 1, y + r);
        std::copy_n(&s.across[size_t((y0 - top) * lanes)], lanes, acc);
        for (int64_t k = y0 + 1; k <= y1; ++k) {
          const double* a = &s.across[size_t((k - top) * lanes)];
          if (!extreme) {
            for (int64_t i = 0; i < lanes; ++i) acc[i] += a[i];
          } else if (minimum) {
            for (int64_t i = 0; i < lanes; ++i) acc[i] = std::min(acc[i], a[i]);
          } else {
            for (int64_t i = 0; i < lanes; ++i) acc[i] = std::max(acc[i], a[i]);
          }
        }
        uint8_t* o = out + y * lanes;
        const double n = double(y1 - y0 + 1);
        for (int64_t i = 0; i < lanes; ++i) o[i] = from(extreme ? acc[i] : acc[i] / n);
      }
    }
  });
}

}  // namespace
}  // namespace isl

int32_t ISE3Stipple(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                    int32_t dst_row, int32_t size, int32_t blur_type, int32_t mode) {
  if (!isl::blur_planes_ok(src, w, h, 3, src_row, dst, dst_row) || blur_type < 0 || blur_type > 4) return 0;
  const int64_t r = std::clamp(size, 0, 100) / 10;
  const size_t n = size_t(w) * size_t(h) * 3;
  // The picture, and a second plane the filter writes into.
  std::unique_ptr<uint8_t[]> rgb, filtered;
  try {
    rgb.reset(new uint8_t[n]);
    if (r > 0) filtered.reset(new uint8_t[n]);
    isl::copy_plane(src, w, h, 3, src_row, rgb.get(), int64_t(w) * 3);
    const auto kind = static_cast<isl::SquareFilter>(blur_type);
    auto filter = [&] {
      if (r == 0) return;
      isl::square_filter(rgb.get(), filtered.get(), w, h, r, kind);
      std::swap(rgb, filtered);
    };
    if (mode == 1) {
      filter();
      isl::scatter_dots(rgb.get(), w, h);
    } else {
      isl::scatter_dots(rgb.get(), w, h);
      filter();
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  isl::copy_plane(rgb.get(), w, h, 3, int64_t(w) * 3, dst, dst_row);
  return 1;
}
