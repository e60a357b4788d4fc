// The quadrilateral warp's row of coordinates over a lane type L: the
// expressions of warp_row_plain, L::kD pixels at a time. Included by one file
// per instruction set, under its target.
#pragma once

#include <cstdint>
#include <cstring>

#include "libraries/isl/geometry/warp_rows.h"

namespace isl {
namespace {

template <class L>
struct WarpLanes {
  using D = typename L::D;
  using M = typename L::M;

  // The source pixel at or below (x, y) and the weights of its right and
  // lower neighbours in 1/256, up to 256 (bilinear), or the nearest pixel
  // with weights 0: the resampler's rounding (backward_map.h).
  static void pixel_and_weights(D x, D y, bool smooth, int32_t* xi, int32_t* yi, int32_t* ax, int32_t* ay) {
    const D half = L::set1_d(0.5), scale = L::set1_d(256.0);
    if (smooth) {
      const D fx = L::floor_d(x), fy = L::floor_d(y);
      L::store_trunc32(xi, fx);
      L::store_trunc32(yi, fy);
      L::store_trunc32(ax, L::add_d(L::mul_d(L::sub_d(x, fx), scale), half));
      L::store_trunc32(ay, L::add_d(L::mul_d(L::sub_d(y, fy), scale), half));
      return;
    }
    L::store_trunc32(xi, L::floor_d(L::add_d(x, half)));
    L::store_trunc32(yi, L::floor_d(L::add_d(y, half)));
    for (int64_t j = 0; j < L::kD; ++j) ax[j] = ay[j] = 0;
  }

  static void row(const WarpMaps& m, int64_t y, int64_t x0, int64_t n, uint8_t* keep, int32_t* xi, int32_t* yi,
                  int32_t* ax, int32_t* ay) {
    const double Y = double(y);
    // The terms of Y, as the plain expressions form them.
    const D sw_y = L::set1_d(m.inv[7] * Y), s_y = L::set1_d(m.inv[1] * Y), t_y = L::set1_d(m.inv[4] * Y);
    const D i0 = L::set1_d(m.inv[0]), i2 = L::set1_d(m.inv[2]), i3 = L::set1_d(m.inv[3]), i5 = L::set1_d(m.inv[5]);
    const D i6 = L::set1_d(m.inv[6]), i8 = L::set1_d(m.inv[8]);
    const D zero = L::set1_d(0.0), lo = L::set1_d(-kWarpEps), hi = L::set1_d(1 + kWarpEps), edge = L::set1_d(-0.5);
    const D right = L::set1_d(m.src_w - 0.5), bottom = L::set1_d(m.src_h - 0.5);
    int64_t i = 0;
    for (; i + L::kD <= n; i += L::kD) {
      const D X = L::count_d(double(x0 + i));
      const D sw = L::add_d(L::add_d(L::mul_d(i6, X), sw_y), i8);
      const D s = L::div_d(L::add_d(L::add_d(L::mul_d(i0, X), s_y), i2), sw);
      const D t = L::div_d(L::add_d(L::add_d(L::mul_d(i3, X), t_y), i5), sw);
      const D w = L::add_d(L::add_d(L::mul_d(L::set1_d(m.ms[6]), s), L::mul_d(L::set1_d(m.ms[7]), t)), L::set1_d(m.ms[8]));
      const D sx = L::div_d(
          L::add_d(L::add_d(L::mul_d(L::set1_d(m.ms[0]), s), L::mul_d(L::set1_d(m.ms[1]), t)), L::set1_d(m.ms[2])), w);
      const D sy = L::div_d(
          L::add_d(L::add_d(L::mul_d(L::set1_d(m.ms[3]), s), L::mul_d(L::set1_d(m.ms[4]), t)), L::set1_d(m.ms[5])), w);
      M k = L::and_m(L::ne_d(sw, zero), L::and_m(L::ge_d(s, lo), L::le_d(s, hi)));
      k = L::and_m(k, L::and_m(L::ge_d(t, lo), L::le_d(t, hi)));
      k = L::and_m(k, L::ne_d(w, zero));
      k = L::and_m(k, L::and_m(L::ge_d(sx, edge), L::lt_d(sx, right)));
      k = L::and_m(k, L::and_m(L::ge_d(sy, edge), L::lt_d(sy, bottom)));
      const uint32_t bits = L::bits(k);
      for (int64_t j = 0; j < L::kD; ++j) keep[i + j] = uint8_t(bits >> j & 1);
      if (!bits) continue;
      pixel_and_weights(sx, sy, m.smooth, xi + i, yi + i, ax + i, ay + i);
    }
    warp_row_plain(m, y, x0 + i, n - i, keep + i, xi + i, yi + i, ax + i, ay + i);
  }

