// The unsharp mask's row kernel over a lane type L: the bytes of
// unsharp_row_plain, L::kWords at a time, in the same double arithmetic.
#pragma once

#include <cstdint>

#include "libraries/isl/effects/sharpen_rows.h"

namespace isl {
namespace {

template <class L>
struct SharpenLanes {
  using V = typename L::V;

  // A last part block is done again over the end (out is not read).
  static void unsharp(const uint8_t* in, const uint8_t* blurred, int64_t n, double k, int32_t t, uint8_t* out) {
    if (n < L::kWords) return unsharp_row_plain(in, blurred, n, k, t, out);
    for (int64_t i = 0;; i += L::kWords) {
      if (i + L::kWords > n) {
        if (i == n) break;
        i = n - L::kWords;
      }
      const V v = L::widen32(in + i);
      const V d = L::sub32(v, L::widen32(blurred + i));
      const V r = L::clamp32(L::add_scaled_rounded(v, d, k), 0, 255);
      L::store_bytes32(out + i, L::select_gt32(L::abs32(d), t, r, v));
      if (i + L::kWords == n) break;
    }
  }
};

}  // namespace
}  // namespace isl
