// Bevelled edges: a frame of four lit bands along the image's edges, mitred
// at the corners, optionally rounded toward the inside.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/relief_effects.h"

namespace isl {
namespace {

// A light level as a signed shade -1..1 (128 none); NaN is neutral.
double shade_of(double level) {
  if (std::isnan(level)) return 0.0;
  return std::clamp((std::clamp(level, 0.0, 255.0) - 128.0) / 127.0, -1.0, 1.0);
}

}  // namespace
}  // namespace isl

int32_t ISE3ShadeBevelEdge(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t width,
                           int32_t bpp, uint32_t, double left, double top, double right,
                           double bottom, double smoothness) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(img, w, h, bpp, row)) return 0;
  const int64_t band = std::clamp<int64_t>(width, 0, (std::min(w, h) + 1) / 2);
  if (band == 0) return 1;
  // Edge order: left, top, right, bottom.
  const double shade[4] = {isl::shade_of(left), isl::shade_of(top), isl::shade_of(right),
                           isl::shade_of(bottom)};
  // The inner fraction of the band over which the light fades out.
  const double fade = isl::clamp_value(smoothness, 0.0, 500.0) / 500.0;
  const int colours = bpp == 4 ? 3 : bpp;
  const int64_t W = w, H = h;

  // Rows of the bands only: the top and bottom bands whole, the side bands
  // across the middle rows.
  isl::parallel_rows(H, W, [&](int64_t y) {
    uint8_t* line = img + y * row;
    const bool whole_row = y < band || H - 1 - y < band;
    for (int64_t x = 0; x < W; ++x) {
      if (!whole_row && x == band && W - band > band) x = W - band;  // skip the untouched middle
      const int64_t d[4] = {x, y, W - 1 - x, H - 1 - y};
      const int64_t near = std::min({d[0], d[1], d[2], d[3]});
      if (near >= band) continue;
      double k = 0.0;
      int ties = 0;
      for (int e = 0; e < 4; ++e)
        if (d[e] == near) {
          k += shade[e];
          ++ties;
        }
      k /= ties;
      const double u = (double(near) + 0.5) / double(band);  // 0 outside .. 1 inside
      if (fade > 0.0 && u > 1.0 - fade) k *= 0.5 * (1.0 + std::cos(std::numbers::pi * (u - (1.0 - fade)) / fade));
      if (k == 0.0) continue;
      uint8_t* p = line + x * bpp;
      for (int c = 0; c < colours; ++c) p[c] = isl::lighten(p[c], k);
    }
  });
  return 1;
}
