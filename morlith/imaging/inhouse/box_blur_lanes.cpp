/*
 * Divides rows of 16-bit window sums into bytes for the box blur's narrow windows, using SSE2 or
 * AVX2 vectors, with a per-lane loop for tails and for builds without SSE2. emit_and_slide16
 * divides each column sum by a DivideU16, then moves it one row on by adding `on` and subtracting
 * `off`. emit_window_sums16 takes each window sum as the wrapping difference of two prefix sums.
 * Both run the AVX2 form when the processor reports AVX2, otherwise SSE2. Each vector loop stops
 * where a full block no longer fits and passes its index to the per-lane loop.
 */
#include "morlith/imaging/inhouse/box_blur_lanes.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "morlith/core/pixels/target_region.h"

namespace mrl {

namespace {

// ---- per lane (tails, and the whole loop elsewhere) ----

template <bool On, bool Off>
void slide_plain(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on,
                 const uint8_t* off, int64_t i, int64_t n) {
  // Each byte comes from the sum before it moves, so `out` holds the window centred on this row.
  // The arithmetic is modulo 2^16, so a sum pushed past 65535 by `on` comes back exact once `off`
  // is subtracted.
  for (; i < n; ++i) {
    out[i] = static_cast<uint8_t>(d(sum[i]));
    if (On) sum[i] = static_cast<uint16_t>(sum[i] + on[i]);
    if (Off) sum[i] = static_cast<uint16_t>(sum[i] - off[i]);
  }
}

// Starts at i so the vector loops can hand over their tail; box_row starts at a x 4 with a = r, so
// i - behind is never negative.
void windows_plain(const uint16_t* prefix, int64_t ahead, int64_t behind, const DivideU16& d,
                   uint8_t* out, int64_t i, int64_t i1) {
  for (; i < i1; ++i)
    out[i] = static_cast<uint8_t>(d(static_cast<uint16_t>(prefix[i + ahead] - prefix[i - behind])));
}

#if defined(__SSE2__)

// ---- SSE2: 8 lanes ----

struct Div128 {
  __m128i m, s1, s2;
  explicit Div128(const DivideU16& d)
      : m(_mm_set1_epi16(static_cast<int16_t>(d.m))), s1(_mm_cvtsi32_si128(d.shift1)),
        s2(_mm_cvtsi32_si128(d.shift2)) {}
  // t is the high half of v x m and never exceeds v, since m < 2^16. So v - t cannot go negative,
  // and t + ((v - t) >> shift1) stays within 16 bits before the final shift by shift2.
  __m128i operator()(__m128i v) const {
    const __m128i t = _mm_mulhi_epu16(v, m);
    return _mm_srl_epi16(_mm_add_epi16(t, _mm_srl_epi16(_mm_sub_epi16(v, t), s1)), s2);
  }
};

template <bool On, bool Off>
void slide_sse2(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on,
                const uint8_t* off, int64_t n) {
  const Div128 div(d);
  const __m128i zero = _mm_setzero_si128();
  int64_t i = 0;
  // Handles 16 lanes per step as two vectors of eight sums. Quotients are at most 255 (a sum of c
  // bytes divided by c), so the saturating pack keeps them unchanged.
  for (; i + 16 <= n; i += 16) {
    auto* s = reinterpret_cast<__m128i*>(sum + i);
    __m128i lo = _mm_loadu_si128(s), hi = _mm_loadu_si128(s + 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(div(lo), div(hi)));
    if (On) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(on + i));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(b, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(b, zero));
    }
    if (Off) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(off + i));
      lo = _mm_sub_epi16(lo, _mm_unpacklo_epi8(b, zero));
      hi = _mm_sub_epi16(hi, _mm_unpackhi_epi8(b, zero));
    }
    _mm_storeu_si128(s, lo);
    _mm_storeu_si128(s + 1, hi);
  }
  // The last fewer-than-16 lanes go through the per-lane loop, starting from i.
  slide_plain<On, Off>(sum, d, out, on, off, i, n);
}

void windows_sse2(const uint16_t* prefix, int64_t ahead, int64_t behind, const DivideU16& d,
                  uint8_t* out, int64_t i0, int64_t i1) {
  const Div128 div(d);
  int64_t i = i0;
  for (; i + 16 <= i1; i += 16) {
    auto at = [&](int64_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix + k)); };
    // Both subtractions wrap in 16 bits, like windows_plain, giving the window sum for each of
    // eight lanes.
    const __m128i lo = _mm_sub_epi16(at(i + ahead), at(i - behind));
    const __m128i hi = _mm_sub_epi16(at(i + 8 + ahead), at(i + 8 - behind));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(div(lo), div(hi)));
  }
  windows_plain(prefix, ahead, behind, d, out, i, i1);
}

