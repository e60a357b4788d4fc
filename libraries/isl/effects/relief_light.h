// Lighting of a relief: a grey plane read as a height field and shaded by one
// distant light, measured against a flat surface under the same light. Shared
// by the emboss calls and the effect-script layer's bump effect.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace isl {

// A light from the azimuth (counter-clockwise on screen from +x) and the
// elevation, both radians, as a unit vector toward the light in screen
// coordinates (x right, y down, z toward the viewer). NaN counts as 0; the
// elevation is limited to 0..pi.
struct ReliefLight {
  double x = 0, y = 0, z = 0;
  ReliefLight(double azimuth, double elevation) {
    double a = std::isfinite(azimuth) ? std::fmod(azimuth, 2.0 * std::numbers::pi) : 0.0;
    const double e = std::isnan(elevation) ? 0.0 : std::clamp(elevation, 0.0, std::numbers::pi);
    x = std::cos(e) * std::cos(a);
    y = -std::cos(e) * std::sin(a);
    z = std::sin(e);
  }
};

// A w x h byte plane (rows `row` bytes apart) as heights of `scale` pixels
// per unit of value; edges repeated.
struct HeightField {
  const uint8_t* plane;
  int64_t w, h, row;
  double scale;

  int32_t at(int64_t x, int64_t y) const {
    x = std::clamp<int64_t>(x, 0, w - 1);
    y = std::clamp<int64_t>(y, 0, h - 1);
    return plane[y * row + x];
  }

  // How much more the surface at (x, y) is lit than a flat one: the cosine
  // between its normal (3 x 3 Sobel slopes) and the light, less the light's
  // height; -1..1, exactly 0 where the plane is flat.
  double lit_minus_flat(int64_t x, int64_t y, const ReliefLight& light) const {
    const int32_t a = at(x - 1, y - 1), b = at(x, y - 1), c = at(x + 1, y - 1);
    const int32_t d = at(x - 1, y), f = at(x + 1, y);
    const int32_t g = at(x - 1, y + 1), k = at(x, y + 1), m = at(x + 1, y + 1);
    const int32_t sx = (c + 2 * f + m) - (a + 2 * d + g);
    const int32_t sy = (g + 2 * k + m) - (a + 2 * b + c);
    if (sx == 0 && sy == 0) return 0.0;
    // Slopes in pixels of height per pixel (the Sobel sums weigh 8 pixels).
    const double nx = -double(sx) * scale / 8.0, ny = -double(sy) * scale / 8.0;
    const double lit = std::max(0.0, (nx * light.x + ny * light.y + light.z) / std::sqrt(nx * nx + ny * ny + 1.0));
    return lit - light.z;
  }
};

}  // namespace isl
