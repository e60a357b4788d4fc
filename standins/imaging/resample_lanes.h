// The resampler's row kernels over a lane type L: the values of
// resample_rows.h's plain versions. Included by one file per instruction
// set, under its target.
#pragma once

#include <cstdint>

#include "standins/imaging/resample_rows.h"

namespace isl {
namespace {

template <class L>
struct ResampleLanes {
  using V = typename L::V;
  static constexpr int64_t kWords = L::kBytes / 4;
  static constexpr int64_t kN = L::kBytes / 2;

  // kBytes / 8 output pixels at a time: their pieces of two source pixels
  // gathered, widened, each piece's channels put in pairs (r0 r1 g0 g1 ...)
  // and multiplied with the pair of weights in one multiply-add.
  static void across(const uint8_t* row, const int64_t* at, const int32_t* w, int32_t pairs, int64_t dw,
                     int32_t* out) {
    constexpr int64_t kPx = L::kBytes / 8;
    alignas(16) static constexpr uint8_t kPairs[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
    const V pick = L::load_repeated16(kPairs);
    const V half = L::set1_32(1 << 6);
    int64_t x = 0;
    for (; x + kPx <= dw; x += kPx) {
      V lo = half, hi = half;
      for (int32_t k = 0; k < pairs; ++k) {
        const V g = L::gather64(row, at + k * dw + x);
        lo = L::dot16(lo, L::shuffle8(L::widen_low(g), pick), L::per_part32(w + k * dw + x, 0));
        hi = L::dot16(hi, L::shuffle8(L::widen_high(g), pick), L::per_part32(w + k * dw + x, 1));
      }
      L::store(out + 4 * x, L::template srai32<7>(lo));
      L::store(out + 4 * x + 2 * kPx, L::template srai32<7>(hi));
    }
    // The rest one pixel at a time, with the tables of the whole row.
    for (; x < dw; ++x) {
      int32_t acc[4] = {0, 0, 0, 0};
      for (int32_t k = 0; k < pairs; ++k) {
        const uint8_t* p = row + at[k * dw + x];
        const int32_t w0 = int16_t(uint32_t(w[k * dw + x]) & 0xFFFF), w1 = int16_t(uint32_t(w[k * dw + x]) >> 16);
        for (int c = 0; c < 4; ++c) acc[c] += w0 * p[c] + w1 * p[4 + c];
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = (acc[c] + (1 << 6)) >> 7;
    }
  }

  static V down_block(const int32_t* const* rows, const int32_t* w, int32_t n, int64_t i) {
    V acc = L::set1_32(1 << 20);
    for (int32_t k = 0; k < n; ++k) acc = L::add32(acc, L::mullo32(L::set1_32(w[k]), L::load(rows[k] + i)));
    return L::clamp32(L::template srai32<21>(acc), 0, 255);
  }

  // Long rows go past the caches in whole aligned registers of bytes (a large
  // image is not read again soon); the rest and short rows as below.
  static constexpr int64_t kStreamFrom = 1 << 14;

  // A last part block is done again over the end (out is not read).
  static void down(const int32_t* const* rows, const int32_t* w, int32_t n, int64_t len, uint8_t* out) {
    if (len >= kStreamFrom) {
      int64_t i = 0;
      const int64_t lead = int64_t((L::kBytes - (reinterpret_cast<uintptr_t>(out) % L::kBytes)) % L::kBytes);
      if (lead) down_rest(rows, w, n, lead, out);
      i = lead;
      for (; i + L::kBytes <= len; i += L::kBytes)
        L::stream_bytes32x4(out + i, down_block(rows, w, n, i), down_block(rows, w, n, i + kWords),
                            down_block(rows, w, n, i + 2 * kWords), down_block(rows, w, n, i + 3 * kWords));
      L::fence();
      if (i < len) {
        const int32_t* rest[64];
        for (int32_t k = 0; k < n; ++k) rest[k] = rows[k] + i;
        down_rest(rest, w, n, len - i, out + i);
      }
      return;
    }
    down_rest(rows, w, n, len, out);
  }

  static void down_rest(const int32_t* const* rows, const int32_t* w, int32_t n, int64_t len, uint8_t* out) {
    if (len < kWords) return resample_down_plain(rows, w, n, len, out);
    const V half = L::set1_32(1 << 20);
    for (int64_t i = 0;; i += kWords) {
      if (i + kWords > len) {
        if (i == len) break;
        i = len - kWords;
      }
      V acc = half;
      for (int32_t k = 0; k < n; ++k) acc = L::add32(acc, L::mullo32(L::set1_32(w[k]), L::load(rows[k] + i)));
      L::store_bytes32(out + i, L::clamp32(L::template srai32<21>(acc), 0, 255));
      if (i + kWords == len) break;
    }
  }

  static void tent_down(const uint8_t* const* rows, int64_t len, uint16_t* out) {
    int64_t i = 0;
    for (; i + kN <= len; i += kN) {
      const V mid = L::add16(L::widen(rows[1] + i), L::widen(rows[2] + i));
      const V ends = L::add16(L::widen(rows[0] + i), L::widen(rows[3] + i));
      L::store(out + i, L::add16(ends, L::add16(mid, L::add16(mid, mid))));
    }
    const uint8_t* rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
    tent_down_plain(rest, len - i, out + i);
  }

  // With S(j) = V(j) + V(j + 1), out[x] = (S(2x - 1) + 2 S(2x) + S(2x + 1) +
  // 32) >> 6: the sums S of a block taken apart into those of even and odd j.
  static void tent_across(const uint16_t* v, int64_t dw, uint8_t* out) {
    constexpr int64_t kP = L::kBytes / 8;  // output pixels a step
    const V round = L::set1_16(32);
    auto sums = [&](const uint16_t* p) { return L::add16(L::load(p), L::load(p + 4)); };
    int64_t x = 0;
    for (; x + kP <= dw; x += kP) {
      const uint16_t* p = v + 8 * x;
      const V a = sums(p), b = sums(p + 4 * kP);
      const V before = L::odd64(sums(p - 8), sums(p - 8 + 4 * kP));
      const V even = L::even64(a, b);
      const V t = L::add16(L::add16(before, L::odd64(a, b)), L::add16(L::add16(even, even), round));
      L::store_bytes16(out + 4 * x, L::template srli16<6>(t));
    }
    tent_across_plain(v + 8 * x, dw - x, out + 4 * x);
  }
};

}  // namespace
}  // namespace isl
