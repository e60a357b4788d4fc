// Separable resampler. Each axis gets a table of integer weights per output
// pixel (summing to exactly 1 << 14), built from the method's kernel widened
// by the scale when shrinking; taps beyond the edge fall on the edge pixel.
// Rows are resampled horizontally once (kept in a small ring of rows), then
// vertically. Exactness: the intermediate keeps 7 fraction bits, so a uniform
// image stays exactly uniform; equal sizes copy the bytes; an axis of equal
// length is not filtered at all. 8-bit four-channel images take a vector
// path with the same integer arithmetic (so the same results), its output
// rows split over threads, each with a ring of its own.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/common/parallel_rows.h"
#include "libraries/isl/geometry/resample_kernels.h"
#include "libraries/isl/geometry/resample_rows.h"
#include "libraries/isl/scratch.h"

namespace isl {

void resample_down_plain(const int32_t* const* rows, const int32_t* w, int32_t n, int64_t len, uint8_t* out) {
  for (int64_t i = 0; i < len; ++i) {
    int32_t acc = 1 << 20;
    for (int32_t k = 0; k < n; ++k) acc += w[k] * rows[k][i];
    out[i] = uint8_t(std::clamp(acc >> 21, 0, 255));
  }
}

void resample_across_plain(const uint8_t* row, const int64_t* at, const int32_t* w, int32_t pairs, int64_t dw,
                           int32_t* out) {
  for (int64_t x = 0; x < dw; ++x) {
    int32_t acc[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < pairs; ++k) {
      const uint8_t* p = row + at[k * dw + x];
      const int32_t lo = int16_t(uint32_t(w[k * dw + x]) & 0xFFFF), hi = int16_t(uint32_t(w[k * dw + x]) >> 16);
      for (int c = 0; c < 4; ++c) acc[c] += lo * p[c] + hi * p[4 + c];
    }
    for (int c = 0; c < 4; ++c) out[x * 4 + c] = (acc[c] + (1 << 6)) >> 7;
  }
}

void tent_down_plain(const uint8_t* const* rows, int64_t len, uint16_t* out) {
  for (int64_t i = 0; i < len; ++i)
    out[i] = uint16_t(rows[0][i] + 3 * (rows[1][i] + rows[2][i]) + rows[3][i]);
}

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr int kMidBits = 7;  // fraction bits kept between the passes

struct Taps {
  std::vector<int64_t> first;    // first source index per output pixel
  std::vector<int32_t> count;    // taps per output pixel
  std::vector<int32_t> weights;  // count[i] weights per output pixel, back to back
  std::vector<size_t> offset;    // where output pixel i's weights start
  int32_t max_count = 0;
};

// Weights of each output pixel from contiguous source pixels.
Taps build_taps(int64_t src_n, int64_t dst_n, const Kernel& k) {
  Taps t;
  t.first.resize(size_t(dst_n));
  t.count.resize(size_t(dst_n));
  t.offset.resize(size_t(dst_n));
  const double scale = double(src_n) / double(dst_n);
  const double widen = (scale > 1.0 && !k.area) ? scale : 1.0;
  const double support = k.support * widen;
  // Both buffers kept across the output pixels: no allocation a pixel.
  std::vector<double> w, folded;
  t.weights.reserve(size_t(dst_n) * size_t(std::ceil(2.0 * support) + 2.0));
  for (int64_t i = 0; i < dst_n; ++i) {
    w.clear();
    int64_t lo, hi;
    if (k.area) {
      // Exact overlap of the output pixel's span with each source pixel.
      const double a = i * scale, b = (i + 1) * scale;
      lo = int64_t(std::floor(a));
      hi = std::min<int64_t>(int64_t(std::ceil(b)) - 1, src_n - 1);
      for (int64_t j = lo; j <= hi; ++j) w.push_back(std::min(b, double(j + 1)) - std::max(a, double(j)));
    } else {
      const double centre = (i + 0.5) * scale - 0.5;
      lo = int64_t(std::floor(centre - support));
      hi = int64_t(std::ceil(centre + support));
      for (int64_t j = lo; j <= hi; ++j) w.push_back(k.fn((double(j) - centre) / widen));
    }
    // Fold taps beyond the edges onto the edge pixels.
    const int64_t first = std::clamp<int64_t>(lo, 0, src_n - 1);
    const int64_t last = std::clamp<int64_t>(hi, 0, src_n - 1);
    folded.assign(size_t(last - first + 1), 0.0);
    for (int64_t j = lo; j <= hi; ++j) folded[size_t(std::clamp<int64_t>(j, 0, src_n - 1) - first)] += w[size_t(j - lo)];
    double sum = 0;
    for (double v : folded) sum += v;
    if (!(std::fabs(sum) > 1e-12)) {
      // Kernel missed every tap (cannot happen for the kernels here): nearest.
      std::fill(folded.begin(), folded.end(), 0.0);
      folded[size_t(std::clamp<int64_t>(int64_t((i + 0.5) * scale), first, last) - first)] = 1.0;
      sum = 1.0;
    }
    // Integer weights summing to exactly kWeightOne; the rounding rest goes
    // to the largest weight.
    t.offset[size_t(i)] = t.weights.size();
    int32_t total = 0;
    size_t largest = t.weights.size();
    for (double v : folded) {
      const int32_t q = int32_t(std::lround(v / sum * kWeightOne));
      if (t.weights.size() == largest || q > t.weights[largest]) largest = t.weights.size();
      t.weights.push_back(q);
      total += q;
    }
    t.weights[largest] += kWeightOne - total;
    // Taps of weight 0 at either end add nothing: they go.
    const size_t start = t.offset[size_t(i)];
    size_t lead = 0;
    while (start + lead + 1 < t.weights.size() && t.weights[start + lead] == 0) ++lead;
    t.weights.erase(t.weights.begin() + ptrdiff_t(start), t.weights.begin() + ptrdiff_t(start + lead));
    while (t.weights.size() > start + 1 && t.weights.back() == 0) t.weights.pop_back();
    t.first[size_t(i)] = first + int64_t(lead);
    t.count[size_t(i)] = int32_t(t.weights.size() - start);
    t.max_count = std::max(t.max_count, t.count[size_t(i)]);
  }
  return t;
}

struct Format {
  int channels;
  bool wide;  // 16-bit channels
  int32_t max() const { return wide ? 65535 : 255; }
};

inline int32_t get(const uint8_t* row, int64_t i, bool wide) { return wide ? load16(row + 2 * i) : row[i]; }

// One source row resampled horizontally into values with kMidBits fraction bits.
void horizontal(const uint8_t* src, int64_t sw, const Taps* t, int64_t dw, Format f, int32_t* out) {
  const int ch = f.channels;
  if (!t) {
    for (int64_t i = 0; i < sw * ch; ++i) out[i] = get(src, i, f.wide) << kMidBits;
    return;
  }
  for (int64_t x = 0; x < dw; ++x) {
    const int32_t* w = &t->weights[t->offset[size_t(x)]];
    const int64_t first = t->first[size_t(x)];
    for (int c = 0; c < ch; ++c) {
      int64_t acc = 0;
      for (int32_t k = 0; k < t->count[size_t(x)]; ++k) acc += int64_t(w[k]) * get(src, (first + k) * ch + c, f.wide);
      out[x * ch + c] = int32_t((acc + (1 << (kWeightBits - kMidBits - 1))) >> (kWeightBits - kMidBits));
    }
  }
}


// ---- 8-bit RGBA in 32-bit lanes

// Horizontal taps as pairs of 16-bit weights (w0 low, w1 high) for the
// multiply-add of two neighbouring pixels at once, `pairs` for every output
// pixel (those with fewer taps get pairs of weight 0), pair-major: pair k of
// output x at [k x dw + x], with the byte offset of its first pixel. An odd
// last tap pairs with the pixel after it at weight 0, or, at the row's end,
// with the one before it.
struct PairedTaps {
  int32_t pairs = 0;
  std::vector<int64_t> at;
  std::vector<int32_t> w;
};

// Largest sum of absolute weights of any output pixel.
int64_t max_abs_sum(const Taps& t) {
  int64_t m = 0;
  for (size_t i = 0; i < t.count.size(); ++i) {
    int64_t s = 0;
    for (int32_t k = 0; k < t.count[i]; ++k) s += std::abs(int64_t(t.weights[t.offset[i] + size_t(k)]));
    m = std::max(m, s);
  }
  return m;
}

bool fits_int16(const Taps& t) {
  for (int32_t v : t.weights)
    if (v < -32768 || v > 32767) return false;
  return true;
}

PairedTaps pair_taps(const Taps& t, int64_t sw) {
  PairedTaps p;
  const int64_t dw = int64_t(t.count.size());
  p.pairs = (t.max_count + 1) / 2;
  p.at.assign(size_t(p.pairs * dw), 0);
  p.w.assign(size_t(p.pairs * dw), 0);
  auto pair = [](int32_t lo, int32_t hi) { return int32_t(uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16); };
  for (int64_t x = 0; x < dw; ++x) {
    const int32_t* w = &t.weights[t.offset[size_t(x)]];
    const int32_t n = t.count[size_t(x)];
    const int64_t first = t.first[size_t(x)];
    for (int32_t k = 0; k < p.pairs; ++k) {
      const size_t i = size_t(k * dw + x);
      const int64_t j = first + 2 * k;
      if (2 * k >= n) {  // no tap: any two pixels of the row, weight 0
        p.at[i] = std::min(first, sw - 2) * 4;
      } else if (2 * k + 1 < n) {
        p.at[i] = j * 4;
        p.w[i] = pair(w[2 * k], w[2 * k + 1]);
      } else if (j + 1 < sw) {
        p.at[i] = j * 4;
        p.w[i] = pair(w[2 * k], 0);
      } else {
        p.at[i] = (j - 1) * 4;
        p.w[i] = pair(0, w[2 * k]);
      }
    }
  }
  return p;
}

// One source row into dw x 4 values with kMidBits fraction bits.
void horizontal_rgba8(const uint8_t* src, int64_t sw, const PairedTaps* t, int64_t dw, int32_t* out) {
  if (!t) {
    for (int64_t i = 0; i < sw * 4; ++i) out[i] = int32_t(src[i]) << kMidBits;
    return;
  }
  lanes().resample_across(src, t->at.data(), t->w.data(), t->pairs, dw, out);
}

bool resize_rgba8(const uint8_t* src, int64_t sw, int64_t sh, int64_t src_row, uint8_t* dst, int64_t dw,
                  int64_t dh, int64_t dst_row, const PairedTaps* tx, const Taps* ty) {
  const int64_t n_out = dw * 4;
  const int64_t ring_n = ty ? ty->max_count : 1;
  // A chunk of output rows a thread, each with its own ring of rows.
  const int32_t threads = par::threads_for(dh, dw, kPixelGrain);
  const int64_t chunks = std::min<int64_t>(threads, dh);
  const int64_t per_chunk = ring_n * n_out + ring_n * 2 + ring_n;  // ring, held rows, row pointers
  ScratchLease lease(uint64_t(per_chunk) * uint64_t(chunks) * sizeof(int64_t));
  if (!lease) return false;
  const LaneKernels& k = lanes();
  static constexpr int32_t kCopy[1] = {kWeightOne};
  par::for_ranges(chunks, threads, [&](int64_t chunk_begin, int64_t chunk_end, int32_t) {
    for (int64_t chunk = chunk_begin; chunk < chunk_end; ++chunk) {
      int64_t* base = lease.as<int64_t>() + per_chunk * chunk;
      int32_t* ring = reinterpret_cast<int32_t*>(base);
      int64_t* held = base + (ring_n * n_out + 1) / 2 + ring_n;
      const int32_t** rows = reinterpret_cast<const int32_t**>(held + ring_n);
      std::fill(held, held + ring_n, int64_t(-1));
      auto row_of = [&](int64_t j) -> const int32_t* {
        const int64_t slot = j % ring_n;
        int32_t* r = ring + slot * n_out;
        if (held[slot] != j) {
          horizontal_rgba8(src + j * src_row, sw, tx, dw, r);
          held[slot] = j;
        }
        return r;
      };
      for (int64_t y = chunk * dh / chunks, y_end = (chunk + 1) * dh / chunks; y < y_end; ++y) {
        uint8_t* out = dst + y * dst_row;
        if (!ty) {
          rows[0] = row_of(y);
          k.resample_down(rows, kCopy, 1, n_out, out);
          continue;
        }
        const int32_t n = ty->count[size_t(y)];
        for (int32_t i = 0; i < n; ++i) rows[i] = row_of(ty->first[size_t(y)] + i);
        k.resample_down(rows, &ty->weights[ty->offset[size_t(y)]], n, n_out, out);
      }
    }
  });
  return true;
}

// Whether every output pixel x of an axis takes the n source pixels
// from(x), from(x) + 1, ... with weights want[0 .. n - 1], the edge pixels
// standing in beyond the edges (a tap may carry a weight of 0).
template <class From>
bool taps_are(const Taps& t, int64_t src_n, int64_t dst_n, const int32_t* want, int64_t n, From from) {
  for (int64_t x = 0; x < dst_n; ++x) {
    const int64_t first = t.first[size_t(x)], count = t.count[size_t(x)], a = from(x);
    for (int64_t i = 0; i < count; ++i) {
      int32_t w = 0;
      for (int64_t k = 0; k < n; ++k)
        if (std::clamp<int64_t>(a + k, 0, src_n - 1) == first + i) w += want[k];
      if (t.weights[t.offset[size_t(x)] + size_t(i)] != w) return false;
    }
    // Every wanted weight falls inside the taps.
    for (int64_t k = 0; k < n; ++k) {
      const int64_t j = std::clamp<int64_t>(a + k, 0, src_n - 1);
      if (want[k] != 0 && (j < first || j >= first + count)) return false;
    }
  }
  return true;
}

// The triangle's halving: output pixel x of dst_n = src_n / 2 takes source
// pixels 2x - 1 .. 2x + 2 with weights 1, 3, 3, 1 (of 8).
bool halves_by_tent(const Taps& t, int64_t src_n, int64_t dst_n) {
  static constexpr int32_t kTent[4] = {kWeightOne / 8, 3 * kWeightOne / 8, 3 * kWeightOne / 8,
                                       kWeightOne / 8};
  return src_n == 2 * dst_n && taps_are(t, src_n, dst_n, kTent, 4, [](int64_t x) { return 2 * x - 1; });
}

// The triangle's doubling: output pixel 2m of dst_n = 2 src_n takes source
// pixels m - 1, m with weights 1, 3 (of 4), output pixel 2m + 1 pixels m,
// m + 1 with 3, 1. Written as three pixels m - 1, m, m + 1 with weights
// (1, 3, 0) and (0, 3, 1).
bool doubles_by_tent(const Taps& t, int64_t src_n, int64_t dst_n) {
  if (dst_n != 2 * src_n) return false;
  static constexpr int32_t kEven[3] = {kWeightOne / 4, 3 * kWeightOne / 4, 0};
  static constexpr int32_t kOdd[3] = {0, 3 * kWeightOne / 4, kWeightOne / 4};
  for (int parity = 0; parity < 2; ++parity) {
    // The axis's even (odd) output pixels as an axis of their own.
    Taps half;
    for (int64_t x = parity; x < dst_n; x += 2) {
      half.first.push_back(t.first[size_t(x)]);
      half.count.push_back(t.count[size_t(x)]);
      half.offset.push_back(t.offset[size_t(x)]);
    }
    half.weights = t.weights;
    if (!taps_are(half, src_n, src_n, parity ? kOdd : kEven, 3, [](int64_t m) { return m - 1; }))
      return false;
  }
  return true;
}

// Whether build_taps(src_n, dst_n, k) halves by the triangle, without
// building the axis's taps (at 2000 pixels that costs more than the halving
// itself): at a scale of exactly 2 every tap's argument (j - centre) / 2 is
// exact, so an output pixel's folded weights depend only on its place
// against the edges, and for a kernel of support up to 1 (windows of
// 2x - 2 .. 2x + 3) on an axis of 3 output pixels or more, the first and the
// last are the only ones an edge reaches. So an axis of 8 output pixels,
// with both edge pixels and interior ones, stands for every such axis;
// others are built and checked whole.
bool halves_like_tent(int64_t src_n, int64_t dst_n, const Kernel& k) {
  if (src_n != 2 * dst_n) return false;
  const int64_t n = dst_n >= 3 && !k.area && k.support <= 1.0 ? 8 : dst_n;
  return halves_by_tent(build_taps(2 * n, n, k), 2 * n, n);
}

// The same for the doubling: at a scale of exactly 1 / 2 the arguments
// j - centre are exact, a kernel of support up to 1 has windows of 4 source
// pixels, and on an axis of 4 source pixels or more only the first two and
// the last two output pixels reach an edge: an axis of 8 source pixels
// stands for every such axis.
bool doubles_like_tent(int64_t src_n, int64_t dst_n, const Kernel& k) {
  if (dst_n != 2 * src_n) return false;
  const int64_t n = src_n >= 4 && !k.area && k.support <= 1.0 ? 8 : src_n;
  return doubles_by_tent(build_taps(n, 2 * n, k), n, 2 * n);
}

// Output rows 0 .. dh - 1 of a triangle shortcut on the pool, row(y, v),
// each thread with `values` 16-bit values of scratch. False without them.
template <class Row>
bool tent_rows(int64_t dh, int64_t cost, int64_t values, Row row) {
  const int32_t threads = par::threads_for(dh, cost, kPixelGrain);
  ScratchLease lease(uint64_t(values) * uint64_t(threads) * sizeof(uint16_t));
  if (!lease) return false;
  par::for_ranges(dh, threads, [&](int64_t y0, int64_t y1, int32_t slot) {
    uint16_t* v = lease.as<uint16_t>() + values * slot;
    for (int64_t y = y0; y < y1; ++y) row(y, v);
  });
  return true;
}

// The halving of 8-bit RGBA by the triangle: the separable weights 1, 3, 3, 1
// of both axes make the two passes' result (T + 32) >> 6 of the exact sum T of
// the 4 x 4 weights x values (the intermediate's rounding never acts: its
// values are multiples of 1 / 8), so the rows are summed first, in 16 bits,
// then along: T = V(2x - 1) + 3 (V(2x) + V(2x + 1)) + V(2x + 2), four
// channels a 64-bit word (T stays below 2^14).
bool resize_half_tent(const uint8_t* src, int64_t sw, int64_t sh, int64_t src_row, uint8_t* dst, int64_t dh,
                      int64_t dst_row) {
  const int64_t values = sw * 4;
  const LaneKernels& k = lanes();
  // The rows' sums with a pixel of edge on either side, and a pixel before
  // that which the lanes read but do not use.
  return tent_rows(dh, sw / 2, values + 16, [&](int64_t y, uint16_t* v) {
    const uint8_t* rows[4];
    for (int64_t i = 0; i < 4; ++i) rows[i] = src + std::clamp<int64_t>(2 * y - 1 + i, 0, sh - 1) * src_row;
    k.tent_half(rows, sw, v, dst + y * dst_row);
  });
}

// The doubling of 8-bit RGBA by the triangle: the weights 1, 3 (of 4) of
// both axes (3, 1 for the odd output pixels) make the two passes' result
// (T + 8) >> 4 of the exact sum T of the 2 x 2 weights x values: the first
// pass's values 32 (a + 3 b) are exact (its weights 4096 and 12288 are
// multiples of 2^7), and the second's sum is 2^17 T + 2^20, shifted by 21.
// So the two rows are summed first, in 16 bits, then along (T < 2^12).
bool resize_double_tent(const uint8_t* src, int64_t sw, int64_t sh, int64_t src_row, uint8_t* dst, int64_t dh,
                        int64_t dst_row) {
  const LaneKernels& k = lanes();
  return tent_rows(dh, 2 * sw, sw * 4 + 16, [&](int64_t y, uint16_t* v) {
    const int64_t m = y / 2, other = std::clamp<int64_t>(y % 2 ? m + 1 : m - 1, 0, sh - 1);
    k.tent_double(src + m * src_row, src + other * src_row, sw, v, dst + y * dst_row);
  });
}

std::atomic<bool> g_shortcuts{true};

}  // namespace

