// 512-bit lanes for the imaging layer's kernels. Include only from a file
// compiled for AVX-512 (#pragma GCC target("avx512bw,avx512vl,avx512vnni")
// after its other includes); the names have internal linkage, so no other
// file can pick them up.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace isl {
namespace {

struct Avx512 {
  using V = __m512i;
  static constexpr int64_t kBytes = 64;

  static V load(const void* p) { return _mm512_loadu_si512(p); }
  static void store(void* p, V v) { _mm512_storeu_si512(p, v); }
  static V zero() { return _mm512_setzero_si512(); }
  static V set1_8(uint8_t v) { return _mm512_set1_epi8(char(v)); }
  static V set1_16(int16_t v) { return _mm512_set1_epi16(v); }
  static V set1_32(int32_t v) { return _mm512_set1_epi32(v); }

  // kBytes / 2 bytes widened to 16 bits.
  static V widen(const uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  static V add16(V a, V b) { return _mm512_add_epi16(a, b); }
  static V sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
  static V add32(V a, V b) { return _mm512_add_epi32(a, b); }
  static V unpacklo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
  static V unpackhi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
  // acc + the pair sums a0 w0 + a1 w1 of 16-bit pairs, in 32 bits (VNNI).
  static V dot16(V acc, V a, V w) { return _mm512_dpwssd_epi32(acc, a, w); }
  template <int N>
  static V srai32(V a) {
    return _mm512_srai_epi32(a, N);
  }
  template <int N>
  static V srli16(V a) {
    return _mm512_srli_epi16(a, N);
  }
  template <int N>
  static V slli16(V a) {
    return _mm512_slli_epi16(a, N);
  }
  // Two registers of 32-bit values to 16 bits, saturated, each 128-bit part
  // in place (the order unpacklo16 / unpackhi16 split them in).
  static V packs32(V lo, V hi) { return _mm512_packs_epi32(lo, hi); }
  // Two registers of 16-bit values (the first and second half of the bytes)
  // to bytes in order, saturated.
  static V bytes_of(V a, V b) {
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), _mm512_packus_epi16(a, b));
  }
  static V min8(V a, V b) { return _mm512_min_epu8(a, b); }
  static V max8(V a, V b) { return _mm512_max_epu8(a, b); }
  static V avg8(V a, V b) { return _mm512_avg_epu8(a, b); }
  static V add8(V a, V b) { return _mm512_add_epi8(a, b); }
  static V or8(V a, V b) { return _mm512_or_si512(a, b); }
  // acc + 1 in every byte where v >= c (unsigned).
  static V count_ge(V acc, V v, V c) {
    return _mm512_mask_sub_epi8(acc, _mm512_cmpge_epu8_mask(v, c), acc, _mm512_set1_epi8(-1));
  }
  // c where n >= at_least (unsigned), else t.
  static V pick_ge(V t, V c, V n, V at_least) { return _mm512_mask_mov_epi8(t, _mm512_cmpge_epu8_mask(n, at_least), c); }
};

}  // namespace
}  // namespace isl