  using V = typename L::V;

  // Channel c of a and of b as the 16-bit pair (a_c, b_c) of each lane.
  template <int C>
  static V pair_of(V a, V b) {
    const V lo = L::and_(L::template srli32v<8 * C>(a), L::set1_32(0xFF));
    const V hi = C <= 2 ? L::and_(L::template slli32<16 - 8 * C>(b), L::set1_32(0xFF0000))
                        : L::and_(L::template srli32v<8>(b), L::set1_32(0xFF0000));
    return L::or_(lo, hi);
  }

  // ((p00 (256 - ax) + p01 ax) (256 - ay) + (p10 (256 - ax) + p11 ax) ay +
  // 2^15) >> 16 of channel C: the pairs along in one multiply-add.
  template <int C>
  static V channel(V p00, V p01, V p10, V p11, V wx, V wy0, V wy1) {
    const V top = L::madd16(pair_of<C>(p00, p01), wx), bot = L::madd16(pair_of<C>(p10, p11), wx);
    const V v = L::add32(L::add32(L::mullo32(top, wy0), L::mullo32(bot, wy1)), L::set1_32(1 << 15));
    return L::template slli32<8 * C>(L::template srli32v<16>(v));
  }

  // The four pixels around each point blended by its weights, every channel.
  static V blend(V p00, V p01, V p10, V p11, V wxr, V wyr) {
    const V full = L::set1_32(256);
    const V wx = L::or_(L::sub32(full, wxr), L::template slli32<16>(wxr));
    const V wy0 = L::sub32(full, wyr);
    return L::or_(L::or_(channel<0>(p00, p01, p10, p11, wx, wy0, wyr), channel<1>(p00, p01, p10, p11, wx, wy0, wyr)),
                  L::or_(channel<2>(p00, p01, p10, p11, wx, wy0, wyr), channel<3>(p00, p01, p10, p11, wx, wy0, wyr)));
  }

  // A weight of 256 moves the point to the next pixel with weight 0.
  static void carry(V& at, V& weight) {
    const V whole = L::cmpeq32(weight, L::set1_32(256));
    at = L::sub32(at, whole);
    weight = L::andnot(whole, weight);
  }

