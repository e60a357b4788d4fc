// Canny edge detection of a grey plane: Gaussian smoothing (the layer's own
// Gaussian), Sobel gradients, thinning to the maxima across each edge and
// hysteresis between two thresholds relative to the largest gradient.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/stylize_effects.h"

namespace isl {
namespace {

// Neighbour offsets across an edge by gradient direction: along x, along y,
// and the two diagonals.
enum Direction : uint8_t { kAcross, kDown, kFalling, kRising };

// tan(22.5 degrees): a gradient within 22.5 degrees of an axis counts as along it.
constexpr double kTan22_5 = 0.41421356237309503;

struct Gradients {
  std::vector<float> magnitude;
  std::vector<uint8_t> direction;
};

void sobel(const uint8_t* g, int64_t w, int64_t h, Gradients& out) {
  parallel_rows(h, w, [&](int64_t y) {
    const uint8_t* up = g + std::max<int64_t>(y - 1, 0) * w;
    const uint8_t* mid = g + y * w;
    const uint8_t* down = g + std::min(y + 1, h - 1) * w;
    for (int64_t x = 0; x < w; ++x) {
      const int64_t l = std::max<int64_t>(x - 1, 0), r = std::min(x + 1, w - 1);
      const int gx = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
      const int gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
      const double ax = std::abs(gx), ay = std::abs(gy);
      uint8_t d;
      if (ay <= ax * kTan22_5)
        d = kAcross;
      else if (ax <= ay * kTan22_5)
        d = kDown;
      else
        d = (gx > 0) == (gy > 0) ? kFalling : kRising;
      out.magnitude[size_t(y * w + x)] = float(std::sqrt(double(gx) * gx + double(gy) * gy));
      out.direction[size_t(y * w + x)] = d;
    }
  });
}

// Keeps the pixels whose gradient is a maximum across their edge: above the
// neighbour on the one side and at least the one on the other, so that a
// ridge two pixels wide keeps one of them.
void thin(const Gradients& gr, int64_t w, int64_t h, std::vector<uint8_t>& kept) {
  static constexpr int kDx[4] = {1, 0, 1, -1}, kDy[4] = {0, 1, 1, 1};
  auto mag = [&](int64_t x, int64_t y) {
    return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : gr.magnitude[size_t(y * w + x)];
  };
  parallel_rows(h, w, [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x) {
      const float m = gr.magnitude[size_t(y * w + x)];
      const int d = gr.direction[size_t(y * w + x)];
      kept[size_t(y * w + x)] = m > 0.0f && m > mag(x - kDx[d], y - kDy[d]) && m >= mag(x + kDx[d], y + kDy[d]);
    }
  });
}

int32_t canny(const uint8_t* grey, int64_t w, int64_t h, uint8_t* edges, double sigma, double high,
              double low) {
  if (!grey || !edges || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  sigma = clamp_value(sigma, 0.05, 100.0);
  high = clamp_value(high, 0.0, 1.0);
  low = std::min(clamp_value(low, 0.0, 1.0), high);
  const size_t n = size_t(w * h);
  std::vector<uint8_t> smooth, kept, result;
  Gradients gr;
  try {
    smooth.resize(n);
    kept.resize(n);
    result.assign(n, 0);
    gr.magnitude.resize(n);
    gr.direction.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!is5_GaussianBlurImage(grey, int32_t(w), int32_t(h), 1, int32_t(w), smooth.data(), int32_t(w), sigma, 1))
    return 0;
  sobel(smooth.data(), w, h, gr);
  thin(gr, w, h, kept);
  const float largest = *std::max_element(gr.magnitude.begin(), gr.magnitude.end());
  const double t_high = high * largest, t_low = low * largest;
  // Hysteresis: every strong pixel starts a walk through touching pixels above
  // the low threshold.
  std::vector<int64_t> stack;
  auto weak = [&](int64_t i) { return kept[size_t(i)] && double(gr.magnitude[size_t(i)]) >= t_low; };
  try {
    for (int64_t i = 0; i < int64_t(n); ++i) {
      if (result[size_t(i)] || !kept[size_t(i)] || double(gr.magnitude[size_t(i)]) < t_high) continue;
      result[size_t(i)] = 255;
      stack.push_back(i);
      while (!stack.empty()) {
        const int64_t p = stack.back();
        stack.pop_back();
        const int64_t px = p % w, py = p / w;
        for (int64_t ny = std::max<int64_t>(py - 1, 0); ny <= std::min(py + 1, h - 1); ++ny)
          for (int64_t nx = std::max<int64_t>(px - 1, 0); nx <= std::min(px + 1, w - 1); ++nx) {
            const int64_t q = ny * w + nx;
            if (!result[size_t(q)] && weak(q)) {
              result[size_t(q)] = 255;
              stack.push_back(q);
            }
          }
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::copy(result.begin(), result.end(), edges);
  return 1;
}

}  // namespace
}  // namespace isl

extern "C" int32_t ISE3CannyEdgeDetector(const uint8_t* grey, int32_t w, int32_t h, uint8_t* edges,
                                         double sigma, double high, double low) {
  return isl::canny(grey, w, h, edges, sigma, high, low);
}
