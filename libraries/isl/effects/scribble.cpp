// Scribble: the picture redrawn as short pen strokes on white paper, dense
// where it is dark, each stroke in the picture's colour at its point; or, as
// ink lines, strokes along its edges on mid-grey paper.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/random_source.h"

namespace isl {
namespace {

// Ink lines: a stroke's chance rises from 0 at the edge floor, a Sobel
// magnitude of the brightness of kInkFloorOverMean times the picture's mean
// but at least kInkFloor (so flat areas and the grain of a photograph make
// none), to 1 at three times the floor. One try per kInkPixelsPerTry pixels:
// the lines stay sparse, also after a blur that spreads them.
constexpr double kInkFloor = 64.0, kInkFloorOverMean = 3.0;
constexpr int64_t kInkPixelsPerTry = 16;
// The mean is taken on every kInkSample-th pixel of every kInkSample-th row.
constexpr int64_t kInkSample = 4;
constexpr uint8_t kNeutralPaper = 128;
constexpr int32_t kModeInkLines = 4;

// A whole index 0..n-1 from two draws.
int64_t random_index(int64_t n) { return std::min<int64_t>(n - 1, int64_t(next_unit() * double(n))); }

// Mean over the 5 x 5 square inside the image, separably.
void smooth5(std::vector<uint8_t>& rgb, int64_t w, int64_t h) {
  std::vector<uint8_t> across(rgb.size());
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const int64_t x0 = std::max<int64_t>(0, x - 2), x1 = std::min(w - 1, x + 2);
      for (int c = 0; c < 3; ++c) {
        uint32_t s = 0;
        for (int64_t k = x0; k <= x1; ++k) s += rgb[size_t((y * w + k) * 3 + c)];
        const uint32_t n = uint32_t(x1 - x0 + 1);
        across[size_t((y * w + x) * 3 + c)] = uint8_t((s + n / 2) / n);
      }
    }
  for (int64_t y = 0; y < h; ++y) {
    const int64_t y0 = std::max<int64_t>(0, y - 2), y1 = std::min(h - 1, y + 2);
    for (int64_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        uint32_t s = 0;
        for (int64_t k = y0; k <= y1; ++k) s += across[size_t((k * w + x) * 3 + c)];
        const uint32_t n = uint32_t(y1 - y0 + 1);
        rgb[size_t((y * w + x) * 3 + c)] = uint8_t((s + n / 2) / n);
      }
  }
}

}  // namespace
}  // namespace isl

int32_t ISE3Scribble(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t mode,
                     int32_t filter_first, int32_t darkness) {
  const int64_t line = int64_t(w) * 3;
  if (!isl::blur_planes_ok(src, w, h, 3, line, dst, line)) return 0;
  const size_t n = size_t(w) * size_t(h);
  std::vector<uint8_t> pic;
  std::vector<int16_t> luma;
  try {
    pic.assign(src, src + n * 3);
    luma.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  auto brightness = [&] {
    for (size_t i = 0; i < n; ++i)
      luma[i] = int16_t((77 * pic[i * 3] + 150 * pic[i * 3 + 1] + 29 * pic[i * 3 + 2] + 128) >> 8);
  };
  auto lum = [&](int64_t x, int64_t y) {
    return double(luma[size_t(std::clamp<int64_t>(y, 0, h - 1) * w + std::clamp<int64_t>(x, 0, w - 1))]);
  };
  // Sobel slopes of the brightness.
  auto slopes = [&](int64_t x, int64_t y, double& gx, double& gy) {
    gx = lum(x + 1, y - 1) + 2 * lum(x + 1, y) + lum(x + 1, y + 1) - lum(x - 1, y - 1) - 2 * lum(x - 1, y) -
         lum(x - 1, y + 1);
    gy = lum(x - 1, y + 1) + 2 * lum(x, y + 1) + lum(x + 1, y + 1) - lum(x - 1, y - 1) - 2 * lum(x, y - 1) -
         lum(x + 1, y - 1);
  };
  const double keep = 1.0 - std::clamp(darkness, 0, 100) / 100.0;
  const int32_t style = mode >= 0 && mode <= isl::kModeInkLines ? mode : 0;
  const bool ink_lines = style == isl::kModeInkLines;

  brightness();
  // The edge floor of the ink lines comes from the picture as it is, so that
  // smoothing it first leaves fewer edges above the floor.
  double edge_floor = isl::kInkFloor;
  if (ink_lines) {
    double sum = 0.0;
    int64_t count = 0;
    for (int64_t y = 0; y < h; y += isl::kInkSample)
      for (int64_t x = 0; x < w; x += isl::kInkSample, ++count) {
        double gx, gy;
        slopes(x, y, gx, gy);
        sum += std::sqrt(gx * gx + gy * gy);
      }
    edge_floor = std::max(edge_floor, isl::kInkFloorOverMean * sum / double(count));
  }
  if ((filter_first & 0xFF) != 0) {
    try {
      isl::smooth5(pic, w, h);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    brightness();
  }

  std::fill(dst, dst + n * 3, ink_lines ? isl::kNeutralPaper : uint8_t{255});
  const int64_t tries = std::max<int64_t>(1, int64_t(n) / (ink_lines ? isl::kInkPixelsPerTry : 8));
  for (int64_t t = 0; t < tries; ++t) {
    const int64_t x = isl::random_index(w), y = isl::random_index(h);
    double gx = 0.0, gy = 0.0;
    if (ink_lines) {
      slopes(x, y, gx, gy);
      const double chance = (std::sqrt(gx * gx + gy * gy) - edge_floor) / (2.0 * edge_floor);
      if (isl::next_random() >= chance * 32768.0) continue;
    } else {
      const int64_t y8 = lum(x, y);
      if (int64_t(isl::next_random()) >= (255 - y8) * 128) continue;
    }
    const int64_t length = 4 + isl::next_random() % 13;
    const double tilt = (isl::next_random() / 32768.0 - 0.5) * 0.3;
    double angle = 0.0;
    switch (style) {
      case 1: angle = 0.0; break;
      case 2: angle = std::numbers::pi / 2; break;
      case 3: angle = (isl::next_random() & 1) ? std::numbers::pi / 4 : 3 * std::numbers::pi / 4; break;
      case isl::kModeInkLines: angle = std::atan2(gy, gx) + std::numbers::pi / 2; break;
      default: {
        slopes(x, y, gx, gy);
        angle = gx * gx + gy * gy > 64.0 ? std::atan2(gy, gx) + std::numbers::pi / 2
                                         : isl::next_random() / 32768.0 * std::numbers::pi;
      }
    }
    angle += tilt;
    const uint8_t* c = &pic[size_t(y * w + x) * 3];
    const uint8_t ink[3] = {uint8_t(c[0] * keep), uint8_t(c[1] * keep), uint8_t(c[2] * keep)};
    const double dx = std::cos(angle), dy = std::sin(angle);
    for (int64_t s = -length / 2; s < length - length / 2; ++s) {
      const int64_t px = int64_t(std::floor(double(x) + double(s) * dx + 0.5));
      const int64_t py = int64_t(std::floor(double(y) + double(s) * dy + 0.5));
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      uint8_t* d = dst + (py * w + px) * 3;
      for (int k = 0; k < 3; ++k) d[k] = std::min(d[k], ink[k]);
    }
  }
  return 1;
}
