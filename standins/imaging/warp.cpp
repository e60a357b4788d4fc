// Quadrilateral-to-quadrilateral and push warps.
#include "standins/imaging/warp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "standins/imaging/backward_map.h"
#include "standins/imaging/internal.h"
#include "standins/imaging/parallel_rows.h"

namespace isl {
namespace {

using Mat3 = std::array<double, 9>;  // row major

// The projective map of the unit square onto a quadrilateral: (0, 0) to top
// left, (1, 0) to top right, (1, 1) to bottom right, (0, 1) to bottom left;
// (x, y, w) = M (s, t, 1). False when three corners are in line.
bool square_to_quad(const int32_t* p, Mat3& m) {
  // Corners in the order tl, tr, br, bl from the list's tl, bl, tr, br.
  const double x0 = p[0], y0 = p[1], x1 = p[4], y1 = p[5];
  const double x2 = p[6], y2 = p[7], x3 = p[2], y3 = p[3];
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  double g = 0, h = 0;
  if (sx != 0 || sy != 0) {
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (det == 0) return false;
    g = (sx * dy2 - dx2 * sy) / det;
    h = (dx1 * sy - sx * dy1) / det;
  }
  m = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
  const double d = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                   m[2] * (m[3] * m[7] - m[4] * m[6]);
  return std::isfinite(d) && d != 0;
}

// The adjugate, an inverse up to scale (all a projective map needs).
Mat3 adjugate(const Mat3& m) {
  return {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
          m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
          m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
}

// Twice the signed area of the quadrilateral tl, tr, br, bl.
double quad_area2(const int32_t* p) {
  const double x[4] = {double(p[0]), double(p[4]), double(p[6]), double(p[2])};
  const double y[4] = {double(p[1]), double(p[5]), double(p[7]), double(p[3])};
  double a = 0;
  for (int i = 0; i < 4; ++i) a += x[i] * y[(i + 1) % 4] - x[(i + 1) % 4] * y[i];
  return a;
}

constexpr int64_t kParallelPixels = 1 << 16;

}  // namespace
}  // namespace isl

extern "C" {

int32_t is5_PolygonWarpImage(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_row,
                             uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t dst_row,
                             const int32_t* src_points, const int32_t* dst_points, int32_t bits,
                             int32_t, int32_t, int32_t mode, uint32_t) {
  if (bits != 8 && bits != 24 && bits != 32) return 0;
  const int32_t bpp = bits / 8;
  if (!src_points || !dst_points) return 0;
  if (!isl::plane_ok(src, src_w, src_h, bpp, src_row) || !isl::plane_ok(dst, dst_w, dst_h, bpp, dst_row))
    return 0;
  if (isl::overlaps(src, isl::plane_span(src_w, src_h, bpp, src_row), dst,
                    isl::plane_span(dst_w, dst_h, bpp, dst_row)))
    return 0;
  isl::Mat3 ms, md;
  if (!isl::square_to_quad(src_points, ms)) return 0;
  // A destination without area covers no pixel centre.
  if (isl::quad_area2(dst_points) == 0 || !isl::square_to_quad(dst_points, md)) return 1;
  const isl::Mat3 inv = isl::adjugate(md);

  // Rows and columns the destination quadrilateral can touch.
  int64_t bx0 = INT64_MAX, by0 = INT64_MAX, bx1 = INT64_MIN, by1 = INT64_MIN;
  for (int i = 0; i < 4; ++i) {
    bx0 = std::min<int64_t>(bx0, dst_points[2 * i]);
    bx1 = std::max<int64_t>(bx1, dst_points[2 * i]);
    by0 = std::min<int64_t>(by0, dst_points[2 * i + 1]);
    by1 = std::max<int64_t>(by1, dst_points[2 * i + 1]);
  }
  bx0 = std::max<int64_t>(bx0, 0);
  by0 = std::max<int64_t>(by0, 0);
  bx1 = std::min<int64_t>(bx1, dst_w - 1);
  by1 = std::min<int64_t>(by1, dst_h - 1);
  if (bx0 > bx1 || by0 > by1) return 1;

  const isl::SourcePlane plane{src, src_w, src_h, bpp, src_row};
  const isl::Edges clamp{isl::Edge::kClamp, isl::Edge::kClamp};
  const bool smooth = mode != 0;
  // Corners lie on the square's edges up to rounding.
  constexpr double kEps = 1e-9;
  isl::parallel_rows(by1 - by0 + 1, bx1 - bx0 + 1, [&](int64_t i) {
    const int64_t y = by0 + i;
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = bx0; x <= bx1; ++x) {
      const double X = double(x), Y = double(y);
      const double sw = inv[6] * X + inv[7] * Y + inv[8];
      if (sw == 0) continue;
      const double s = (inv[0] * X + inv[1] * Y + inv[2]) / sw;
      const double t = (inv[3] * X + inv[4] * Y + inv[5]) / sw;
      if (!(s >= -kEps && s <= 1 + kEps && t >= -kEps && t <= 1 + kEps)) continue;
      const double w = ms[6] * s + ms[7] * t + ms[8];
      if (w == 0) continue;
      const double sx = (ms[0] * s + ms[1] * t + ms[2]) / w;
      const double sy = (ms[3] * s + ms[4] * t + ms[5]) / w;
      // Beyond the source image the destination keeps its own pixel; within
      // it, the source's edge pixels are repeated.
      if (!(sx >= -0.5 && sx < src_w - 0.5 && sy >= -0.5 && sy < src_h - 0.5)) continue;
      uint8_t px[4];
      if (smooth)
        isl::sample_bilinear(plane, sx, sy, clamp, nullptr, px);
      else
        isl::sample_nearest(plane, sx, sy, clamp, px);
      std::memcpy(out + x * bpp, px, size_t(bpp));
    }
  });
  return 1;
}

int32_t is5_PushImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t row,
                      uint8_t* dst, int32_t, int32_t, const int32_t* to, const int32_t* from,
                      uint32_t) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!to || !from) return 0;
  if (!isl::plane_ok(src, w, h, bpp, row) || !isl::plane_ok(dst, w, h, bpp, row)) return 0;
  const uint64_t span = isl::plane_span(w, h, bpp, row);
  if (isl::overlaps(src, span, dst, span)) return 0;
  const double tx = std::clamp(to[0], 0, w - 1), ty = std::clamp(to[1], 0, h - 1);
  const double fx = std::clamp(from[0], 0, w - 1), fy = std::clamp(from[1], 0, h - 1);
  for (int64_t y = 0; y < h; ++y) std::memcpy(dst + y * row, src + y * row, size_t(w) * size_t(bpp));
  const double vx = tx - fx, vy = ty - fy;
  const double len = std::sqrt(vx * vx + vy * vy);
  if (len == 0) return 1;
  // Radius of the dragged region: twice the push keeps the map from folding
  // (the ease's steepest slope is about 1.54 / radius).
  const double radius = 2.0 * len;
  const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor(tx - radius)));
  const int64_t x1 = std::min<int64_t>(w - 1, int64_t(std::ceil(tx + radius)));
  const int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(ty - radius)));
  const int64_t y1 = std::min<int64_t>(h - 1, int64_t(std::ceil(ty + radius)));
  const isl::SourcePlane plane{src, w, h, bpp, row};
  const isl::Edges clamp{isl::Edge::kClamp, isl::Edge::kClamp};
  isl::parallel_rows(y1 - y0 + 1, x1 - x0 + 1, [&](int64_t i) {
    const int64_t y = y0 + i;
    for (int64_t x = x0; x <= x1; ++x) {
      const double dx = x - tx, dy = y - ty;
      const double q = (dx * dx + dy * dy) / (radius * radius);
      if (q >= 1) continue;
      // (1 - q)^2 eases from 1 at `to` to 0 at the rim, flat at both ends.
      const double k = (1 - q) * (1 - q);
      isl::sample_bilinear(plane, x - vx * k, y - vy * k, clamp, nullptr, dst + y * row + x * bpp);
    }
  });
  return 1;
}

}  // extern "C"
