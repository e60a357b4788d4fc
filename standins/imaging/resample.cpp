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
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "standins/imaging/imaging.h"
#include "standins/imaging/internal.h"
#include "standins/imaging/parallel_rows.h"
#include "standins/imaging/resample_kernels.h"

namespace isl {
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
  std::vector<double> w;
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
    std::vector<double> folded(size_t(last - first + 1), 0.0);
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
    t.first[size_t(i)] = first;
    t.count[size_t(i)] = int32_t(folded.size());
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
// multiply-add of two pixels at once; an odd last tap stands alone.
struct PairedTaps {
  std::vector<int32_t> pairs;
  std::vector<size_t> offset;  // where output pixel i's pairs start
  std::vector<int32_t> count;  // taps of output pixel i
  std::vector<int64_t> first;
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

PairedTaps pair_taps(const Taps& t) {
  PairedTaps p;
  p.offset.resize(t.count.size());
  p.count = t.count;
  p.first = t.first;
  for (size_t i = 0; i < t.count.size(); ++i) {
    p.offset[i] = p.pairs.size();
    const int32_t* w = &t.weights[t.offset[i]];
    const int32_t n = t.count[i];
    for (int32_t k = 0; k < n; k += 2) {
      const int32_t w1 = k + 1 < n ? w[k + 1] : 0;
      p.pairs.push_back(int32_t(uint32_t(uint16_t(w[k])) | uint32_t(uint16_t(w1)) << 16));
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
  constexpr int shift = kWeightBits - kMidBits;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (shift - 1));
  for (int64_t x = 0; x < dw; ++x) {
    const uint8_t* p = src + t->first[size_t(x)] * 4;
    const int32_t* w = &t->pairs[t->offset[size_t(x)]];
    const int32_t n = t->count[size_t(x)];
    __m128i acc = zero;
    int32_t k = 0;
    for (; k + 2 <= n; k += 2, p += 8, ++w) {
      __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
      v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));  // r0 r1 g0 g1 b0 b1 a0 a1
      acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_set1_epi32(*w)));
    }
    if (k < n) {
      int32_t last;
      std::memcpy(&last, p, 4);
      __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(last), zero);
      v = _mm_unpacklo_epi16(v, zero);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_set1_epi32(*w & 0xFFFF)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_srai_epi32(_mm_add_epi32(acc, half), shift));
  }
#else
  for (int64_t x = 0; x < dw; ++x) {
    const uint8_t* p = src + t->first[size_t(x)] * 4;
    const int32_t* w = &t->pairs[t->offset[size_t(x)]];
    const int32_t n = t->count[size_t(x)];
    int32_t acc[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < n; ++k) {
      const int32_t wk = int16_t(uint32_t(w[k / 2]) >> (16 * (k & 1)));
      for (int c = 0; c < 4; ++c) acc[c] += wk * p[k * 4 + c];
    }
    for (int c = 0; c < 4; ++c) out[x * 4 + c] = (acc[c] + (1 << (shift - 1))) >> shift;
  }
#endif
}

void resize_rgba8(const uint8_t* src, int64_t sw, int64_t sh, int64_t src_row, uint8_t* dst, int64_t dw,
                  int64_t dh, int64_t dst_row, const PairedTaps* tx, const Taps* ty) {
  const int64_t n_out = dw * 4;
  const int64_t ring_n = ty ? ty->max_count : 1;
  // A chunk of output rows a thread, each with its own ring of rows.
  const int32_t threads = par::threads_for(dh, dw, kPixelGrain);
  const int64_t chunks = std::min<int64_t>(threads, dh);
  par::for_ranges(chunks, threads, [&](int64_t chunk_begin, int64_t chunk_end, int32_t) {
    for (int64_t chunk = chunk_begin; chunk < chunk_end; ++chunk) {
      std::vector<int32_t> ring(size_t(ring_n * n_out));
      std::vector<int64_t> held(size_t(ring_n), -1);
      std::vector<int32_t> acc(static_cast<size_t>(n_out));
      auto row_of = [&](int64_t j) -> const int32_t* {
        const size_t slot = size_t(j % ring_n);
        int32_t* r = &ring[slot * size_t(n_out)];
        if (held[slot] != j) {
          horizontal_rgba8(src + j * src_row, sw, tx, dw, r);
          held[slot] = j;
        }
        return r;
      };
      for (int64_t y = chunk * dh / chunks, y_end = (chunk + 1) * dh / chunks; y < y_end; ++y) {
        uint8_t* out = dst + y * dst_row;
        if (!ty) {
          const int32_t* r = row_of(y);
#pragma omp simd
          for (int64_t i = 0; i < n_out; ++i)
            out[i] = uint8_t(std::clamp((r[i] + (1 << (kMidBits - 1))) >> kMidBits, 0, 255));
          continue;
        }
        const int32_t* w = &ty->weights[ty->offset[size_t(y)]];
        const int64_t first = ty->first[size_t(y)];
        const int32_t n = ty->count[size_t(y)];
        int32_t* a = acc.data();
        {
          const int32_t* r = row_of(first);
          const int32_t w0 = w[0];
#pragma omp simd
          for (int64_t i = 0; i < n_out; ++i) a[i] = w0 * r[i];
        }
        for (int32_t k = 1; k < n; ++k) {
          const int32_t* r = row_of(first + k);
          const int32_t wk = w[k];
#pragma omp simd
          for (int64_t i = 0; i < n_out; ++i) a[i] += wk * r[i];
        }
        constexpr int shift = kWeightBits + kMidBits;
#pragma omp simd
        for (int64_t i = 0; i < n_out; ++i)
          out[i] = uint8_t(std::clamp((a[i] + (1 << (shift - 1))) >> shift, 0, 255));
      }
    }
  });
}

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
  Taps tx, ty;
  const bool fx = sw != dw, fy = sh != dh;
  if (fx) tx = build_taps(sw, dw, k);
  if (fy) ty = build_taps(sh, dh, k);
  if (bpp == 4 && rgba8_fits(fx ? &tx : nullptr, fy ? &ty : nullptr)) {
    const PairedTaps px = fx ? pair_taps(tx) : PairedTaps{};
    resize_rgba8(src, sw, sh, src_row, dst, dw, dh, dst_row, fx ? &px : nullptr, fy ? &ty : nullptr);
    return true;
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
