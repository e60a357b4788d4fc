// The backward map the moving effects share: each pixel becomes the sample of
// the original picture at the point a map gives, all four bytes alike.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "libraries/isl/geometry/backward_map.h"
#include "libraries/isl/common/parallel_rows.h"

namespace vxl {

// Rewrites the image through a backward map: each pixel becomes the bilinear
// sample of the original at map(x, y), with the shared resampler's edge rule;
// pixels beyond a background edge read as 0 in all four bytes.
template <class Map>
void remap(uint8_t* px, int32_t w, int32_t h, isl::Edges edges, Map map) {
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  const isl::SourcePlane src{copy.data(), w, h, 4, int64_t(w) * 4};
  const uint8_t zero[4] = {0, 0, 0, 0};
  isl::parallel_rows(h, int64_t(w), [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x) {
      double sx = double(x), sy = double(y);
      map(sx, sy);
      isl::sample_or_background(src, sx, sy, edges, true, zero, px + (y * w + x) * 4);
    }
  });
}

// Turns (dx, dy) so that the picture appears turned counter-clockwise on
// screen by `radians` (the source offset of a destination offset).
inline void turn_back(double& dx, double& dy, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  const double x = dx * c - dy * s, y = dx * s + dy * c;
  dx = x;
  dy = y;
}

}  // namespace vxl