void set_resize_shortcuts(bool on) { g_shortcuts.store(on, std::memory_order_relaxed); }

void tent_across_plain(const uint16_t* v, int64_t dw, uint8_t* out) {
  // Four channels a 64-bit word: no sum reaches 2^14.
  for (int64_t x = 0; x < dw; ++x) {
    uint64_t p[4];
    std::memcpy(p, v + (2 * x - 1) * 4, 32);
    const uint64_t mid = p[1] + p[2];
    const uint64_t t = p[0] + p[3] + mid + mid + mid + 0x0020002000200020u;
    const uint64_t q = (t >> 6) & 0x00FF00FF00FF00FFu;
    const uint32_t px = uint32_t(q & 0xFF) | uint32_t(q >> 8 & 0xFF00) | uint32_t(q >> 16 & 0xFF0000) |
                        uint32_t(q >> 24 & 0xFF000000u);
    std::memcpy(out + x * 4, &px, 4);
  }
}

void tent_half_plain(const uint8_t* const* rows, int64_t sw, uint16_t* v, uint8_t* out) {
  tent_half_by(tent_down_plain, tent_across_plain, rows, sw, v, out);
}

void tent_double_across_plain(const uint16_t* v, int64_t n, uint8_t* out) {
  for (int64_t i = 0; i < 4 * n; ++i) {
    const int32_t t = 3 * v[i] + 8;
    const int64_t at = (i / 4) * 8 + i % 4;
    out[at] = uint8_t((v[i - 4] + t) >> 4);
    out[at + 4] = uint8_t((v[i + 4] + t) >> 4);
  }
}

