// "Box Blur": three rounds of a vertical and a horizontal box pass.
//
// Radius r = trunc(p1 x 100 + 1). A pass averages, per channel, the 2r + 1
// samples at offsets -r..r along its axis (integer division). Off the image,
// "Seamless" (flag1 = 1) takes a sample index k < 0 from k + n - 1 and k >= n
// from k - n + 1 (each kept inside 0..n-1) and always divides by 2r + 1;
// otherwise the window is cut to the image and divided by what is left.
//
// The window sums are kept as running sums (one sample leaves, one enters per
// step), which gives exactly the sums of the 2r + 1 samples taken afresh: the
// arithmetic is integer. Windows of up to 257 samples (every radius the
// dialog gives) keep their sums in 16 bits and divide them exactly by a
// 16-bit multiply (divide_u16.h); wider ones keep 32-bit sums and divide them
// exactly in single precision (see Divisors). The passes read one image and
// write another, so their rows can be split among threads.
//
// The passes alternate between the two images instead of copying the
// destination back into the source before each one, and the first two rounds
// run each of their rows through both passes in one sweep; the last pass
// copies each of its input rows into the source as it goes, so both images
// end as with the copies: the source holds the input of the last pass and
// the destination the result.
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "morlith/core/page/common.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/box_blur_lanes.h"
#include "morlith/imaging/inhouse/divide_u16.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "platform/threads/parallel.h"

namespace mrl {

namespace {

// One axis of length n with its radius and sample rule.
struct BoxAxis {
  int64_t n = 0;
  int64_t r = 0;
  bool seamless = false;

  // The image index a seamless sample at position k is taken from.
  int64_t wrap(int64_t k) const {
    if (k < 0) return std::max<int64_t>(k + n - 1, 0);
    if (k >= n) return std::min<int64_t>(k - n + 1, n - 1);
    return k;
  }

  // Number of samples in the window centred on i.
  int64_t count(int64_t i) const {
    if (seamless) return 2 * r + 1;
    return std::min(i + r, n - 1) - std::max(i - r, int64_t{0}) + 1;
  }

  // Calls add(index, multiplicity) for the samples of the window centred on i.
  // Runs of positions that all land on the first or last index are counted at
  // once, so a radius far beyond the image costs no more than ~3n steps.
  template <class F>
  void window(int64_t i, F&& add) const {
    const int64_t lo = i - r, hi = i + r;
    if (!seamless) {
      for (int64_t k = std::max(lo, int64_t{0}); k <= std::min(hi, n - 1); ++k) add(k, 1);
      return;
    }
    const int64_t first_end = std::min(hi, -n);  // k <= -n all land on index 0
    if (lo <= first_end) add(0, first_end - lo + 1);
    for (int64_t k = std::max(lo, 1 - n); k <= std::min(hi, 2 * n - 2); ++k) add(wrap(k), 1);
    const int64_t last_start = std::max(lo, 2 * n - 1);  // k >= 2n - 1 all land on n - 1
    if (last_start <= hi) add(n - 1, hi - last_start + 1);
  }

  // Moving the window from i to i + 1: the sample leaving and the one entering
  // (-1 when none does, for a cut window).
  int64_t leaving(int64_t i) const {
    const int64_t k = i - r;
    if (seamless) return wrap(k);
    return (k >= 0 && k < n) ? k : -1;
  }
  int64_t entering(int64_t i) const {
    const int64_t k = i + r + 1;
    if (seamless) return wrap(k);
    return (k >= 0 && k < n) ? k : -1;
  }

