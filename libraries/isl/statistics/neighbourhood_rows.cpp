/*
 * Byte-wise row kernels for the neighbourhood filters, each a single pass over n output bytes that
 * keeps no state between calls. Vertical minimum and maximum fold several rows through one shared
 * template, and the pair kernels compare a row with itself at an offset. The averaging kernel
 * rounds halves up. The medians first gather each output byte's window into a small local array.
 * The 3 x 3 and general medians then select from it with nth_element, while the 5 x 5 median runs
 * the kMedian25 network.
 */
#include "libraries/isl/statistics/neighbourhood_rows.h"

#include <algorithm>

namespace isl {
namespace {

// Starts from rows[0][i] and folds in rows[1..count-1] with pick, so count must be at least 1.
template <class Pick>
void down(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out, Pick pick) {
  for (int64_t i = 0; i < n; ++i) {
    uint8_t v = rows[0][i];
    for (int32_t j = 1; j < count; ++j) v = pick(v, rows[j][i]);
    out[i] = v;
  }
}

// A kind-0 network step: afterwards a holds the smaller value and b the larger.
inline void sort2(uint8_t& a, uint8_t& b) {
  const uint8_t lo = std::min(a, b), hi = std::max(a, b);
  a = lo;
  b = hi;
}

}  // namespace

void min_down_plain(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out) {
  down(rows, count, n, out, [](uint8_t a, uint8_t b) { return std::min(a, b); });
}
void max_down_plain(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out) {
  down(rows, count, n, out, [](uint8_t a, uint8_t b) { return std::max(a, b); });
}
void min_pairs_plain(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out) {
  // Each out[i] is written only after both its reads, and with offset >= 0 later steps read only
  // bytes at or after their own index, so out == in works.
  for (int64_t i = 0; i < n; ++i) out[i] = std::min(in[i], in[i + offset]);
}
void max_pairs_plain(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out) {
  for (int64_t i = 0; i < n; ++i) out[i] = std::max(in[i], in[i + offset]);
}
void average_up_plain(const uint8_t* a, const uint8_t* b, int64_t n, uint8_t* out) {
  // The sum, at most 510, is formed in int; adding 1 before the shift rounds halves up, so 3 and 4
  // give 4.
  for (int64_t i = 0; i < n; ++i) out[i] = uint8_t((a[i] + b[i] + 1) >> 1);
}

void median3_plain(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out) {
  for (int64_t i = 0; i < n; ++i) {
    // Row j fills places j*3 .. j*3+2 from left to right, and nth_element leaves the fifth
    // smallest of the nine at v[4].
    uint8_t v[9];
    for (int j = 0; j < 3; ++j)
      for (int d = -1; d <= 1; ++d) v[j * 3 + d + 1] = rows[j][i + d * step];
    std::nth_element(v, v + 4, v + 9);
    out[i] = v[4];
  }
}

void median5_plain(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out) {
  for (int64_t i = 0; i < n; ++i) {
    uint8_t v[25];
    for (int j = 0; j < 5; ++j)
      for (int d = -2; d <= 2; ++d) v[j * 5 + d + 2] = rows[j][i + d * step];
    // Kinds 1 and 2 keep only one side of a pair, so the network leaves v only partly ordered and
    // only v[12] is the median.
    for (const NetStep& s : kMedian25) {
      if (s.kind == 0) sort2(v[s.a], v[s.b]);
      else if (s.kind == 1) v[s.a] = std::min(v[s.a], v[s.b]);
      else v[s.b] = std::max(v[s.a], v[s.b]);
    }
    out[i] = v[12];
  }
}

void median_count_plain(const uint8_t* const* rows, int32_t nrows, int32_t side, int64_t n, int64_t step,
                        uint8_t* out) {
  // Same split as Window: side 4 gives before 2 and after 1, offsets -2..1.
  const int64_t before = side / 2, after = (side - 1) / 2;
  // The lower middle rank: count 12 gives rank 5 (the sixth smallest), count 9 gives 4.
  const int32_t count = nrows * side, rank = (count - 1) / 2;
  // Sized for the largest allowed window, so it relies on nrows <= side <= kMaxCountSide.
  uint8_t v[kMaxCountSide * kMaxCountSide];
  for (int64_t i = 0; i < n; ++i) {
    int32_t k = 0;
    for (int32_t j = 0; j < nrows; ++j)
      for (int64_t d = -before; d <= after; ++d) v[k++] = rows[j][i + d * step];
    std::nth_element(v, v + rank, v + count);
    out[i] = v[rank];
  }
}

}  // namespace isl
