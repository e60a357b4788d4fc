// Four 32-bit lanes on SSE4.1: the same interface as lanes_avx2.h at half the
// width. Included only by the SSE4.1 kernel file; everything here is compiled
// for SSE4.1 alone.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "morlith/core/pixels/target_region.h"

MORLITH_TARGET_BEGIN("sse4.1")

namespace mrl::sse41 {

struct F {
  __m128 v;
  static F of(float x) { return {_mm_set1_ps(x)}; }
};

struct U {
  __m128i v;
  using Float = F;
  static constexpr int kLanes = 4;

  static U of(uint32_t x) { return {_mm_set1_epi32(static_cast<int32_t>(x))}; }
  static U iota() { return {_mm_setr_epi32(0, 1, 2, 3)}; }
  // Reads only 8 bytes, the four uint16 values at p, and zero-extends each into its own 32-bit
  // lane.
  static U load16(const uint16_t* p) {
    return {_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
  }
  // memcpy reads exactly the four bytes the lanes need, at any alignment, before each byte is
  // zero-extended to 32 bits.
  static U load8(const uint8_t* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return {_mm_cvtepu8_epi32(_mm_cvtsi32_si128(w))};
  }
  static U load32(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
  static bool uniform(const uint16_t* p);  // the lanes' pixels at p are one value
  void store32(uint32_t* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

inline U operator+(U a, U b) { return {_mm_add_epi32(a.v, b.v)}; }
inline U operator-(U a, U b) { return {_mm_sub_epi32(a.v, b.v)}; }
inline U operator*(U a, U b) { return {_mm_mullo_epi32(a.v, b.v)}; }  // low 32 bits
inline U operator&(U a, U b) { return {_mm_and_si128(a.v, b.v)}; }
inline U operator|(U a, U b) { return {_mm_or_si128(a.v, b.v)}; }
inline U operator~(U a) { return {_mm_xor_si128(a.v, _mm_set1_epi32(-1))}; }
// __builtin_constant_p chooses the immediate-count form when n is known at compile time; otherwise
// the count goes through a register, and a count of 32 or more yields 0 in every lane.
inline U operator>>(U a, int n) {  // logical
  if (__builtin_constant_p(n)) return {_mm_srli_epi32(a.v, n)};
  return {_mm_srl_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline U operator<<(U a, int n) {
  if (__builtin_constant_p(n)) return {_mm_slli_epi32(a.v, n)};
  return {_mm_sll_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline U sra(U a, int n) { return {_mm_srai_epi32(a.v, n)}; }  // signed, arithmetic
inline U min_u(U a, U b) { return {_mm_min_epu32(a.v, b.v)}; }
inline U max_u(U a, U b) { return {_mm_max_epu32(a.v, b.v)}; }
inline U min_s(U a, U b) { return {_mm_min_epi32(a.v, b.v)}; }
inline U max_s(U a, U b) { return {_mm_max_epi32(a.v, b.v)}; }
inline U abs_s(U a) { return {_mm_abs_epi32(a.v)}; }

inline U eq(U a, U b) { return {_mm_cmpeq_epi32(a.v, b.v)}; }
inline U gt_s(U a, U b) { return {_mm_cmpgt_epi32(a.v, b.v)}; }
// SSE4.1 has no unsigned compare, so a >= b is tested as max_u(a, b) == a. With a = 0xFFFFFFFF and
// b = 1 this gives true, where gt_s would read a as -1.
inline U ge_u(U a, U b) { return eq(max_u(a, b), a); }
inline U lt_u(U a, U b) { return ~ge_u(a, b); }
inline U gt_u(U a, U b) { return lt_u(b, a); }
// blendv_epi8 chooses byte by byte from each byte's top bit. The all-ones or all-zero lanes from
// the comparisons therefore pick whole lanes.
inline U sel(U mask, U yes, U no) { return {_mm_blendv_epi8(no.v, yes.v, mask.v)}; }
inline bool none(U mask) { return _mm_testz_si128(mask.v, mask.v) != 0; }
// movemask sets one bit per byte, so 0xFFFF means the top bit of all 16 bytes is set.
inline bool all(U mask) { return _mm_movemask_epi8(mask.v) == 0xFFFF; }
inline uint32_t lane0(U a) { return static_cast<uint32_t>(_mm_cvtsi128_si32(a.v)); }
inline U broadcast0(U a) { return {_mm_shuffle_epi32(a.v, 0)}; }

// (a x b) >> 16 and (a x b) mod 2^16 for a, b below 2^16: one 16-bit
// multiply, the high halves of the lanes being 0.
inline U mulhi16(U a, U b) { return {_mm_mulhi_epu16(a.v, b.v)}; }
inline U mullo16(U a, U b) { return {_mm_mullo_epi16(a.v, b.v)}; }
// mul_epu32 multiplies lanes 0 and 2 into 64-bit products, and the shift leaves their high halves
// in lanes 0 and 2. The odd lanes are moved down, multiplied the same way, and their high halves
// already sit in lanes 1 and 3. Example: lane 0 = 0x10000 times 0x10000 gives 2^32, so that lane's
// result is 1.
inline U mulhi(U a, U b) {
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(a.v, b.v), 32);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a.v, 32), _mm_srli_epi64(b.v, 32));
  // Blend mask 0xCC takes 16-bit words 2, 3, 6 and 7, which are 32-bit lanes 1 and 3, from odd.
  return {_mm_blend_epi16(even, odd, 0xCC)};
}

// SSE4.1 has no gather: the four entries are read one by one.
inline void gather64(const uint64_t* table, U index, U& lo, U& hi) {
  alignas(16) uint32_t i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), index.v);
  // _mm_set_epi64x takes its high element first, so entry 0 lands in the low 64 bits.
  const __m128i e01 = _mm_set_epi64x(static_cast<int64_t>(table[i[1]]), static_cast<int64_t>(table[i[0]]));
  const __m128i e23 = _mm_set_epi64x(static_cast<int64_t>(table[i[3]]), static_cast<int64_t>(table[i[2]]));
  const __m128i a = _mm_shuffle_epi32(e01, 0xD8);  // lo0 lo1 hi0 hi1
  const __m128i b = _mm_shuffle_epi32(e23, 0xD8);
  // Joining the 64-bit halves of a and b gives lo = lo0 lo1 lo2 lo3 and hi = hi0 hi1 hi2 hi3.
  lo = {_mm_unpacklo_epi64(a, b)};
  hi = {_mm_unpackhi_epi64(a, b)};
}

// Each RGBA64 pixel is one 64-bit element, so the four pixels take 32 bytes read as two loads.
// Each element is compared with pixel 0, which is copied into both halves of first.
inline bool U::uniform(const uint16_t* p) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  const __m128i first = _mm_unpacklo_epi64(lo, lo);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi64(lo, first), _mm_cmpeq_epi64(hi, first));
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// Four RGBA64 pixels as four channel lanes, and back.
inline void load_pixels(const uint16_t* p, U& r, U& g, U& b, U& a) {
  // A load holds two pixels as rg0 ba0 rg1 ba1. Shuffle 0xD8 reorders this to rg0 rg1 ba0 ba1, so
  // the 64-bit unpacks give rg for pixels 0 to 3 and ba for pixels 0 to 3.
  const __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 0xD8);
  const __m128i y = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 0xD8);
  const __m128i rg = _mm_unpacklo_epi64(x, y);
  const __m128i ba = _mm_unpackhi_epi64(x, y);
  const __m128i low = _mm_set1_epi32(0xFFFF);
  r = {_mm_and_si128(rg, low)};
  g = {_mm_srli_epi32(rg, 16)};
  b = {_mm_and_si128(ba, low)};
  a = {_mm_srli_epi32(ba, 16)};
}
// Each channel must be below 2^16, or it spills into its neighbour when packed two to a lane.
inline void store_pixels(uint16_t* p, U r, U g, U b, U a) {
  const __m128i rg = _mm_or_si128(r.v, _mm_slli_epi32(g.v, 16));
  const __m128i ba = _mm_or_si128(b.v, _mm_slli_epi32(a.v, 16));
  // unpacklo interleaves rg and ba lanes into pixels 0 and 1, and unpackhi into pixels 2 and 3.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi32(rg, ba));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi32(rg, ba));
}

// The conversion reads lanes as signed, so a lane of 2^31 or above becomes negative.
inline F to_float(U a) { return {_mm_cvtepi32_ps(a.v)}; }
inline F operator+(F a, F b) { return {_mm_add_ps(a.v, b.v)}; }
inline F operator-(F a, F b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F operator*(F a, F b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F sqrt(F a) { return {_mm_sqrt_ps(a.v)}; }
// These comparisons are false in any lane holding NaN.
inline U lt(F a, F b) { return {_mm_castps_si128(_mm_cmplt_ps(a.v, b.v))}; }
inline U gt(F a, F b) { return {_mm_castps_si128(_mm_cmpgt_ps(a.v, b.v))}; }
inline U ge(F a, F b) { return {_mm_castps_si128(_mm_cmpge_ps(a.v, b.v))}; }
inline F sel(U mask, F yes, F no) { return {_mm_blendv_ps(no.v, yes.v, _mm_castsi128_ps(mask.v))}; }
// Truncates toward zero; a value outside the int32 range gives 0x80000000.
inline U trunc_s(F a) { return {_mm_cvttps_epi32(a.v)}; }

inline U double_weight(U m, U alpha) {
  const __m128d k = _mm_set1_pd(1.0 / 65535.0);
  // Shuffle 0xEE moves lanes 2 and 3 down to positions 0 and 1, because _mm_cvtepi32_pd converts
  // only the low two lanes.
  const __m128i m_hi = _mm_shuffle_epi32(m.v, 0xEE), a_hi = _mm_shuffle_epi32(alpha.v, 0xEE);
  // m is multiplied by k first and then by alpha, the order of the per-lane formula.
  const __m128d lo = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(m.v), k), _mm_cvtepi32_pd(alpha.v));
  const __m128d hi = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(m_hi), k), _mm_cvtepi32_pd(a_hi));
  // Each cvttpd gives two results in its low 64 bits, and unpacklo puts lanes 0 and 1 before lanes
  // 2 and 3.
  return {_mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi))};
}

}  // namespace mrl::sse41

MORLITH_TARGET_END