void tent_double_plain(const uint8_t* near, const uint8_t* far, int64_t sw, uint16_t* v, uint8_t* out) {
  uint16_t* s = v + 8;
  const int64_t values = sw * 4;
  for (int64_t i = 0; i < values; ++i) s[i] = uint16_t(3 * near[i] + far[i]);
  for (int c = 0; c < 4; ++c) {
    s[c - 4] = s[c];
    s[values + c] = s[values - 4 + c];
  }
  tent_double_across_plain(s, sw, out);
}

namespace {

// Whether the 32-bit lanes hold every sum of the two passes exactly.
bool rgba8_fits(const Taps* tx, const Taps* ty) {
  constexpr int64_t kLimit = (int64_t(1) << 31) - 1;
  if (tx && !fits_int16(*tx)) return false;
  const int64_t h_abs = tx ? max_abs_sum(*tx) : kWeightOne;
  if (255 * h_abs + (1 << 6) > kLimit) return false;
  const int64_t mid = ((255 * h_abs + (1 << 6)) >> (kWeightBits - kMidBits)) + 1;
  return !ty || max_abs_sum(*ty) * mid + (int64_t(1) << 20) <= kLimit;
}

}  // namespace

bool resize(const uint8_t* src, int64_t sw, int64_t sh, int64_t src_row, uint8_t* dst, int64_t dw,
            int64_t dh, int64_t dst_row, int32_t bpp, const Kernel& k) {
  const Format f{bpp == 8 ? 4 : bpp == 2 ? 1 : bpp, bpp == 8 || bpp == 2};
  const int ch = f.channels;
  if (sw == dw && sh == dh) {
    for (int64_t y = 0; y < sh; ++y) std::memmove(dst + y * dst_row, src + y * src_row, size_t(sw * bpp));
    return true;
  }
  const bool shortcuts = bpp == 4 && g_shortcuts.load(std::memory_order_relaxed);
  if (shortcuts && halves_like_tent(sw, dw, k) && halves_like_tent(sh, dh, k))
    return resize_half_tent(src, sw, sh, src_row, dst, dh, dst_row);
  if (shortcuts && lanes().tent_double && doubles_like_tent(sw, dw, k) && doubles_like_tent(sh, dh, k))
    return resize_double_tent(src, sw, sh, src_row, dst, dh, dst_row);
  Taps tx, ty;
  const bool fx = sw != dw, fy = sh != dh;
  if (fx) tx = build_taps(sw, dw, k);
  if (fy) ty = build_taps(sh, dh, k);
  if (bpp == 4 && sw >= 2 && rgba8_fits(fx ? &tx : nullptr, fy ? &ty : nullptr)) {
    const PairedTaps px = fx ? pair_taps(tx, sw) : PairedTaps{};
    return resize_rgba8(src, sw, sh, src_row, dst, dw, dh, dst_row, fx ? &px : nullptr, fy ? &ty : nullptr);
  }
  // Ring of horizontally resampled source rows: a vertical window never spans
  // more than max_count rows and only moves down.
  const int64_t ring_n = fy ? ty.max_count : 1;
  std::vector<int32_t> ring(size_t(ring_n * dw * ch));
  std::vector<int64_t> held(size_t(ring_n), -1);
  auto row_of = [&](int64_t j) -> const int32_t* {
    const size_t slot = size_t(j % ring_n);
    int32_t* r = &ring[slot * size_t(dw * ch)];
    if (held[slot] != j) {
      horizontal(src + j * src_row, sw, fx ? &tx : nullptr, dw, f, r);
      held[slot] = j;
    }
    return r;
  };
  const int32_t maxv = f.max();
  for (int64_t y = 0; y < dh; ++y) {
    uint8_t* out = dst + y * dst_row;
    auto put = [&](int64_t i, int64_t v) {
      const int32_t c = int32_t(std::clamp<int64_t>(v, 0, maxv));
      if (f.wide) store16(out + 2 * i, uint16_t(c)); else out[i] = uint8_t(c);
    };
    if (!fy) {
      const int32_t* r = row_of(y);
      for (int64_t i = 0; i < dw * ch; ++i) put(i, (int64_t(r[i]) + (1 << (kMidBits - 1))) >> kMidBits);
      continue;
    }
    const int32_t* w = &ty.weights[ty.offset[size_t(y)]];
    const int64_t first = ty.first[size_t(y)];
    const int32_t n = ty.count[size_t(y)];
    const int32_t* rows[64];
    std::vector<const int32_t*> many;
    const int32_t** rp = rows;
    if (n > 64) { many.resize(size_t(n)); rp = many.data(); }
    for (int32_t k2 = 0; k2 < n; ++k2) rp[k2] = row_of(first + k2);
    constexpr int shift = kWeightBits + kMidBits;
    for (int64_t i = 0; i < dw * ch; ++i) {
      int64_t acc = 0;
      for (int32_t k2 = 0; k2 < n; ++k2) acc += int64_t(w[k2]) * rp[k2][i];
      put(i, (acc + (int64_t(1) << (shift - 1))) >> shift);
    }
  }
  return true;
}

}  // namespace isl

