// Crackle: cracks along the borders of cells grown around random points,
// like crazed varnish, optionally with each cell raised as a lit tile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/random_source.h"
#include "libraries/isl/relief_effects.h"

namespace isl {
namespace {

struct Seed {
  double x, y;
};

// The two seeds nearest to a point among the 5 x 5 grid squares around it
// (one seed a square, so the nearest two always lie there).
struct Nearest {
  const Seed* first = nullptr;
  const Seed* second = nullptr;
  double d1 = 1e300, d2 = 1e300;  // squared distances
};

Nearest nearest_two(const std::vector<Seed>& seeds, int64_t nx, int64_t ny, int64_t side, double px, double py) {
  Nearest n;
  const int64_t ci = int64_t(px) / side, cj = int64_t(py) / side;
  for (int64_t j = std::max<int64_t>(0, cj - 2); j <= std::min(ny - 1, cj + 2); ++j)
    for (int64_t i = std::max<int64_t>(0, ci - 2); i <= std::min(nx - 1, ci + 2); ++i) {
      const Seed& s = seeds[size_t(j * nx + i)];
      const double d = (s.x - px) * (s.x - px) + (s.y - py) * (s.y - py);
      if (d < n.d1) {
        n.second = n.first;
        n.d2 = n.d1;
        n.first = &s;
        n.d1 = d;
      } else if (d < n.d2) {
        n.second = &s;
        n.d2 = d;
      }
    }
  return n;
}

}  // namespace
}  // namespace isl

int32_t ISE3CrackleRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                       int32_t dst_row, int32_t mode, int32_t amount, int32_t relief) {
  if (!isl::blur_planes_ok(src, w, h, 3, src_row, dst, dst_row)) return 0;
  const double strength = std::clamp(amount, 0, 100) / 100.0;
  if (strength == 0.0) {
    isl::copy_plane(src, w, h, 3, src_row, dst, dst_row);
    return 1;
  }
  constexpr int64_t kSides[3] = {8, 16, 32};
  const int64_t side = kSides[std::clamp(mode, 0, 2)];
  const int64_t nx = (int64_t(w) + side - 1) / side, ny = (int64_t(h) + side - 1) / side;
  std::vector<isl::Seed> seeds;
  try {
    seeds.resize(size_t(nx * ny));
  } catch (...) {
    return 0;
  }
  for (int64_t j = 0; j < ny; ++j)
    for (int64_t i = 0; i < nx; ++i) {
      isl::Seed& s = seeds[size_t(j * nx + i)];
      s.x = (double(i) + isl::next_random() / 32768.0) * double(side);
      s.y = (double(j) + isl::next_random() / 32768.0) * double(side);
    }

  const double half_crack = std::max(0.75, double(side) / 16.0);
  const double rim = double(side) / 4.0;
  const bool tiles = (relief & 0xFF) != 0;
  constexpr double kToLight = -0.70710678118654752;  // toward the top left, both axes
  const int64_t W = w, H = h;
  isl::parallel_rows(H, W, [&](int64_t y) {
    const uint8_t* s = src + y * src_row;
    uint8_t* d = dst + y * dst_row;
    for (int64_t x = 0; x < W; ++x) {
      const double px = double(x) + 0.5, py = double(y) + 0.5;
      const isl::Nearest n = isl::nearest_two(seeds, nx, ny, side, px, py);
      // Distance to the border between the two cells (their bisector).
      double border = 0.0;
      if (n.second) {
        const double gap = std::hypot(n.second->x - n.first->x, n.second->y - n.first->y);
        border = gap > 0.0 ? (n.d2 - n.d1) / (2.0 * gap) : 0.0;
      } else {
        border = 1e300;  // a single cell: no border
      }
      const double crack = strength * std::max(0.0, 1.0 - border / half_crack);
      double light = 0.0;
      if (tiles && border < rim) {
        const double dx = px - n.first->x, dy = py - n.first->y, len = std::hypot(dx, dy);
        if (len > 0.0) light = 0.5 * strength * (1.0 - border / rim) * (dx + dy) * kToLight / len;
      }
      for (int c = 0; c < 3; ++c) {
        const double lit = light == 0.0 ? s[x * 3 + c] : isl::lighten(s[x * 3 + c], light);
        d[x * 3 + c] = crack == 0.0 ? uint8_t(lit) : isl::round_byte(lit * (1.0 - crack));
      }
    }
  });
  return 1;
}
