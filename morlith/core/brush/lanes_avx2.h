// Eight 32-bit lanes on AVX2: the lane type the AVX2 pixel kernels are
// written over (lane_kernels.h). Values are unsigned unless a function's name
// says signed; products and shifts are those of the plain kernels, lane by
// lane. Included only by the AVX2 kernel file; everything here is compiled
// for AVX2 alone, so nothing of it may be called before the processor has
// been checked.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "morlith/core/pixels/target_region.h"

MORLITH_TARGET_BEGIN("avx2")

namespace mrl::avx2 {

struct F {
  __m256 v;
  static F of(float x) { return {_mm256_set1_ps(x)}; }
};

struct U {
  __m256i v;
  using Float = F;
  static constexpr int kLanes = 8;

  static U of(uint32_t x) { return {_mm256_set1_epi32(static_cast<int32_t>(x))}; }
  static U iota() { return {_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)}; }
  static U load16(const uint16_t* p) {
    return {_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))};
  }
  static U load8(const uint8_t* p) {
    return {_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
  }
  static U load32(const uint32_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
  static bool uniform(const uint16_t* p);  // the lanes' pixels at p are one value
  void store32(uint32_t* p) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
};

inline U operator+(U a, U b) { return {_mm256_add_epi32(a.v, b.v)}; }
inline U operator-(U a, U b) { return {_mm256_sub_epi32(a.v, b.v)}; }
inline U operator*(U a, U b) { return {_mm256_mullo_epi32(a.v, b.v)}; }  // low 32 bits
inline U operator&(U a, U b) { return {_mm256_and_si256(a.v, b.v)}; }
inline U operator|(U a, U b) { return {_mm256_or_si256(a.v, b.v)}; }
inline U operator~(U a) { return {_mm256_xor_si256(a.v, _mm256_set1_epi32(-1))}; }
inline U operator>>(U a, int n) {  // logical
  if (__builtin_constant_p(n)) return {_mm256_srli_epi32(a.v, n)};
  return {_mm256_srl_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline U operator<<(U a, int n) {
  if (__builtin_constant_p(n)) return {_mm256_slli_epi32(a.v, n)};
  return {_mm256_sll_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline U sra(U a, int n) { return {_mm256_srai_epi32(a.v, n)}; }  // signed, arithmetic
inline U min_u(U a, U b) { return {_mm256_min_epu32(a.v, b.v)}; }
inline U max_u(U a, U b) { return {_mm256_max_epu32(a.v, b.v)}; }
inline U min_s(U a, U b) { return {_mm256_min_epi32(a.v, b.v)}; }
inline U max_s(U a, U b) { return {_mm256_max_epi32(a.v, b.v)}; }
inline U abs_s(U a) { return {_mm256_abs_epi32(a.v)}; }

// Comparisons give all-ones lanes where true.
inline U eq(U a, U b) { return {_mm256_cmpeq_epi32(a.v, b.v)}; }
inline U gt_s(U a, U b) { return {_mm256_cmpgt_epi32(a.v, b.v)}; }
inline U ge_u(U a, U b) { return eq(max_u(a, b), a); }
inline U lt_u(U a, U b) { return ~ge_u(a, b); }
inline U gt_u(U a, U b) { return lt_u(b, a); }
inline U sel(U mask, U yes, U no) { return {_mm256_blendv_epi8(no.v, yes.v, mask.v)}; }
inline bool none(U mask) { return _mm256_testz_si256(mask.v, mask.v) != 0; }
inline bool all(U mask) { return _mm256_movemask_epi8(mask.v) == -1; }
inline uint32_t lane0(U a) { return static_cast<uint32_t>(_mm256_cvtsi256_si32(a.v)); }
inline U broadcast0(U a) { return {_mm256_broadcastd_epi32(_mm256_castsi256_si128(a.v))}; }

// (a x b) >> 16 and (a x b) mod 2^16 for a, b below 2^16: one 16-bit
// multiply, the high halves of the lanes being 0.
inline U mulhi16(U a, U b) { return {_mm256_mulhi_epu16(a.v, b.v)}; }
inline U mullo16(U a, U b) { return {_mm256_mullo_epi16(a.v, b.v)}; }
// (a x b) >> 32 per lane, unsigned.
inline U mulhi(U a, U b) {
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a.v, b.v), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a.v, 32), _mm256_srli_epi64(b.v, 32));
  return {_mm256_blend_epi32(even, odd, 0xAA)};
}

// The low and high halves of 64-bit table entries at the lanes' indices.
inline void gather64(const uint64_t* table, U index, U& lo, U& hi) {
  const int* t = reinterpret_cast<const int*>(table);
  lo = {_mm256_i32gather_epi32(t, index.v, 8)};
  hi = {_mm256_i32gather_epi32(t + 1, index.v, 8)};
}

// True when the eight RGBA64 pixels at p are one value.
inline bool U::uniform(const uint16_t* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
  const __m256i first = _mm256_permute4x64_epi64(lo, 0);
  const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi64(lo, first), _mm256_cmpeq_epi64(hi, first));
  return _mm256_movemask_epi8(same) == -1;
}

// Eight RGBA64 pixels as four channel lanes, and back (each value below 2^16).
inline void load_pixels(const uint16_t* p, U& r, U& g, U& b, U& a) {
  const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i lo =
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), order);
  const __m256i hi =
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16)), order);
  const __m256i rg = _mm256_permute2x128_si256(lo, hi, 0x20);
  const __m256i ba = _mm256_permute2x128_si256(lo, hi, 0x31);
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  r = {_mm256_and_si256(rg, low)};
  g = {_mm256_srli_epi32(rg, 16)};
  b = {_mm256_and_si256(ba, low)};
  a = {_mm256_srli_epi32(ba, 16)};
}
inline void store_pixels(uint16_t* p, U r, U g, U b, U a) {
  const __m256i rg = _mm256_or_si256(r.v, _mm256_slli_epi32(g.v, 16));
  const __m256i ba = _mm256_or_si256(b.v, _mm256_slli_epi32(a.v, 16));
  const __m256i lo = _mm256_unpacklo_epi32(rg, ba);  // pixels 0 1 | 4 5
  const __m256i hi = _mm256_unpackhi_epi32(rg, ba);  // pixels 2 3 | 6 7
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(lo, hi, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
}

// Single precision, lane by lane as the plain code computes it.
inline F to_float(U a) { return {_mm256_cvtepi32_ps(a.v)}; }  // values below 2^31
inline F operator+(F a, F b) { return {_mm256_add_ps(a.v, b.v)}; }
inline F operator-(F a, F b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline F operator*(F a, F b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline F sqrt(F a) { return {_mm256_sqrt_ps(a.v)}; }
inline U lt(F a, F b) { return {_mm256_castps_si256(_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ))}; }
inline U gt(F a, F b) { return {_mm256_castps_si256(_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ))}; }
inline U ge(F a, F b) { return {_mm256_castps_si256(_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ))}; }
inline F sel(U mask, F yes, F no) { return {_mm256_blendv_ps(no.v, yes.v, _mm256_castsi256_ps(mask.v))}; }
inline U trunc_s(F a) { return {_mm256_cvttps_epi32(a.v)}; }  // values below 2^31

// trunc(m x (1 / 65535) x alpha) in double precision, per lane.
inline U double_weight(U m, U alpha) {
  const __m256d k = _mm256_set1_pd(1.0 / 65535.0);
  const __m128i m_lo = _mm256_castsi256_si128(m.v), m_hi = _mm256_extracti128_si256(m.v, 1);
  const __m128i a_lo = _mm256_castsi256_si128(alpha.v), a_hi = _mm256_extracti128_si256(alpha.v, 1);
  const __m256d lo = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(m_lo), k), _mm256_cvtepi32_pd(a_lo));
  const __m256d hi = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(m_hi), k), _mm256_cvtepi32_pd(a_hi));
  return {_mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo))};
}

}  // namespace mrl::avx2

MORLITH_TARGET_END
