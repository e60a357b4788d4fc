// The Normal merge of RGBA64 rows over a lane type L of the imaging layer
// (libraries/isl/lanes_avx2.h, lanes_avx512.h), one pixel a 64-bit lane:
// the cases and the double-precision arithmetic of the plain Normal kernel
// (blend_modes.cpp: a transparent source leaves the pixel, a transparent
// destination takes the source, an opaque source is copied, the rest
// s ks + d kd with one division), operation for operation, so the bytes are
// the same. Rows with a layer mask take the plain kernel. Included by one
// file per instruction set, under its target.
#pragma once

#include <cstdint>

#include "morlith/core/compositing/blend_modes.h"

namespace mrl {

// The plain Normal row kernel (the reference, and the rows the lanes leave).
void merge_normal_row_plain(const CompositeParams& p, const uint16_t* src, const uint16_t* mask, uint16_t* dst,
                            int32_t n);

namespace {

template <class L>
struct NormalLanes {
  using V = typename L::V;
  using D = typename L::D;
  static constexpr int64_t kP = L::kPixels64;
  static constexpr int64_t kAhead = 256;  // pixels: 2 KB of a row

  template <int C>
  static V channel(V px) {
    return L::and_(L::template srli64<16 * C>(px), L::set1_64(0xFFFF));
  }
  template <int C>
  static D channel_d(V px) {
    return L::int64_to_d(channel<C>(px));
  }
  // trunc(min(max(v, 0), 65280)) at channel C's place.
  template <int C>
  static V colour_65280(D v) {
    return L::template slli64<16 * C>(L::d_to_int64(L::min_d(L::max_d(v, L::set1_d(0.0)), L::set1_d(65280.0))));
  }

  static void row(const CompositeParams& p, const uint16_t* src, const uint16_t* mask, uint16_t* dst, int32_t n) {
    if (mask) return merge_normal_row_plain(p, src, mask, dst, n);
    const V zero = L::zero(), alpha = L::set1_64(0xFFFF000000000000u), colour = L::set1_64(0x0000FFFFFFFFFFFFu);
    const V strength = L::set1_64(uint64_t(p.strength + 1)), opacity = L::set1_64(uint64_t(p.opacity + 1));
    const V opaque = L::set1_64(0xFF00 - 1);
    const D inv65535 = L::set1_d(1.0 / 65535.0), one = L::set1_d(1.0), d0 = L::set1_d(0.0), d65535 = L::set1_d(65535.0);
    int64_t i = 0;
    for (; i + kP <= n; i += kP) {
      // The destination is read only where the source is partly clear, in
      // runs too scattered for the processor's prefetch: the block kAhead
      // pixels on is asked for now when its source is not all clear.
      if (i + kAhead + kP <= n && !L::all_zero(channel<3>(L::load(src + 4 * (i + kAhead)))))
        __builtin_prefetch(dst + 4 * (i + kAhead), 1);
      const V s = L::load(src + 4 * i);
      const V sa = channel<3>(s);
      const V transparent = L::cmpeq64(sa, zero);
      if (L::all_zero(L::andnot(transparent, L::set1_64(~uint64_t{0})))) continue;  // every source pixel clear
      V a = sa;
      if (p.apply_strength) a = L::template srli64<8>(L::mul32x32(strength, a));
      if (p.opacity < 255) a = L::template srli64<8>(L::mul32x32(opacity, a));
      // The source's colour with alpha a, or, where a is 0 on a clear
      // destination, nothing at all; the alpha stays when locked.
      const V with_a = L::or_(L::and_(s, colour), L::template slli64<48>(a));
      const V covers = L::cmpgt64(a, opaque);
      if (!p.alpha_lock && L::all_zero(L::andnot(covers, L::set1_64(~uint64_t{0})))) {
        L::store(dst + 4 * i, with_a);  // every source pixel covers: the destination is not read
        continue;
      }
      const V d = L::load(dst + 4 * i);
      const V da = channel<3>(d);
      const V a_zero = L::cmpeq64(a, zero), da_zero = L::cmpeq64(da, zero);
      V put = L::select(a_zero, zero, with_a);
      // The blend where both alphas are partial.
      const D Sa = L::mul_d(L::int64_to_d(a), inv65535), Da = L::mul_d(L::int64_to_d(da), inv65535);
      const D dw = L::mul_d(Da, L::sub_d(one, Sa));
      const D A = L::min_d(L::max_d(L::add_d(Sa, dw), d0), one);
      const D inv = L::div_d(one, A);
      const D ks = L::mul_d(Sa, inv), kd = L::mul_d(dw, inv);
      const V blend = L::or_(
          L::or_(colour_65280<0>(L::add_d(L::mul_d(channel_d<0>(s), ks), L::mul_d(channel_d<0>(d), kd))),
                 colour_65280<1>(L::add_d(L::mul_d(channel_d<1>(s), ks), L::mul_d(channel_d<1>(d), kd)))),
          L::or_(colour_65280<2>(L::add_d(L::mul_d(channel_d<2>(s), ks), L::mul_d(channel_d<2>(d), kd))),
                 L::template slli64<48>(L::d_to_int64(L::mul_d(A, d65535)))));
      // Destination clear: put; else a of 0: d; an opaque source: with_a; else the blend.
      V out = L::select(covers, with_a, blend);
      out = L::select(a_zero, d, out);
      out = L::select(da_zero, put, out);
      out = L::select(transparent, d, out);
      if (p.alpha_lock) out = L::or_(L::and_(out, colour), L::and_(d, alpha));
      L::store(dst + 4 * i, out);
    }
    merge_normal_row_plain(p, src + 4 * i, nullptr, dst + 4 * i, int32_t(n - i));
  }
};

}  // namespace
}  // namespace mrl
