// The neighbourhood row kernels over a lane type L (lanes_avx2.h,
// lanes_avx512.h): the bytes of neighbourhood_rows.h's plain versions, L
// bytes at a time. Included by one file per instruction set, under its
// target.
#pragma once

#include <cstdint>
#include <utility>

#include "libraries/isl/statistics/neighbourhood_rows.h"

namespace isl {
namespace {

template <class L, bool Max>
struct ExtremeLanes {
  using V = typename L::V;
  static V pick(V a, V b) { return Max ? L::max8(a, b) : L::min8(a, b); }

  // A last part block is done again over the end (out is not read).
  static void down(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out) {
    if (n < L::kBytes) return (Max ? max_down_plain : min_down_plain)(rows, count, n, out);
    for (int64_t i = 0;; i += L::kBytes) {
      if (i + L::kBytes > n) {
        if (i == n) break;
        i = n - L::kBytes;
      }
      V v = L::load(rows[0] + i);
      for (int32_t j = 1; j < count; ++j) v = pick(v, L::load(rows[j] + i));
      L::store(out + i, v);
      if (i + L::kBytes == n) break;
    }
  }

  // Forward, both loads before the store: out may be in.
  static void pairs(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out) {
    int64_t i = 0;
    for (; i + L::kBytes <= n; i += L::kBytes) L::store(out + i, pick(L::load(in + i), L::load(in + i + offset)));
    (Max ? max_pairs_plain : min_pairs_plain)(in + i, offset, n - i, out + i);
  }
};

template <class L>
struct MedianLanes {
  using V = typename L::V;

  static void average_up(const uint8_t* a, const uint8_t* b, int64_t n, uint8_t* out) {
    int64_t i = 0;
    for (; i + L::kBytes <= n; i += L::kBytes) L::store(out + i, L::avg8(L::load(a + i), L::load(b + i)));
    average_up_plain(a + i, b + i, n - i, out + i);
  }

  static V med3(V a, V b, V c) { return L::max8(L::min8(a, b), L::min8(L::max8(a, b), c)); }

  // Each row's three values sorted; the median of nine is the median of the
  // largest low, the middle middle and the smallest high.
  // Blocks of L::kBytes; a last part block is done again over the end (out
  // is not read), or plain when n is shorter than a block.
  static void median3(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out) {
    if (n < L::kBytes) return median3_plain(rows, n, step, out);
    for (int64_t i = 0;; i += L::kBytes) {
      if (i + L::kBytes > n) {
        if (i == n) break;
        i = n - L::kBytes;
      }
      V lo, hi, mid[3];
      for (int j = 0; j < 3; ++j) {
        const V a = L::load(rows[j] + i - step), b = L::load(rows[j] + i), c = L::load(rows[j] + i + step);
        const V t1 = L::min8(a, b), t2 = L::max8(a, b);
        const V l = L::min8(t1, c), h = L::max8(t2, c);
        mid[j] = L::max8(t1, L::min8(t2, c));
        lo = j == 0 ? l : L::max8(lo, l);
        hi = j == 0 ? h : L::min8(hi, h);
      }
      L::store(out + i, med3(lo, med3(mid[0], mid[1], mid[2]), hi));
      if (i + L::kBytes == n) break;
    }
  }

  template <size_t I>
  static void net_step(V* v) {
    constexpr NetStep s = kMedian25[I];
    if constexpr (s.kind == 0) {
      const V lo = L::min8(v[s.a], v[s.b]);
      v[s.b] = L::max8(v[s.a], v[s.b]);
      v[s.a] = lo;
    } else if constexpr (s.kind == 1) {
      v[s.a] = L::min8(v[s.a], v[s.b]);
    } else {
      v[s.b] = L::max8(v[s.a], v[s.b]);
    }
  }
  template <size_t... I>
  static void network(V* v, std::index_sequence<I...>) {
    (net_step<I>(v), ...);
  }

  static void median5(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out) {
    if (n < L::kBytes) return median5_plain(rows, n, step, out);
    for (int64_t i = 0;; i += L::kBytes) {
      if (i + L::kBytes > n) {
        if (i == n) break;
        i = n - L::kBytes;
      }
      V v[25];
      for (int j = 0; j < 5; ++j)
        for (int d = -2; d <= 2; ++d) v[j * 5 + d + 2] = L::load(rows[j] + i + d * step);
      network(v, std::make_index_sequence<kMedian25Steps>{});
      L::store(out + i, v[12]);
      if (i + L::kBytes == n) break;
    }
  }

  // The median by its bits, highest first: a bit stays set while no more
  // than the median's rank of the values lie below the value so far.
  static void median_count(const uint8_t* const* rows, int32_t nrows, int32_t side, int64_t n, int64_t step,
                           uint8_t* out) {
    const int64_t before = side / 2, after = (side - 1) / 2;
    const int32_t count = nrows * side, rank = (count - 1) / 2;
    const V at_least = L::set1_8(uint8_t(count - rank));
    if (n < L::kBytes) return median_count_plain(rows, nrows, side, n, step, out);
    for (int64_t i = 0;; i += L::kBytes) {
      if (i + L::kBytes > n) {
        if (i == n) break;
        i = n - L::kBytes;
      }
      V t = L::zero();
      for (int bit = 128; bit >= 1; bit >>= 1) {
        const V c = L::or8(t, L::set1_8(uint8_t(bit)));
        // Four counts side by side keep the additions from waiting on each other.
        V a0 = L::zero(), a1 = L::zero(), a2 = L::zero(), a3 = L::zero();
        for (int32_t j = 0; j < nrows; ++j) {
          const uint8_t* p = rows[j] + i;
          int64_t d = -before;
          for (; d + 3 <= after; d += 4) {
            a0 = L::count_ge(a0, L::load(p + d * step), c);
            a1 = L::count_ge(a1, L::load(p + (d + 1) * step), c);
            a2 = L::count_ge(a2, L::load(p + (d + 2) * step), c);
            a3 = L::count_ge(a3, L::load(p + (d + 3) * step), c);
          }
          for (; d <= after; ++d) a0 = L::count_ge(a0, L::load(p + d * step), c);
        }
        const V total = L::add8(L::add8(a0, a1), L::add8(a2, a3));
        t = L::pick_ge(t, c, total, at_least);
      }
      L::store(out + i, t);
      if (i + L::kBytes == n) break;
    }
  }
};

}  // namespace
}  // namespace isl
