// The resampler's row kernels over a lane type L: the values of
// resample_rows.h's plain versions. Included by one file per instruction
// set, under its target.
#pragma once

#include <cstdint>

#include "libraries/isl/geometry/resample_rows.h"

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

  // The halving's rows 2 and 3 are new to the cache (rows 0 and 1 were the
  // row before's 2 and 3): each step asks for theirs this many bytes ahead.
  // The processor's own prefetch falls behind on the four streams, and
  // asking for a whole row at once queues more requests than it holds.
  static constexpr int64_t kAhead = 1024;

  static void tent_down(const uint8_t* const* rows, int64_t len, uint16_t* out) {
    int64_t i = 0;
    for (; i + kN <= len; i += kN) {
      __builtin_prefetch(rows[2] + i + kAhead);
      __builtin_prefetch(rows[3] + i + kAhead);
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

  // The sums sum_of(i) of the values of pixels from .. sw - 1 into v + 8,
  // the last pixel repeated after them: the part of a row the fused kernels
  // leave to the plain ones. Returns where the sums start (pixel from).
  template <class Sum>
  static uint16_t* tail_sums(Sum sum_of, int64_t from, int64_t sw, uint16_t* v) {
    uint16_t* s = v + 8;
    const int64_t values = sw * 4;
    for (int64_t i = 4 * from; i < values; ++i) s[i - 4 * from] = sum_of(i);
    uint16_t* end = s + (values - 4 * from);
    for (int c = 0; c < 4; ++c) end[c] = end[c - 4];
    return s;
  }

  static void tent_half(const uint8_t* const* rows, int64_t sw, uint16_t* v, uint8_t* out) {
    tent_half_by(tent_down, tent_across, rows, sw, v, out);
  }

  // tent_half in one pass, the rows' sums kept in registers (lanes of 64
  // bytes with byte unpacks, u8 x s8 multiply-adds and 64-bit aligns: only
  // Avx512 has them). A block of 16 source pixels at a time: the rows
  // interleaved in pairs and multiplied by (1, 3) and (3, 1) give the sums
  // V of pixels 0 1 4 5 8 9 12 13 of the block (u, a pixel's four sums a
  // 64-bit part) and 2 3 6 7 10 11 14 15 (w). With A[i] = u[i] + u[i + 1]
  // and B[i] = w[i] + w[i + 1] (the next block's first part after the
  // last), output pixel 2m of the block is 3 A[2m] + B[2m - 1] (the last
  // part of the block before's B before the first) and pixel 2m + 1 is
  // 3 B[2m] + A[2m + 1]. The last block and the pixels after it go by
  // tent_down and tent_across's plain versions.
  static void tent_half_fused(const uint8_t* const* rows, int64_t sw, uint16_t* v, uint8_t* out) {
    const int64_t blocks = sw / 16 - 1;  // blocks with a whole block after them
    if (blocks < 1) return tent_half_by(tent_down_plain, tent_across_plain, rows, sw, v, out);
    const V w13 = L::set1_16(0x0301), w31 = L::set1_16(0x0103), round = L::set1_16(32);
    const uint8_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    auto sums = [&](int64_t at, V& u, V& w) {
      const V a = L::load(r0 + at), b = L::load(r1 + at), c = L::load(r2 + at), d = L::load(r3 + at);
      u = L::add16(L::maddubs(L::unpacklo8(a, b), w13), L::maddubs(L::unpacklo8(c, d), w31));
      w = L::add16(L::maddubs(L::unpackhi8(a, b), w13), L::maddubs(L::unpackhi8(c, d), w31));
    };
    auto sum_of = [&](int64_t i) { return uint16_t(r0[i] + 3 * (r1[i] + r2[i]) + r3[i]); };
    // The B before the first block: V(-1) + V(2), pixel -1 being pixel 0.
    alignas(64) uint16_t first[L::kBytes / 2] = {};
    for (int c = 0; c < 4; ++c) first[L::kBytes / 2 - 4 + c] = uint16_t(sum_of(c) + sum_of(8 + c));
    V b_before = L::load(first);
    V u, w, u_next, w_next;
    sums(0, u, w);
    for (int64_t b = 0; b < blocks; ++b) {
      __builtin_prefetch(r2 + (b + 1) * 64 + kAhead);
      __builtin_prefetch(r3 + (b + 1) * 64 + kAhead);
      sums((b + 1) * 64, u_next, w_next);
      const V a = L::add16(u, L::template align64<1>(u_next, u));
      const V bb = L::add16(w, L::template align64<1>(w_next, w));
      const V even = L::add16(L::add16(a, L::add16(a, a)), L::template align64<7>(bb, b_before));
      const V odd = L::add16(L::add16(bb, L::add16(bb, bb)), L::template align64<1>(a, a));
      L::store_bytes16(out + 32 * b, L::template srli16<6>(L::add16(L::interleave_even64(even, odd), round)));
      u = u_next;
      w = w_next;
      b_before = bb;
    }
    // The rest: sums from pixel 16 blocks - 1 on, then along.
    tent_across_plain(tail_sums(sum_of, 16 * blocks - 1, sw, v) + 4, sw / 2 - 8 * blocks, out + 32 * blocks);
  }

  // tent_double_plain in one pass (Avx512 only, as tent_half_fused): a block
  // of 16 source pixels at a time, the two rows interleaved and multiplied by
  // (1, 3) into the sums V, put back in pixel order (n0: pixels 0 .. 7, n1:
  // 8 .. 15), each pixel's neighbours by 64-bit aligns with the blocks
  // either side. The last block and the pixels after it go plain.
  static void tent_double_fused(const uint8_t* near, const uint8_t* far, int64_t sw, uint16_t* v,
                                uint8_t* out) {
    const int64_t blocks = sw / 16 - 1;  // blocks with a whole block after them
    if (blocks < 1) return tent_double_plain(near, far, sw, v, out);
    const V w13 = L::set1_16(0x0301), eight = L::set1_16(8);
    auto sums = [&](int64_t at, V& n0, V& n1) {
      const V a = L::load(far + at), b = L::load(near + at);
      const V u = L::maddubs(L::unpacklo8(a, b), w13), w = L::maddubs(L::unpackhi8(a, b), w13);
      n0 = L::pairs_lo64(u, w);
      n1 = L::pairs_hi64(u, w);
    };
    auto sum_of = [&](int64_t i) { return uint16_t(3 * near[i] + far[i]); };
    auto emit = [&](V prev, V mid, V next, uint8_t* o) {
      const V t = L::add16(L::add16(mid, L::add16(mid, mid)), eight);
      const V even = L::template srli16<4>(L::add16(prev, t)), odd = L::template srli16<4>(L::add16(next, t));
      L::store_bytes16(o, L::interleave_lo64(even, odd));
      L::store_bytes16(o + L::kBytes / 2, L::interleave_hi64(even, odd));
    };
    // The pixel before the first: pixel 0.
    alignas(64) uint16_t first[L::kBytes / 2] = {};
    for (int c = 0; c < 4; ++c) first[L::kBytes / 2 - 4 + c] = sum_of(c);
    V before = L::load(first);
    V n0, n1, m0, m1;
    sums(0, n0, n1);
    for (int64_t b = 0; b < blocks; ++b) {
      sums((b + 1) * 64, m0, m1);
      emit(L::template align64<7>(n0, before), n0, L::template align64<1>(n1, n0), out + 128 * b);
      emit(L::template align64<7>(n1, n0), n1, L::template align64<1>(m0, n1), out + 128 * b + 64);
      before = n1;
      n0 = m0;
      n1 = m1;
    }
    // The rest: sums from pixel 16 blocks - 1 on, then along.
    tent_double_across_plain(tail_sums(sum_of, 16 * blocks - 1, sw, v) + 4, sw - 16 * blocks,
                             out + 128 * blocks);
  }
};

}  // namespace
}  // namespace isl
