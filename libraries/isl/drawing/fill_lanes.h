// The fills' row kernels over a lane type L: the bits and bytes of
// fill_rows.h's plain versions. Included by one file per instruction set,
// under its target.
#pragma once

#include <cstdint>

#include "libraries/isl/drawing/fill_rows.h"

namespace isl {
namespace {

// Vector forms of the three colour row kernels over lane type L, for four-byte pixels compared on
// their low three bytes. Each handles whole registers, or whole 64-pixel words in match_bits, and
// hands the rest of the row to the plain version, so their results must equal the plain ones.
template <class L>
struct FillLanes {
  using V = typename L::V;
  // A 16-byte lane type gives 4 pixels a register and a 32-byte one 8; match_bits needs kW to
  // divide 64.
  static constexpr int64_t kW = L::kBytes / 4;  // pixels a register

  static void match_bits(const uint8_t* px, int64_t n, uint32_t ref, uint64_t* bits) {
    const V colour = L::set1_32(0x00FFFFFF), want = L::set1_32(int32_t(ref & 0x00FFFFFFu));
    int64_t i = 0;
    for (; i + 64 <= n; i += 64) {
      uint64_t word = 0;
      for (int64_t j = 0; j < 64; j += kW)
        word |= uint64_t(L::eq32_bits(L::and_(L::load(px + 4 * (i + j)), colour), want)) << j;
      bits[i / 64] = word;
    }
    // i is a multiple of 64 here, so bits + i / 64 is the first unwritten word; the plain version
    // zeroes its words itself.
    if (i < n) match_colour_bits_plain(px + 4 * i, n - i, ref, bits + i / 64);
  }

  static void paint(uint8_t* px, int64_t n, uint32_t rgb) {
    const V alpha = L::set1_32(int32_t(0xFF000000u)), colour = L::set1_32(int32_t(rgb & 0x00FFFFFFu));
    int64_t i = 0;
    // The alpha mask keeps each pixel's top byte and the colour fills the low three.
    for (; i + kW <= n; i += kW) L::store(px + 4 * i, L::or_(L::and_(L::load(px + 4 * i), alpha), colour));
    paint_colour_plain(px + 4 * i, n - i, rgb);
  }

  static void replace(uint8_t* px, int64_t n, uint32_t ref, uint32_t put, bool with_alpha) {
    const V colour = L::set1_32(0x00FFFFFF), want = L::set1_32(int32_t(ref & 0x00FFFFFFu));
    // With alpha, keep is 0, so a hit pixel becomes all 32 bits of put.
    const V keep = L::set1_32(with_alpha ? 0 : int32_t(0xFF000000u));
    const V value = L::set1_32(int32_t(with_alpha ? put : put & 0x00FFFFFFu));
    int64_t i = 0;
    for (; i + kW <= n; i += kW) {
      const V v = L::load(px + 4 * i);
      const V hit = L::cmpeq32(L::and_(v, colour), want);
      // Lanes that missed are stored back unchanged.
      L::store(px + 4 * i, L::select(hit, L::or_(L::and_(v, keep), value), v));
    }
    replace_colour_plain(px + 4 * i, n - i, ref, put, with_alpha);
  }
};

}  // namespace
}  // namespace isl
