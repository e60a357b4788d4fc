// Quadrilateral-to-quadrilateral and push warps.
#include "libraries/isl/warp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "libraries/isl/geometry/backward_map.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/scratch.h"
#include "libraries/isl/geometry/warp_rows.h"
#include "platform/threads/parallel.h"
#include "libraries/isl/common/parallel_rows.h"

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

// Threads of the quadrilateral warp, in destination pixels: a 4000 x 3000
// page takes about 50 ms on one thread (4 ns a pixel), so 32 thousand pixels
// (about 130 us) earn a thread.
constexpr par::Grain kWarpGrain{1 << 15, 1 << 15};

// The pixels of a row the coordinates keep, bilinearly from the four source
// pixels around each point (xi, yi the one at or below it, ax, ay the
// weights of the right and lower ones in 1/256), the source's edge pixels
// standing in beyond its edges: the resampler's bilinear rule (backward_map.h).
void sample_row(const uint8_t* src, int64_t w, int64_t h, int64_t row, int64_t bpp, const uint8_t* keep,
                const int32_t* xi, const int32_t* yi, const int32_t* axs, const int32_t* ays, int64_t n, uint8_t* out) {
  for (int64_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    int64_t x0 = xi[i], y0 = yi[i];
    uint32_t ax = uint32_t(axs[i]), ay = uint32_t(ays[i]);
    if (ax >= 256) {
      ++x0;
      ax = 0;
    }
    if (ay >= 256) {
      ++y0;
      ay = 0;
    }
    const uint8_t *p00, *p01, *p10, *p11;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
      p00 = src + y0 * row + x0 * bpp;
      p01 = p00 + bpp;
      p10 = p00 + row;
      p11 = p10 + bpp;
    } else {
      const int64_t xa = std::clamp<int64_t>(x0, 0, w - 1), xb = ax ? std::clamp<int64_t>(x0 + 1, 0, w - 1) : xa;
      const int64_t ya = std::clamp<int64_t>(y0, 0, h - 1), yb = ay ? std::clamp<int64_t>(y0 + 1, 0, h - 1) : ya;
      p00 = src + ya * row + xa * bpp;
      p01 = src + ya * row + xb * bpp;
      p10 = src + yb * row + xa * bpp;
      p11 = src + yb * row + xb * bpp;
    }
    uint8_t* o = out + i * bpp;
    for (int64_t c = 0; c < bpp; ++c) {
      const uint32_t top = p00[c] * (256 - ax) + p01[c] * ax;
      const uint32_t bot = p10[c] * (256 - ax) + p11[c] * ax;
      o[c] = uint8_t((top * (256 - ay) + bot * ay + 32768) >> 16);
    }
  }
}

}  // namespace

void warp_sample4_plain(const uint8_t* src, int64_t w, int64_t h, int64_t row, const uint8_t* keep, const int32_t* xi,
                        const int32_t* yi, const int32_t* ax, const int32_t* ay, int64_t n, uint8_t* out) {
  sample_row(src, w, h, row, 4, keep, xi, yi, ax, ay, n, out);
}

void sample_points4_plain(const uint8_t* src, int64_t w, int64_t h, int64_t row, uint32_t bg, const double* px,
                          const double* py, int64_t n, bool smooth, uint8_t* out) {
  const SourcePlane plane{src, w, h, 4, row};
  uint8_t fill[4];
  std::memcpy(fill, &bg, 4);
  for (int64_t i = 0; i < n; ++i) sample_or_background(plane, px[i], py[i], Edges{}, smooth, fill, out + 4 * i);
}

void warp_row_plain(const WarpMaps& m, int64_t y, int64_t x0, int64_t n, uint8_t* keep, int32_t* xi, int32_t* yi,
                    int32_t* ax, int32_t* ay) {
  const double Y = double(y);
  for (int64_t i = 0; i < n; ++i) {
    keep[i] = 0;
    const double X = double(x0 + i);
    const double sw = m.inv[6] * X + m.inv[7] * Y + m.inv[8];
    if (sw == 0) continue;
    const double s = (m.inv[0] * X + m.inv[1] * Y + m.inv[2]) / sw;
    const double t = (m.inv[3] * X + m.inv[4] * Y + m.inv[5]) / sw;
    if (!(s >= -kWarpEps && s <= 1 + kWarpEps && t >= -kWarpEps && t <= 1 + kWarpEps)) continue;
    const double w = m.ms[6] * s + m.ms[7] * t + m.ms[8];
    if (w == 0) continue;
    const double sx = (m.ms[0] * s + m.ms[1] * t + m.ms[2]) / w;
    const double sy = (m.ms[3] * s + m.ms[4] * t + m.ms[5]) / w;
    // Beyond the source image the destination keeps its own pixel; within
    // it, the source's edge pixels are repeated.
    if (!(sx >= -0.5 && sx < m.src_w - 0.5 && sy >= -0.5 && sy < m.src_h - 0.5)) continue;
    keep[i] = 1;
    if (m.smooth) {
      const double fx = std::floor(sx), fy = std::floor(sy);
      xi[i] = int32_t(fx);
      yi[i] = int32_t(fy);
      ax[i] = int32_t((sx - fx) * 256.0 + 0.5);
      ay[i] = int32_t((sy - fy) * 256.0 + 0.5);
    } else {
      xi[i] = int32_t(std::floor(sx + 0.5));
      yi[i] = int32_t(std::floor(sy + 0.5));
      ax[i] = ay[i] = 0;
    }
  }
}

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

  isl::WarpMaps maps{};
  for (int i = 0; i < 9; ++i) {
    maps.inv[i] = inv[size_t(i)];
    maps.ms[i] = ms[size_t(i)];
  }
  maps.src_w = src_w;
  maps.src_h = src_h;
  maps.smooth = mode != 0;
  const int64_t n = bx1 - bx0 + 1, rows = by1 - by0 + 1;
  // Per thread: the row's four coordinates and flags, each thread's share
  // starting on a 64-byte boundary (the coordinates are 32-bit).
  const int64_t per_thread = (n * (4 * 4 + 1) + 64 + 63) / 64 * 64;
  const int32_t threads = par::threads_for(rows, n, isl::kWarpGrain);
  isl::ScratchLease lease(uint64_t(per_thread) * uint64_t(threads));
  if (!lease) return 0;
  const isl::LaneKernels& k = isl::lanes();
  // The lanes gather with 32-bit byte offsets.
  const bool gathers = isl::plane_span(src_w, src_h, 4, src_row) < (uint64_t(1) << 31);
  par::for_ranges(rows, threads, [&](int64_t r0, int64_t r1, int32_t slot) {
    int32_t* xi = reinterpret_cast<int32_t*>(lease.data() + per_thread * slot);
    int32_t* yi = xi + n;
    int32_t* ax = yi + n;
    int32_t* ay = ax + n;
    uint8_t* keep = reinterpret_cast<uint8_t*>(ay + n);
    for (int64_t y = by0 + r0; y < by0 + r1; ++y) {
      k.warp_row(maps, y, bx0, n, keep, xi, yi, ax, ay);
      uint8_t* out = dst + y * dst_row + bx0 * bpp;
      if (bpp == 4 && gathers)
        k.warp_sample4(src, src_w, src_h, src_row, keep, xi, yi, ax, ay, n, out);
      else
        isl::sample_row(src, src_w, src_h, src_row, bpp, keep, xi, yi, ax, ay, n, out);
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