namespace {

int32_t resize_call(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                    int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp, int32_t code) {
  const isl::Kernel* k = isl::kernel_for(code);
  if (!k) return 0;
  if (!isl::plane_ok(src, sw, sh, bpp, src_row) || !isl::plane_ok(dst, dw, dh, bpp, dst_row)) return 0;
  if (isl::overlaps(src, isl::plane_span(sw, sh, bpp, src_row), dst, isl::plane_span(dw, dh, bpp, dst_row)))
    return 0;
  try {
    return isl::resize(src, sw, sh, src_row, dst, dw, dh, dst_row, bpp, *k) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t is5_ResizeImage(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                        int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp, int32_t method,
                        uint32_t) {
  return resize_call(src, sw, sh, src_row, dst, dw, dh, dst_row, bpp, method);
}

int32_t IS3ResizeImage(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                       int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp) {
  return resize_call(src, sw, sh, src_row, dst, dw, dh, dst_row, bpp, IS_RESIZE_BILINEAR);
}

int32_t IS3ResizeImageBicubic(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row,
                              uint8_t* dst, int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp) {
  return resize_call(src, sw, sh, src_row, dst, dw, dh, dst_row, bpp, IS_RESIZE_BICUBIC);
}

int32_t IS3DecimateImage(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                         int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp, int32_t) {
  return resize_call(src, sw, sh, src_row, dst, dw, dh, dst_row, bpp, IS_RESIZE_AREA_AVERAGE);
}

}  // extern "C"
