// The pixel conversions' row kernels over a lane type L of the imaging layer
// (libraries/isl/lanes_avx2.h, lanes_avx512.h): the bytes of the plain
// versions of pixel_rows.h. Included by one file per instruction set, under
// its target.
#pragma once

#include <cstdint>

#include "morlith/core/pixels/pixel_rows.h"

namespace mrl {
namespace {

template <class L>
struct PixelLanes {
  using V = typename L::V;
  static constexpr int64_t kN = L::kBytes / 2;    // 16-bit values a register
  static constexpr int64_t kPx = L::kBytes / 8;   // RGBA64 pixels a register
  static constexpr char Z = char(0x80);           // a zero byte of shuffle8

  static void narrow(const uint16_t* s, int64_t n, uint8_t* d) {
    int64_t i = 0;
    for (; i + 2 * kN <= n; i += 2 * kN)
      L::store(d + i, L::bytes_of(L::template srli16<8>(L::load(s + i)), L::template srli16<8>(L::load(s + i + kN))));
    narrow_plain(s + i, n - i, d + i);
  }

  // Two pixels a 128-bit part: the high bytes of their colours go to the
  // part's first six bytes, and the parts are stored six bytes apart (each
  // store's two bytes beyond are written over by the next one; the last
  // block keeps them inside the row).
  static void narrow_rgb(const uint16_t* s, int64_t n, uint8_t* d) {
    alignas(16) static constexpr char kPick[16] = {1, 3, 5, 9, 11, 13, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z};
    const V pick = L::load_repeated16(reinterpret_cast<const uint8_t*>(kPick));
    int64_t i = 0;
    for (; i + kPx < n; i += kPx) L::store_low8_each(d + i * 3, 6, L::shuffle8(L::load(s + i * 4), pick));
    narrow_rgb_plain(s + i * 4, n - i, d + i * 3);
  }

  // Parts 0 and 1 take pixels 0-1 and 2-3 of 12 source bytes (16 read),
  // parts 2 and 3 the next 12: each colour byte goes to the high byte of its
  // 16-bit place; the alpha places keep d's values.
  static void widen_rgb(const uint8_t* s, int64_t n, uint16_t* d) {
    alignas(64) static constexpr char kPlace[64] = {
        Z, 0, Z, 1, Z, 2,  Z, Z, Z, 3, Z, 4,  Z, 5,  Z, Z, Z, 6, Z, 7, Z, 8,  Z, Z, Z, 9, Z, 10, Z, 11, Z, Z,
        Z, 0, Z, 1, Z, 2,  Z, Z, Z, 3, Z, 4,  Z, 5,  Z, Z, Z, 6, Z, 7, Z, 8,  Z, Z, Z, 9, Z, 10, Z, 11, Z, Z};
    const V place = L::load(kPlace);
    const V alpha = L::set1_64(0xFFFF000000000000u);
    // A block reads 16 bytes from its last 12 (4 more than it uses).
    int64_t i = 0;
    for (; (i + kPx) * 3 + 4 <= n * 3; i += kPx) {
      const V colour = L::shuffle8(L::load_pairs16(s + i * 3, 12), place);
      uint16_t* to = d + i * 4;
      L::store(to, L::or_(colour, L::and_(L::load(to), alpha)));
    }
    widen_rgb_plain(s + i * 3, n - i, d + i * 4);
  }

  // (c + 1) a / 255 in 16-bit lanes: x / 255 = (x + 1 + (x >> 8)) >> 8
  // below 2^16. Pixels of alpha 0 or 255, and every alpha, keep their values.
  static V premultiply16(V p) {
    const V one = L::set1_16(1);
    const V a = L::spread_fourth16(p);
    const V x = L::mullo16(L::add16(p, one), a);
    const V q = L::template srli16<8>(L::add16(L::add16(x, one), L::template srli16<8>(x)));
    const V keep = L::or_(L::set1_64(0xFFFF000000000000u),
                          L::or_(L::cmpeq16(a, L::zero()), L::cmpeq16(a, L::set1_16(255))));
    return L::or_(L::and_(keep, p), L::andnot(keep, q));
  }

  static void premultiply(uint8_t* px, int64_t n) {
    int64_t i = 0;
    for (; i + kPx * 2 <= n; i += kPx * 2) {
      uint8_t* p = px + i * 4;
      L::store(p, L::bytes_of(premultiply16(L::widen(p)), premultiply16(L::widen(p + kN))));
    }
    premultiply_plain(px + i * 4, n - i);
  }

  // One pixel a 32-bit lane: min(trunc(c x (1 / (a x (1 / 255)))), 255) in
  // single precision, as the plain version; alpha 254 becomes 255; pixels of
  // alpha 0 or 255 keep their values.
  static void unpremultiply(uint8_t* px, int64_t n) {
    constexpr int64_t kWords = L::kBytes / 4;
    const V byte = L::set1_32(255);
    int64_t i = 0;
    for (; i + kWords <= n; i += kWords) {
      uint8_t* p = px + i * 4;
      const V v = L::load(p);
      const V a = L::template srli32<24>(v);
      const auto f = L::div_f(L::set1_f(1.0f), L::mul_f(L::to_float(a), L::set1_f(kInv255)));
      const V r = L::min32(L::trunc_f(L::mul_f(L::to_float(L::template byte32<0>(v)), f)), byte);
      const V g = L::min32(L::trunc_f(L::mul_f(L::to_float(L::template byte32<1>(v)), f)), byte);
      const V b = L::min32(L::trunc_f(L::mul_f(L::to_float(L::template byte32<2>(v)), f)), byte);
      const V na = L::select(L::cmpeq32(a, L::set1_32(254)), byte, a);
      const V out = L::or_(L::or_(r, L::template slli32<8>(g)), L::or_(L::template slli32<16>(b), L::template slli32<24>(na)));
      const V keep = L::or_(L::cmpeq32(a, L::zero()), L::cmpeq32(a, byte));
      L::store(p, L::select(keep, v, out));
    }
    unpremultiply_plain(px + i * 4, n - i);
  }
};

}  // namespace
}  // namespace mrl