  // Positions whose window lies inside the axis, so that the step to the
  // next one moves plain indices: [first_inner, last_inner).
  int64_t first_inner() const { return std::min(r, n); }
  int64_t last_inner() const { return std::max(first_inner(), n - r - 1); }
};

// Exact division of window sums by their sample count c in single
// precision: sum / c equals trunc((sum + 0.5) x f) with f = 1 / c rounded to
// single precision. (sum + 0.5) / c lies between q + 0.5 / c and
// q + 1 - 0.5 / c (q = sum / c); sum + 0.5 is exact below 2^23, and the two
// roundings (of f and of the product) move a value of at most 255.5 by less
// than 255.5 x 2^-23 < 3.1e-5, which stays inside that margin while
// 0.5 / c > 3.1e-5: for every count up to 16383 (sums of bytes are at most
// 255 c). Larger windows (radii beyond 8191, from sliders far outside the
// dialog) divide plainly.
constexpr int64_t kMaxExactCount = 16383;
// Sums of windows of up to 257 bytes stay below 2^16.
constexpr int64_t kMaxNarrowCount = 257;

// The divisions by every sample count a pass meets, 1 .. 2r + 1.
struct Divisors {
  bool narrow;                // 16-bit sums and divisions
  std::vector<float> f;       // f[c] = 1 / c
  std::vector<DivideU16> d16;  // narrow only
  explicit Divisors(int64_t max_count)
      : narrow(max_count <= kMaxNarrowCount), f(static_cast<size_t>(max_count + 1), 0.0f) {
    for (int64_t c = 1; c <= max_count; ++c) f[size_t(c)] = 1.0f / static_cast<float>(c);
    if (narrow)
      for (int64_t c = 0; c <= max_count; ++c) d16.emplace_back(static_cast<uint32_t>(c < 1 ? 1 : c));
  }
};

inline uint8_t divide(uint32_t sum, float f) {
  return static_cast<uint8_t>(static_cast<int32_t>((static_cast<float>(sum) + 0.5f) * f));
}

// A pass costs 1-2 ns a pixel: its rows run in parallel from 65536 pixels on,
// at least 32768 pixels a thread, so that a worker's wake-up (as much as
// 20-40 thousand pixels) stays a small part of its share
// (bench/threads_bench.cpp).
constexpr par::Grain kBoxGrain{1 << 16, 1 << 15};

int32_t pass_threads(int64_t rows, int64_t cols) { return par::threads_for(rows, cols, kBoxGrain); }

// ---- passes with the exact single-precision division ----

// A row of column sums (vertical pass) divided into bytes while the window
// moves on one row: `on` enters and `off` leaves (either may be null).
__attribute__((target_clones("avx2", "default")))
void emit_and_slide(uint32_t* sum, float f, uint8_t* out, const uint8_t* on, const uint8_t* off,
                    int64_t n) {
  if (on && off) {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i) {
      out[i] = divide(sum[i], f);
      sum[i] = sum[i] + on[i] - off[i];
    }
  } else if (on) {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i) {
      out[i] = divide(sum[i], f);
      sum[i] += on[i];
    }
  } else if (off) {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i) {
      out[i] = divide(sum[i], f);
      sum[i] -= off[i];
    }
  } else {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i) out[i] = divide(sum[i], f);
  }
}

// One row of column sums divided and moved on, in either width.
inline void emit_and_slide(uint32_t* sum, const Divisors& dv, int64_t count, uint8_t* out,
                           const uint8_t* on, const uint8_t* off, int64_t n) {
  emit_and_slide(sum, dv.f[size_t(count)], out, on, off, n);
}
inline void emit_and_slide(uint16_t* sum, const Divisors& dv, int64_t count, uint8_t* out,
                           const uint8_t* on, const uint8_t* off, int64_t n) {
  emit_and_slide16(sum, dv.d16[size_t(count)], out, on, off, n);
}

// The four channels of a pixel side by side, for the row pass.
#if defined(__SSE2__)
using Lanes4 = __m128i;
inline Lanes4 pixel_lanes(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
}
inline Lanes4 lanes_add(Lanes4 a, Lanes4 b) { return _mm_add_epi32(a, b); }
inline Lanes4 load_lanes(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store_lanes(uint32_t* p, Lanes4 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline Lanes4 lanes_sub(Lanes4 a, Lanes4 b) { return _mm_sub_epi32(a, b); }
inline Lanes4 lanes_zero() { return _mm_setzero_si128(); }
// Bytes times a multiplicity below 2^15 (windows hold at most 16383
// samples): each 32-bit lane is (byte, 0) x (m, 0) as 16-bit pairs.
inline Lanes4 lanes_times(Lanes4 a, int64_t m) {
  return _mm_madd_epi16(a, _mm_set1_epi32(static_cast<int32_t>(m)));
}
inline void put_pixel(uint8_t* out, Lanes4 sum, float f) {
  const __m128 v = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(0.5f)), _mm_set1_ps(f));
  __m128i q = _mm_cvttps_epi32(v);
  q = _mm_packus_epi16(_mm_packs_epi32(q, q), q);
  const int32_t bytes = _mm_cvtsi128_si32(q);
  std::memcpy(out, &bytes, 4);
}
#else
struct Lanes4 {
  uint32_t v[4];
};
inline Lanes4 pixel_lanes(const uint8_t* p) { return Lanes4{{p[0], p[1], p[2], p[3]}}; }
inline Lanes4 lanes_zero() { return Lanes4{{0, 0, 0, 0}}; }
inline Lanes4 load_lanes(const uint32_t* p) { return Lanes4{{p[0], p[1], p[2], p[3]}}; }
inline void store_lanes(uint32_t* p, Lanes4 v) { std::memcpy(p, v.v, 16); }
inline Lanes4 lanes_add(Lanes4 a, Lanes4 b) {
  for (int c = 0; c < 4; ++c) a.v[c] += b.v[c];
  return a;
}
inline Lanes4 lanes_sub(Lanes4 a, Lanes4 b) {
  for (int c = 0; c < 4; ++c) a.v[c] -= b.v[c];
  return a;
}
inline Lanes4 lanes_times(Lanes4 a, int64_t m) {
  for (int c = 0; c < 4; ++c) a.v[c] *= static_cast<uint32_t>(m);
  return a;
}
inline void put_pixel(uint8_t* out, Lanes4 sum, float f) {
  for (int c = 0; c < 4; ++c) out[c] = divide(sum.v[c], f);
}
#endif