  static void sample4(const uint8_t* src, int64_t w, int64_t h, int64_t row, const uint8_t* keep, const int32_t* xi,
                      const int32_t* yi, const int32_t* ax, const int32_t* ay, int64_t n, uint8_t* out) {
    constexpr int64_t kW = L::kBytes / 4;
    const V zero = L::zero(), w1 = L::set1_32(int32_t(w - 1)), h1 = L::set1_32(int32_t(h - 1));
    const V one = L::set1_32(1), rowv = L::set1_32(int32_t(row));
    int64_t i = 0;
    for (; i + kW <= n; i += kW) {
      uint64_t any;
      std::memcpy(&any, keep + i, 8);
      if (kW == 16) {
        uint64_t more;
        std::memcpy(&more, keep + i + 8, 8);
        any |= more;
      }
      if (!any) continue;
      V x0 = L::load(xi + i), y0 = L::load(yi + i), wxr = L::load(ax + i), wyr = L::load(ay + i);
      carry(x0, wxr);
      carry(y0, wyr);
      // Beyond the edges the edge pixels stand in; where a weight is 0 the
      // pixel it weighs does not count, so the neighbours are clamped alike.
      const V xa = L::min32(L::max32(x0, zero), w1), xb = L::min32(L::max32(L::add32(x0, one), zero), w1);
      const V ya = L::min32(L::max32(y0, zero), h1), yb = L::min32(L::max32(L::add32(y0, one), zero), h1);
      const V ra = L::mullo32(ya, rowv), rb = L::mullo32(yb, rowv);
      const V ca = L::template slli32<2>(xa), cb = L::template slli32<2>(xb);
      const V p00 = L::gather32(src, L::add32(ra, ca)), p01 = L::gather32(src, L::add32(ra, cb));
      const V p10 = L::gather32(src, L::add32(rb, ca)), p11 = L::gather32(src, L::add32(rb, cb));
      L::store_kept32(reinterpret_cast<int32_t*>(out + 4 * i), keep + i, blend(p00, p01, p10, p11, wxr, wyr));
    }
    warp_sample4_plain(src, w, h, row, keep + i, xi + i, yi + i, ax + i, ay + i, n - i, out + 4 * i);
  }

  static void sample_points4(const uint8_t* src, int64_t w, int64_t h, int64_t row, uint32_t bg, const double* px,
                             const double* py, int64_t n, bool smooth, uint8_t* out) {
    constexpr int64_t kW = L::kBytes / 4;
    const V wv = L::set1_32(int32_t(w)), hv = L::set1_32(int32_t(h)), minus = L::set1_32(-1);
    const V one = L::set1_32(1), rowv = L::set1_32(int32_t(row));
    const V fill = L::set1_32(int32_t(bg));
    // Points far off the image (and NaN) are moved to just off it: every
    // neighbour reads the background there.
    const D lo = L::set1_d(-4.0), hx = L::set1_d(double(w) + 4), hy = L::set1_d(double(h) + 4);
    alignas(64) int32_t xi[kW], yi[kW], ax[kW], ay[kW];
    int64_t i = 0;
    for (; i + kW <= n; i += kW) {
      for (int64_t j = 0; j < kW; j += L::kD) {
        const D x = L::min_d(L::max_d(L::load_d(px + i + j), lo), hx);
        const D y = L::min_d(L::max_d(L::load_d(py + i + j), lo), hy);
        pixel_and_weights(x, y, smooth, xi + j, yi + j, ax + j, ay + j);
      }
      V x0 = L::load(xi), y0 = L::load(yi), wxr = L::load(ax), wyr = L::load(ay);
      carry(x0, wxr);
      carry(y0, wyr);
      const V x1 = L::add32(x0, one), y1 = L::add32(y0, one);
      auto in = [&](V v, V n) { return L::and_(L::cmpgt32(v, minus), L::cmpgt32(n, v)); };
      const V xa_in = in(x0, wv), xb_in = in(x1, wv), ya_in = in(y0, hv), yb_in = in(y1, hv);
      const V ra = L::mullo32(y0, rowv), rb = L::mullo32(y1, rowv);
      const V ca = L::template slli32<2>(x0), cb = L::template slli32<2>(x1);
      const V p00 = L::gather32_or(src, L::add32(ra, ca), L::and_(ya_in, xa_in), fill);
      const V p01 = L::gather32_or(src, L::add32(ra, cb), L::and_(ya_in, xb_in), fill);
      const V p10 = L::gather32_or(src, L::add32(rb, ca), L::and_(yb_in, xa_in), fill);
      const V p11 = L::gather32_or(src, L::add32(rb, cb), L::and_(yb_in, xb_in), fill);
      L::store(out + 4 * i, blend(p00, p01, p10, p11, wxr, wyr));
    }
    sample_points4_plain(src, w, h, row, bg, px + i, py + i, n - i, smooth, out + 4 * i);
  }
};

}  // namespace
}  // namespace isl
