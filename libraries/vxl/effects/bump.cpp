// The bump effect: the picture lit by a relief of its own brightness, read as
// a height field and shaded about a chosen light on flat areas.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "libraries/vxl/scripts/script.h"
#include "libraries/isl/effects/relief_light.h"
#include "libraries/isl/common/parallel_rows.h"

namespace vxl {

// 27: value 3 the light on flat areas (0..255; 128 keeps the colours), value 4
// the contrast (26 is plain shading, 0 none, up to 1000), value 5 the depth
// (-255..255; negative depths turn the relief inside out, 0 lights every
// pixel alike). The light comes from the top left at 45 degrees. Each colour
// byte is multiplied by (value 3 + 255 x value 4 / 26 x (lit - flat)) / 128,
// lit and flat being the lighting of the surface and of a flat surface; the
// alpha is kept.
bool bump(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  constexpr double kNeutral = 128.0;
  const double level = std::clamp(v[3], 0, 255);
  const double contrast = std::clamp(v[4], 0, 1000) / 26.0;
  const int32_t depth = std::clamp(v[5], -255, 255);
  const int64_t W = w, H = h;
  std::vector<uint8_t> height(size_t(W * H));
  for (size_t i = 0; i < height.size(); ++i) {
    const uint8_t* p = px + i * 4;
    height[i] = uint8_t((77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8);
  }
  const isl::ReliefLight light(0.75 * std::numbers::pi, 0.25 * std::numbers::pi);
  const isl::HeightField field{height.data(), W, H, W, depth / 255.0};
  isl::parallel_rows(H, W, [&](int64_t y) {
    for (int64_t x = 0; x < W; ++x) {
      const double lift = depth == 0 ? 0.0 : 255.0 * contrast * field.lit_minus_flat(x, y, light);
      const double k = std::max(0.0, level + lift) / kNeutral;
      uint8_t* p = px + (y * W + x) * 4;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255.0, std::floor(p[c] * k + 0.5)));
    }
  });
  return true;
}

}  // namespace vxl