// Running sums of a row's channels: prefix[(k + 1) x 4 + c] is the sum of
// channel c over pixels 0..k (prefix[c] = 0).
void prefix_sums(const uint8_t* in, int64_t n, uint32_t* prefix) {
  Lanes4 acc = lanes_zero();
  store_lanes(prefix, acc);
  for (int64_t k = 0; k < n; ++k) {
    acc = lanes_add(acc, pixel_lanes(in + k * 4));
    store_lanes(prefix + (k + 1) * 4, acc);
  }
}

// Window sums of whole windows from the prefix sums, divided into bytes:
// lanes i = x x 4 + c for the columns x of [x0, x1).
__attribute__((target_clones("avx2", "default")))
void emit_inner(const uint32_t* prefix, int64_t r, float f, uint8_t* out, int64_t x0, int64_t x1) {
  const int64_t ahead = (r + 1) * 4, behind = r * 4;  // x0 >= r: i - behind >= 0
#pragma omp simd
  for (int64_t i = x0 * 4; i < x1 * 4; ++i) out[i] = divide(prefix[i + ahead] - prefix[i - behind], f);
}

// The same in 16 bits, wrapping: the difference of two prefix sums modulo
// 2^16 is the window's sum, which stays below 2^16 in narrow windows.
void prefix_sums16(const uint8_t* in, int64_t n, uint16_t* prefix) {
  for (int c = 0; c < 4; ++c) prefix[c] = 0;
  int64_t k = 0;
#if defined(__SSE2__)
  // Two pixels at a time: the second adds the first, both add the sums so far.
  const __m128i zero = _mm_setzero_si128();
  __m128i carry = zero;
  for (; k + 2 <= n; k += 2) {
    __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + k * 4)), zero);
    x = _mm_add_epi16(_mm_add_epi16(x, _mm_slli_si128(x, 8)), carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + (k + 1) * 4), x);
    carry = _mm_unpackhi_epi64(x, x);
  }
#endif
  for (; k < n; ++k)
    for (int c = 0; c < 4; ++c) prefix[(k + 1) * 4 + c] = static_cast<uint16_t>(prefix[k * 4 + c] + in[k * 4 + c]);
}

// One row along x: in -> out (4 channels a pixel). Where the window lies
// inside the row its sums come from the prefix sums; towards the ends the
// window follows the axis rule with a running sum. `prefix` holds n + 1
// pixels of lanes.
void box_row(const BoxAxis& ax, const Divisors& rc, const uint8_t* in, uint8_t* out,
             uint32_t* prefix, uint16_t* prefix16) {
  Lanes4 sum = lanes_zero();
  ax.window(0, [&](int64_t k, int64_t m) { sum = lanes_add(sum, lanes_times(pixel_lanes(in + k * 4), m)); });
  auto step = [&](int64_t x) {
    const int64_t off = ax.leaving(x), on = ax.entering(x);
    if (off >= 0) sum = lanes_sub(sum, pixel_lanes(in + off * 4));
    if (on >= 0) sum = lanes_add(sum, pixel_lanes(in + on * 4));
  };
  const int64_t n = ax.n, r = ax.r;
  const int64_t a = ax.first_inner(), b = ax.last_inner();
  for (int64_t x = 0; x < a; ++x) {
    put_pixel(out + x * 4, sum, rc.f[size_t(ax.count(x))]);
    if (x + 1 < n) step(x);
  }
  if (a < b && rc.narrow) {
    prefix_sums16(in, n, prefix16);
    emit_window_sums16(prefix16, (r + 1) * 4, r * 4, rc.d16[size_t(2 * r + 1)], out, a * 4, b * 4);
  } else if (a < b) {
    prefix_sums(in, n, prefix);
    emit_inner(prefix, r, rc.f[size_t(2 * r + 1)], out, a, b);
  }
  if (a < b) {
    // The window at b lies inside the row: pixels b - r .. b + r.
    sum = lanes_zero();
    for (int64_t k = b - r; k <= b + r; ++k) sum = lanes_add(sum, pixel_lanes(in + k * 4));
  }
  for (int64_t x = b; x < n; ++x) {
    put_pixel(out + x * 4, sum, rc.f[size_t(ax.count(x))]);
    if (x + 1 < n) step(x);
  }
}

