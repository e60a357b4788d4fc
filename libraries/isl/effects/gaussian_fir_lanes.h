// The sampled Gaussian's row kernels over a lane type L (lanes_avx2.h,
// lanes_avx512.h): the arithmetic of fir_across_plain and fir_down_plain, L
// values at a time. Included by one file per instruction set, under its
// target.
#pragma once

#include <cstdint>

#include "libraries/isl/effects/gaussian_fir.h"

namespace isl {
namespace {

template <class L>
struct FirLanes {
  using V = typename L::V;
  static constexpr int64_t kN = L::kBytes / 2;  // 16-bit values a register

  // Taps 0 and 1, then 2 and 3 and so on: the folded sums of a pair
  // interleaved, multiplied with their two weights and added in 32 bits
  // (values of the register's low and high quarter-halves).
  template <class Fold>
  static V sums(const FirTaps& t, V centre, Fold fold, int32_t half, V& hi) {
    const int32_t r = t.radius;
    V lo = L::set1_32(half);
    hi = lo;
    V b = fold(1);
    V w = L::set1_32(t.pair[0]);
    lo = L::dot16(lo, L::unpacklo16(centre, b), w);
    hi = L::dot16(hi, L::unpackhi16(centre, b), w);
    int32_t k = 2;
    for (; k + 1 <= r; k += 2) {
      const V a = fold(k);
      b = fold(k + 1);
      w = L::set1_32(t.pair[k / 2]);
      lo = L::dot16(lo, L::unpacklo16(a, b), w);
      hi = L::dot16(hi, L::unpackhi16(a, b), w);
    }
    if (k == r) {  // the last tap alone (its pair's second weight is 0)
      const V a = fold(k);
      w = L::set1_32(t.pair[k / 2]);
      lo = L::dot16(lo, L::unpacklo16(a, L::zero()), w);
      hi = L::dot16(hi, L::unpackhi16(a, L::zero()), w);
    }
    return lo;
  }

  // Blocks of kN values; a last part block is done again over the end (out
  // is not read), or plain when n is shorter than a block.
  static void across(const int16_t* c, int64_t n, int64_t step, const FirTaps& t, int16_t* out) {
    if (n < kN) return fir_across_plain(c, n, step, t, out);
    for (int64_t i = 0;; i += kN) {
      if (i + kN > n) {
        if (i == n) break;
        i = n - kN;
      }
      const int16_t* p = c + i;
      auto fold = [&](int32_t k) { return L::add16(L::load(p - k * step), L::load(p + k * step)); };
      V hi;
      const V lo = sums(t, L::load(p), fold, 1 << (kFirAcrossShift - 1), hi);
      L::store(out + i, L::packs32(L::template srai32<kFirAcrossShift>(lo), L::template srai32<kFirAcrossShift>(hi)));
      if (i + kN == n) break;
    }
  }

  static void down(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out) {
    const int32_t r = t.radius;
    if (n < 2 * kN) return fir_down_plain(rows, n, t, out);
    for (int64_t i = 0;; i += 2 * kN) {
      if (i + 2 * kN > n) {
        if (i == n) break;
        i = n - 2 * kN;
      }
      V half[2];
      for (int h = 0; h < 2; ++h) {
        const int64_t at = i + kN * h;
        auto fold = [&](int32_t k) { return L::add16(L::load(rows[r - k] + at), L::load(rows[r + k] + at)); };
        V hi;
        const V lo = sums(t, L::load(rows[r] + at), fold, 1 << (kFirDownShift - 1), hi);
        half[h] = L::packs32(L::template srai32<kFirDownShift>(lo), L::template srai32<kFirDownShift>(hi));
      }
      L::store(out + i, L::bytes_of(half[0], half[1]));
      if (i + 2 * kN == n) break;
    }
  }

  static void widen(const uint8_t* in, int64_t n, int16_t* out) {
    int64_t i = 0;
    for (; i + kN <= n; i += kN) L::store(out + i, L::widen(in + i));
    for (; i < n; ++i) out[i] = in[i];
  }
};

}  // namespace
}  // namespace isl
