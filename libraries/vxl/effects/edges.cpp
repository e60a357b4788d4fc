// The edge effect: each colour channel's Sobel gradient, thresholded and
// amplified, mixed into the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "libraries/vxl/scripts/script.h"
#include "libraries/isl/common/parallel_rows.h"

namespace vxl {

// 19: value 3 the threshold (0..255): gradients up to it count as none; value
// 4 the amount in percent (0..100; 0 changes nothing, 100 leaves the edges
// alone); value 5 the gain in percent: edges are 1 + value 5 / 25 times the
// gradient's size (a full step of 255 across a pixel has size 255). Edges of
// each colour channel are its own; the alpha is kept. Edges repeated.
bool edges(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double amount = std::clamp(v[4], 0, 100) / 100.0;
  if (amount == 0.0) return true;
  const double threshold = std::clamp(v[3], 0, 255);
  const double gain = 1.0 + std::clamp(v[5], 0, 1000) / 25.0;
  const int64_t W = w, H = h;
  const std::vector<uint8_t> copy(px, px + size_t(W * H * 4));
  auto at = [&](int64_t x, int64_t y, int c) {
    x = std::clamp<int64_t>(x, 0, W - 1);
    y = std::clamp<int64_t>(y, 0, H - 1);
    return int32_t(copy[size_t((y * W + x) * 4 + c)]);
  };
  isl::parallel_rows(H, W, [&](int64_t y) {
    for (int64_t x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        const int32_t gx = at(x + 1, y - 1, c) + 2 * at(x + 1, y, c) + at(x + 1, y + 1, c) -
                           at(x - 1, y - 1, c) - 2 * at(x - 1, y, c) - at(x - 1, y + 1, c);
        const int32_t gy = at(x - 1, y + 1, c) + 2 * at(x, y + 1, c) + at(x + 1, y + 1, c) -
                           at(x - 1, y - 1, c) - 2 * at(x, y - 1, c) - at(x + 1, y - 1, c);
        const double size = std::sqrt(double(gx) * gx + double(gy) * gy) / 4.0;
        const double edge = size <= threshold ? 0.0 : std::min(255.0, size * gain);
        const double was = copy[size_t((y * W + x) * 4 + c)];
        px[(y * W + x) * 4 + c] =
            uint8_t(std::clamp(std::floor(was + (edge - was) * amount + 0.5), 0.0, 255.0));
      }
  });
  return true;
}

}  // namespace vxl
