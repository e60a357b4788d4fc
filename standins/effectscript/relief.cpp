// The relief effect: the picture shaded as a surface whose height is its
// brightness, lit from one direction, keeping its colours where it is flat.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "standins/effectscript/script.h"
#include "standins/imaging/parallel_rows.h"

namespace vxl {

// 23: value 3 the depth of the relief (0 or less changes nothing; 256 is
// steep), value 4 the light's direction in degrees (0 = from +x,
// counter-clockwise on screen), value 5 its elevation in degrees (1..90; 90 =
// straight above), value 7 the distance in pixels (1..100; 0 counts as 1) over
// which slopes are measured, so a step shows as a band twice that wide. Each colour byte is multiplied by the surface's lighting
// relative to a flat surface's, so flat areas keep their colour, slopes
// towards the light brighten and slopes away darken (from straight above every
// slope darkens by its steepness). Alpha is kept.
bool relief(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] <= 0) return true;
  constexpr double kPi = 3.14159265358979323846;
  const double depth = std::min(v[3], 4096) / 16.0;
  const double az = double(v[4] % 360) * kPi / 180.0;
  const double el = std::clamp(v[5], 1, 90) * kPi / 180.0;
  const int64_t d = std::clamp(v[7], 1, 100);
  const double lx = std::cos(el) * std::cos(az), ly = -std::cos(el) * std::sin(az), lz = std::sin(el);

  // Heights 0..1 from the brightness of B, G, R.
  const size_t n = size_t(w) * size_t(h);
  std::vector<float> height(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = px + i * 4;
    height[i] = float(((77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8) / 255.0);
  }
  auto at = [&](int64_t x, int64_t y) {
    x = std::clamp<int64_t>(x, 0, w - 1);
    y = std::clamp<int64_t>(y, 0, h - 1);
    return double(height[size_t(y) * size_t(w) + size_t(x)]);
  };

  isl::parallel_rows(h, int64_t(w), [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x) {
      // Sobel slopes over the distance.
      const double gx = (at(x + d, y - d) + 2 * at(x + d, y) + at(x + d, y + d) - at(x - d, y - d) -
                         2 * at(x - d, y) - at(x - d, y + d)) /
                        8.0;
      const double gy = (at(x - d, y + d) + 2 * at(x, y + d) + at(x + d, y + d) - at(x - d, y - d) -
                         2 * at(x, y - d) - at(x + d, y - d)) /
                        8.0;
      const double nx = -depth * gx, ny = -depth * gy;
      const double lit = std::max(0.0, (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0));
      const double k = lit / lz;
      uint8_t* p = px + (y * w + x) * 4;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255.0, std::floor(p[c] * k + 0.5)));
    }
  });
  return true;
}

}  // namespace vxl
