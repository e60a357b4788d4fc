// The mirror and turn kernels over a lane type L: the bytes of
// geometry_rows.h's plain versions. Included by one file per instruction
// set, under its target.
#pragma once

#include <cstdint>
#include <cstring>

#include "libraries/isl/geometry/geometry_rows.h"

namespace isl {
namespace {

template <class L>
struct GeometryLanes {
  using V = typename L::V;

  template <int64_t B>
  static V reversed(V v) {
    return B == 4 ? L::reverse32(v) : B == 8 ? L::reverse64(v) : L::reverse8(v);
  }

  // Registers from both ends swap places reversed, until they would meet;
  // the middle goes plain.
  template <int64_t B>
  static void flip_lanes(uint8_t* row, int64_t w) {
    constexpr int64_t kPx = L::kBytes / B;
    int64_t a = 0, b = w;  // pixels [a, b) still to flip
    for (; b - a >= 2 * kPx; a += kPx, b -= kPx) {
      uint8_t* pa = row + a * B;
      uint8_t* pb = row + (b - kPx) * B;
      const V va = L::load(pa), vb = L::load(pb);
      L::store(pa, reversed<B>(vb));
      L::store(pb, reversed<B>(va));
    }
    flip_row_plain(row + a * B, b - a, B);
  }

  static void flip_row(uint8_t* row, int64_t w, int64_t bpp) {
    switch (bpp) {
      case 1: return flip_lanes<1>(row, w);
      case 4: return flip_lanes<4>(row, w);
      case 8: return flip_lanes<8>(row, w);
      default: return flip_row_plain(row, w, bpp);
    }
  }
};

}  // namespace
}  // namespace isl