// Box pass along each row from `in` to `out`. With `stage`, each row of `in`
// is first copied from `stage` (in and out may then be the same image).
void horizontal_pass(const BoxAxis& ax, const Divisors& rc, uint8_t* in, uint8_t* out,
                     const uint8_t* stage) {
  const InHouseFilterState& s = g_inhouse;
  const int64_t rows = s.height, stride = s.stride;
  const int32_t threads = pass_threads(rows, ax.n);
  // Prefix sums of one row per thread, in the width the divisions take,
  // allocated before the threads start.
  const auto row_lanes = static_cast<size_t>(ax.n + 1) * 4;
  std::vector<uint32_t> prefixes(rc.narrow ? 0 : row_lanes * static_cast<size_t>(threads));
  std::vector<uint16_t> prefixes16(rc.narrow ? row_lanes * static_cast<size_t>(threads) : 0);
  par::for_ranges(rows, threads, [&](int64_t y0, int64_t y1, int32_t slot) {
    const size_t t = row_lanes * static_cast<size_t>(slot);
    for (int64_t y = y0; y < y1; ++y) {
      if (stage) std::memcpy(in + y * stride, stage + y * stride, static_cast<size_t>(ax.n * 4));
      box_row(ax, rc, in + y * stride, out + y * stride, rc.narrow ? nullptr : prefixes.data() + t,
              rc.narrow ? prefixes16.data() + t : nullptr);
    }
  });
}

// Box pass along each column from `in` to `out` with column sums of type
// Sum. The rows are split into one band per thread; each band starts its
// column sums afresh (exact integer sums, so the bands do not change the
// result) and then slides them down. With `across`, each row of
// the column pass goes through the row pass on its way out (a whole round in
// one sweep, without an intermediate image).
template <class Sum>
void vertical_pass_with(const BoxAxis& ax, const Divisors& rc, const uint8_t* in, uint8_t* out,
                        const BoxAxis* across) {
  const InHouseFilterState& s = g_inhouse;
  const int64_t lanes = int64_t{s.width} * 4, rows = s.height, stride = s.stride;
  const int64_t bands = pass_threads(rows, s.width);
  // Every band's column sums, and for a whole round its row and the row
  // pass's prefix sums, are allocated here, before the threads start.
  const auto nb = static_cast<size_t>(bands), nl = static_cast<size_t>(lanes);
  std::vector<Sum> sums(nl * nb, 0);
  std::vector<uint8_t> row_bufs(across ? nl * nb : 0);
  std::vector<uint32_t> prefixes(across && !rc.narrow ? (nl + 4) * nb : 0);
  std::vector<uint16_t> prefixes16(across && rc.narrow ? (nl + 4) * nb : 0);
  // One band a thread.
  par::for_ranges(bands, int32_t(bands), [&](int64_t b_begin, int64_t b_end, int32_t) {
    for (int64_t b = b_begin; b < b_end; ++b) {
      const int64_t y0 = rows * b / bands, y1 = rows * (b + 1) / bands;
      if (y0 >= y1) continue;
      const auto bi = static_cast<size_t>(b);
      Sum* sum = sums.data() + nl * bi;
      uint8_t* row_buf = across ? row_bufs.data() + nl * bi : nullptr;
      uint32_t* prefix = prefixes.empty() ? nullptr : prefixes.data() + (nl + 4) * bi;
      uint16_t* prefix16 = prefixes16.empty() ? nullptr : prefixes16.data() + (nl + 4) * bi;
      ax.window(y0, [&](int64_t k, int64_t m) {
        const uint8_t* row = in + k * stride;
        const auto times = static_cast<Sum>(m);
#pragma omp simd
        for (int64_t i = 0; i < lanes; ++i) sum[i] = static_cast<Sum>(sum[i] + times * row[i]);
      });
      for (int64_t y = y0; y < y1; ++y) {
        const bool last = y + 1 == y1;
        const int64_t off = last ? -1 : ax.leaving(y), on = last ? -1 : ax.entering(y);
        emit_and_slide(sum, rc, ax.count(y), across ? row_buf : out + y * stride,
                       on >= 0 ? in + on * stride : nullptr, off >= 0 ? in + off * stride : nullptr, lanes);
        if (across) box_row(*across, rc, row_buf, out + y * stride, prefix, prefix16);
      }
    }
  });
}

