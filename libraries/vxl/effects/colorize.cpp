// The colorize effect: every pixel takes the hue and saturation of one colour
// (values 3, 4, 5: red, green, blue, 0..255) and keeps its own HSL lightness,
// so shading survives and only the colour changes. Alpha is kept.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "libraries/vxl/scripts/script.h"

namespace vxl {
namespace {

double hue_channel(double m1, double m2, double hue) {
  if (hue < 0) hue += 1;
  if (hue > 1) hue -= 1;
  if (hue * 6 < 1) return m1 + (m2 - m1) * hue * 6;
  if (hue * 2 < 1) return m2;
  if (hue * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6;
  return m1;
}

uint8_t to_byte(double unit) { return uint8_t(std::clamp(std::floor(unit * 255.0 + 0.5), 0.0, 255.0)); }

}  // namespace

bool colorize(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double r = std::clamp(v[3], 0, 255) / 255.0, g = std::clamp(v[4], 0, 255) / 255.0,
               b = std::clamp(v[5], 0, 255) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double hue = 0, sat = 0;
  if (d > 0) {
    const double l = (mx + mn) / 2;
    sat = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    hue = (mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d) / 6;
    if (hue < 0) hue += 1;
  }
  // The result depends on the pixel's max + min (0..510) only.
  uint8_t table[511][3];
  for (int32_t sum = 0; sum <= 510; ++sum) {
    const double l = sum / 510.0;
    const double m2 = l < 0.5 ? l * (1 + sat) : l + sat - l * sat, m1 = 2 * l - m2;
    table[sum][0] = to_byte(hue_channel(m1, m2, hue + 1.0 / 3.0));
    table[sum][1] = to_byte(hue_channel(m1, m2, hue));
    table[sum][2] = to_byte(hue_channel(m1, m2, hue - 1.0 / 3.0));
  }
  const uint64_t n = uint64_t(w) * uint64_t(h);
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t* p = px + i * 4;  // B, G, R, A
    const int32_t sum = std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]});
    p[2] = table[sum][0];
    p[1] = table[sum][1];
    p[0] = table[sum][2];
  }
  return true;
}

}  // namespace vxl
