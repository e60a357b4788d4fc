// The one resampler of every backward map (transforms, warps, distorting
// effects): a destination pixel reads its source at a point in source pixel
// coordinates, pixel centres at whole numbers, either from the nearest pixel
// or bilinearly from the four around it.
//
// Edge rule, per axis: a pixel beyond the source's edge reads as the
// background value (kBackground), as the nearest edge pixel (kClamp) or as
// the pixel the image repeats there (kWrap). Under the background rule a
// point near the edge thus fades into the background, and one whose
// neighbours all lie outside is the background.
//
// Bilinear weights are taken in 1/256 steps and the result rounded, so a
// point within 1/512 pixel of a pixel centre copies that pixel exactly: maps
// that land on whole pixels (identity, whole-pixel shifts, quarter turns)
// copy bytes unchanged.
#pragma once

#include <cmath>
#include <cstdint>

namespace isl {

enum class Edge : uint8_t { kBackground, kClamp, kWrap };

struct Edges {
  Edge x = Edge::kBackground, y = Edge::kBackground;
};

// A source plane of 1..4 bytes a pixel.
struct SourcePlane {
  const uint8_t* px;
  int64_t w, h, bpp, row;
};

namespace detail {

// Coordinates beyond this are far outside any plane; converting them to an
// integer would overflow.
constexpr double kFar = 1e15;

// The whole pixel index at or below v, limited so that it always converts;
// NaN lands far outside. (Truncation and a step down, cheaper than floor().)
inline int64_t floor_index(double v) {
  if (!(v > -kFar)) return -(int64_t(1) << 50);
  if (!(v < kFar)) return int64_t(1) << 50;
  const int64_t i = static_cast<int64_t>(v);
  return static_cast<double>(i) > v ? i - 1 : i;
}

// Index i along an axis of n pixels under the edge rule; -1 for background.
inline int64_t edge_index(int64_t i, int64_t n, Edge e) {
  if (i >= 0 && i < n) return i;
  switch (e) {
    case Edge::kClamp: return i < 0 ? 0 : n - 1;
    case Edge::kWrap: {
      const int64_t r = i % n;
      return r < 0 ? r + n : r;
    }
    default: return -1;
  }
}

}  // namespace detail

// Nearest pixel to (x, y) into out (bpp bytes). False when it lies beyond a
// background edge: out is then left alone.
inline bool sample_nearest(const SourcePlane& s, double x, double y, Edges e, uint8_t* out) {
  const int64_t ix = detail::edge_index(detail::floor_index(x + 0.5), s.w, e.x);
  const int64_t iy = detail::edge_index(detail::floor_index(y + 0.5), s.h, e.y);
  if (ix < 0 || iy < 0) return false;
  const uint8_t* p = s.px + iy * s.row + ix * s.bpp;
  for (int64_t c = 0; c < s.bpp; ++c) out[c] = p[c];
  return true;
}

namespace detail {

// The bilinear sampler for B bytes a pixel (B = 0: s.bpp at run time).
template <int B>
inline bool bilinear(const SourcePlane& s, double x, double y, Edges e, const uint8_t* bg, uint8_t* out) {
  const int64_t bpp = B ? B : s.bpp;
  int64_t x0 = floor_index(x), y0 = floor_index(y);
  // Weights of the right and lower neighbours in 1/256 steps.
  uint32_t ax = 0, ay = 0;
  if (x0 > -(int64_t(1) << 49) && x0 < (int64_t(1) << 49)) {
    ax = static_cast<uint32_t>((x - static_cast<double>(x0)) * 256.0 + 0.5);
    if (ax >= 256) { ++x0; ax = 0; }
  }
  if (y0 > -(int64_t(1) << 49) && y0 < (int64_t(1) << 49)) {
    ay = static_cast<uint32_t>((y - static_cast<double>(y0)) * 256.0 + 0.5);
    if (ay >= 256) { ++y0; ay = 0; }
  }
  const uint8_t *p00, *p01, *p10, *p11;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < s.w && y0 + 1 < s.h) {
    // All four inside.
    p00 = s.px + y0 * s.row + x0 * bpp;
    p01 = p00 + bpp;
    p10 = p00 + s.row;
    p11 = p10 + bpp;
  } else {
    const int64_t xa = edge_index(x0, s.w, e.x);
    const int64_t xb = ax ? edge_index(x0 + 1, s.w, e.x) : xa;
    const int64_t ya = edge_index(y0, s.h, e.y);
    const int64_t yb = ay ? edge_index(y0 + 1, s.h, e.y) : ya;
    auto at = [&](int64_t ix, int64_t iy) -> const uint8_t* {
      return ix < 0 || iy < 0 ? bg : s.px + iy * s.row + ix * bpp;
    };
    p00 = at(xa, ya);
    p01 = at(xb, ya);
    p10 = at(xa, yb);
    p11 = at(xb, yb);
    if (p00 == bg && p01 == bg && p10 == bg && p11 == bg) return false;
  }
  for (int64_t c = 0; c < bpp; ++c) {
    const uint32_t top = p00[c] * (256 - ax) + p01[c] * ax;
    const uint32_t bot = p10[c] * (256 - ax) + p11[c] * ax;
    out[c] = static_cast<uint8_t>((top * (256 - ay) + bot * ay + 32768) >> 16);
  }
  return true;
}

}  // namespace detail

// Bilinear sample at (x, y) into out (bpp bytes); pixels beyond a background
// edge read as bg. False when all four lie beyond it: out is then left alone.
inline bool sample_bilinear(const SourcePlane& s, double x, double y, Edges e, const uint8_t* bg,
                            uint8_t* out) {
  return s.bpp == 4 ? detail::bilinear<4>(s, x, y, e, bg, out) : detail::bilinear<0>(s, x, y, e, bg, out);
}

// Either sampler, writing bg where the point has no source.
inline void sample_or_background(const SourcePlane& s, double x, double y, Edges e, bool smooth,
                                 const uint8_t* bg, uint8_t* out) {
  const bool ok = smooth ? sample_bilinear(s, x, y, e, bg, out) : sample_nearest(s, x, y, e, out);
  if (!ok)
    for (int64_t c = 0; c < s.bpp; ++c) out[c] = bg[c];
}

}  // namespace isl