// ---- AVX2: 16 lanes ----

MORLITH_TARGET_BEGIN("avx2")

struct Div256 {
  __m256i m;
  __m128i s1, s2;
  explicit Div256(const DivideU16& d)
      : m(_mm256_set1_epi16(static_cast<int16_t>(d.m))), s1(_mm_cvtsi32_si128(d.shift1)),
        s2(_mm_cvtsi32_si128(d.shift2)) {}
  __m256i operator()(__m256i v) const {
    const __m256i t = _mm256_mulhi_epu16(v, m);
    return _mm256_srl_epi16(_mm256_add_epi16(t, _mm256_srl_epi16(_mm256_sub_epi16(v, t), s1)), s2);
  }
};

// 32 bytes from two vectors of 16 lanes, in lane order.
inline __m256i pack32(__m256i lo, __m256i hi) {
  // The pack works within each 128-bit half, giving the qwords lo 0-7, hi 0-7, lo 8-15, hi 8-15.
  // The permute 0xD8 reorders them as qwords 0, 2, 1, 3, so all 32 bytes come out in lane order.
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
}

template <bool On, bool Off>
void slide_avx2(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on,
                const uint8_t* off, int64_t n) {
  const Div256 div(d);
  int64_t i = 0;
  for (; i + 32 <= n; i += 32) {
    auto* s = reinterpret_cast<__m256i*>(sum + i);
    __m256i lo = _mm256_loadu_si256(s), hi = _mm256_loadu_si256(s + 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pack32(div(lo), div(hi)));
    if (On) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(on + i));
      // The low 16 incoming bytes widen into lo's lanes and the high 16 into hi's, matching the
      // sum layout.
      lo = _mm256_add_epi16(lo, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b)));
      hi = _mm256_add_epi16(hi, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b, 1)));
    }
    if (Off) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(off + i));
      lo = _mm256_sub_epi16(lo, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b)));
      hi = _mm256_sub_epi16(hi, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b, 1)));
    }
    _mm256_storeu_si256(s, lo);
    _mm256_storeu_si256(s + 1, hi);
  }
  slide_plain<On, Off>(sum, d, out, on, off, i, n);
}

void windows_avx2(const uint16_t* prefix, int64_t ahead, int64_t behind, const DivideU16& d,
                  uint8_t* out, int64_t i0, int64_t i1) {
  const Div256 div(d);
  int64_t i = i0;
  for (; i + 32 <= i1; i += 32) {
    auto at = [&](int64_t k) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + k)); };
    const __m256i lo = _mm256_sub_epi16(at(i + ahead), at(i - behind));
    const __m256i hi = _mm256_sub_epi16(at(i + 16 + ahead), at(i + 16 - behind));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pack32(div(lo), div(hi)));
  }
  windows_plain(prefix, ahead, behind, d, out, i, i1);
}

MORLITH_TARGET_END

const bool kHaveAvx2 = [] {
  // Evaluated once during static initialisation; every later dispatch reads this flag, and the
  // AVX2 functions are reached only when it is true.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

template <bool On, bool Off>
void slide(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on, const uint8_t* off,
           int64_t n) {
  if (kHaveAvx2)
    slide_avx2<On, Off>(sum, d, out, on, off, n);
  else
    slide_sse2<On, Off>(sum, d, out, on, off, n);
}

#else

template <bool On, bool Off>
void slide(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on, const uint8_t* off,
           int64_t n) {
  slide_plain<On, Off>(sum, d, out, on, off, 0, n);
}

#endif

}  // namespace

// The null tests run once per call here, so each template instance loops without testing per lane.
void emit_and_slide16(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on,
                      const uint8_t* off, int64_t n) {
  if (on && off)
    slide<true, true>(sum, d, out, on, off, n);
  else if (on)
    slide<true, false>(sum, d, out, on, off, n);
  else if (off)
    slide<false, true>(sum, d, out, on, off, n);
  else
    slide<false, false>(sum, d, out, on, off, n);
}

// Writes out[i0, i1); prefix must be readable from i0 - behind up to i1 - 1 + ahead.
void emit_window_sums16(const uint16_t* prefix, int64_t ahead, int64_t behind, const DivideU16& d,
                        uint8_t* out, int64_t i0, int64_t i1) {
#if defined(__SSE2__)
  if (kHaveAvx2)
    windows_avx2(prefix, ahead, behind, d, out, i0, i1);
  else
    windows_sse2(prefix, ahead, behind, d, out, i0, i1);
#else
  windows_plain(prefix, ahead, behind, d, out, i0, i1);
#endif
}

}  // namespace mrl