void vertical_pass(const BoxAxis& ax, const Divisors& rc, const uint8_t* in, uint8_t* out,
                   const BoxAxis* across = nullptr) {
  if (rc.narrow)
    vertical_pass_with<uint16_t>(ax, rc, in, out, across);
  else
    vertical_pass_with<uint32_t>(ax, rc, in, out, across);
}

// ---- passes for windows too large for the exact multiply ----

void wide_horizontal_pass(const BoxAxis& ax, uint8_t* in, uint8_t* out, const uint8_t* stage) {
  const InHouseFilterState& s = g_inhouse;
  const int64_t rows = s.height, stride = s.stride;
  par::for_each(rows, ax.n, kBoxGrain, [&](int64_t y) {
    if (stage) std::memcpy(in + y * stride, stage + y * stride, static_cast<size_t>(ax.n * 4));
    const uint8_t* row = in + y * stride;
    uint8_t* o = out + y * stride;
    int64_t sum[4] = {0, 0, 0, 0};
    ax.window(0, [&](int64_t k, int64_t m) {
      for (int c = 0; c < 4; ++c) sum[c] += m * row[k * 4 + c];
    });
    for (int64_t x = 0; x < ax.n; ++x) {
      const int64_t cnt = ax.count(x);
      for (int c = 0; c < 4; ++c) o[x * 4 + c] = static_cast<uint8_t>(sum[c] / cnt);
      if (x + 1 == ax.n) break;
      const int64_t off = ax.leaving(x), on = ax.entering(x);
      for (int c = 0; c < 4; ++c) {
        if (off >= 0) sum[c] -= row[off * 4 + c];
        if (on >= 0) sum[c] += row[on * 4 + c];
      }
    }
  });
}

void wide_vertical_pass(const BoxAxis& ax, const uint8_t* in, uint8_t* out) {
  const InHouseFilterState& s = g_inhouse;
  const int64_t lanes = int64_t{s.width} * 4, rows = s.height, stride = s.stride;
  std::vector<int64_t> sum(static_cast<size_t>(lanes), 0);
  ax.window(0, [&](int64_t k, int64_t m) {
    for (int64_t i = 0; i < lanes; ++i) sum[size_t(i)] += m * in[k * stride + i];
  });
  for (int64_t y = 0; y < rows; ++y) {
    const int64_t cnt = ax.count(y);
    for (int64_t i = 0; i < lanes; ++i) out[y * stride + i] = static_cast<uint8_t>(sum[size_t(i)] / cnt);
    if (y + 1 == rows) break;
    const int64_t off = ax.leaving(y), on = ax.entering(y);
    for (int64_t i = 0; i < lanes; ++i) {
      if (off >= 0) sum[size_t(i)] -= in[off * stride + i];
      if (on >= 0) sum[size_t(i)] += in[on * stride + i];
    }
  }
}

}  // namespace

void FilterBoxBlur() {
  InHouseFilterState& s = g_inhouse;
  if (!s.source || !s.destination || s.width <= 0 || s.height <= 0) return;
  const int64_t r = static_cast<int64_t>(s.p1 * 100.0 + 1.0);
  if (r <= 0) return;  // every pass is skipped
  const bool seamless = s.flag1 == 1;
  const BoxAxis across{s.width, r, seamless};
  const BoxAxis down{s.height, r, seamless};
  // The passes read `source`; when the read rule points at the destination,
  // the first pass takes its input from there.
  if (s.inPlace) KernelSourceFromDestination();
  uint8_t* src = s.source;
  uint8_t* dst = s.destination;
  if (2 * r + 1 > kMaxExactCount) {
    for (int round = 0; round < 3; ++round) {
      wide_vertical_pass(down, src, dst);
      if (round < 2)
        wide_horizontal_pass(across, dst, src, nullptr);
      else
        wide_horizontal_pass(across, src, dst, dst);
    }
    return;
  }
  const Divisors rc(2 * r + 1);
  // Rounds one and two in one sweep each (into the destination, then back
  // into the source); the third as two passes, the last one staged.
  vertical_pass(down, rc, src, dst, &across);
  vertical_pass(down, rc, dst, src, &across);
  vertical_pass(down, rc, src, dst);
  horizontal_pass(across, rc, src, dst, dst);
}

}  // namespace mrl
