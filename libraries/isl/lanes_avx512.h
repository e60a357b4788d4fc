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

  // ---- 32-bit lanes and exact double arithmetic (the sharpeners)
  static constexpr int64_t kWords = kBytes / 4;  // 32-bit values a register
  // kWords bytes widened to 32 bits.
  static V widen32(const uint8_t* p) { return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
  // kWords 32-bit values (0..255) stored as bytes.
  static void store_bytes32(uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtusepi32_epi8(v));
  }
  static V mullo32(V a, V b) { return _mm512_mullo_epi32(a, b); }
  static V sub32(V a, V b) { return _mm512_sub_epi32(a, b); }
  static V abs32(V a) { return _mm512_abs_epi32(a); }
  static V clamp32(V a, int32_t lo, int32_t hi) {
    return _mm512_min_epi32(_mm512_max_epi32(a, _mm512_set1_epi32(lo)), _mm512_set1_epi32(hi));
  }
  // a where m > t, else b.
  static V select_gt32(V m, int32_t t, V a, V b) {
    return _mm512_mask_mov_epi32(b, _mm512_cmpgt_epi32_mask(m, _mm512_set1_epi32(t)), a);
  }
  // trunc(double(v) + double(d) x k + 0.5) in each lane, in double precision.
  static V add_scaled_rounded(V v, V d, double k) {
    const __m512d kk = _mm512_set1_pd(k), half = _mm512_set1_pd(0.5);
    auto part = [&](__m256i vh, __m256i dh) {
      const __m512d x = _mm512_add_pd(_mm512_cvtepi32_pd(vh), _mm512_mul_pd(_mm512_cvtepi32_pd(dh), kk));
      return _mm512_cvttpd_epi32(_mm512_add_pd(x, half));
    };
    const __m256i lo = part(_mm512_castsi512_si256(v), _mm512_castsi512_si256(d));
    const __m256i hi = part(_mm512_extracti64x4_epi64(v, 1), _mm512_extracti64x4_epi64(d, 1));
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
  }

  // ---- the pixel conversions
  static V mullo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
  static V cmpeq16(V a, V b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
  static V and_(V a, V b) { return _mm512_and_si512(a, b); }
  static V andnot(V a, V b) { return _mm512_andnot_si512(a, b); }
  static V or_(V a, V b) { return _mm512_or_si512(a, b); }
  // The fourth 16-bit value of each group of four copied to all four.
  static V spread_fourth16(V a) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(a, 0xFF), 0xFF); }
  // Bytes picked within each 128-bit part by the table (0x80: zero).
  static V shuffle8(V a, V table) { return _mm512_shuffle_epi8(a, table); }
  // 16 bytes from p in every 128-bit part.
  static V load_repeated16(const uint8_t* p) {
    return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  // The low 8 bytes of each 128-bit part, stored `apart` bytes apart.
  static void store_low8_each(uint8_t* p, int64_t apart, V a) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm512_castsi512_si128(a));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + apart), _mm512_extracti32x4_epi32(a, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 2 * apart), _mm512_extracti32x4_epi32(a, 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 3 * apart), _mm512_extracti32x4_epi32(a, 3));
  }
  template <int N>
  static V srli32(V a) {
    return _mm512_srli_epi32(a, N);
  }
  template <int N>
  static V slli32(V a) {
    return _mm512_slli_epi32(a, N);
  }
  // Byte `N` of every 32-bit value.
  template <int N>
  static V byte32(V a) {
    return _mm512_and_si512(_mm512_srli_epi32(a, 8 * N), _mm512_set1_epi32(0xFF));
  }
  static __m512 to_float(V a) { return _mm512_cvtepi32_ps(a); }
  static __m512 set1_f(float v) { return _mm512_set1_ps(v); }
  static __m512 mul_f(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
  static __m512 div_f(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
  static V trunc_f(__m512 a) { return _mm512_cvttps_epi32(a); }
  static V min32(V a, V b) { return _mm512_min_epi32(a, b); }
  static V cmpeq32(V a, V b) { return _mm512_maskz_mov_epi32(_mm512_cmpeq_epi32_mask(a, b), _mm512_set1_epi32(-1)); }
  static V set1_32u(uint32_t v) { return _mm512_set1_epi32(int32_t(v)); }
  // a where m is all ones, else b (m from a comparison).
  static V select(V m, V a, V b) { return _mm512_ternarylogic_epi32(m, a, b, 0xCA); }
  static V set1_64(uint64_t v) { return _mm512_set1_epi64(int64_t(v)); }
  // The 16 bytes at p in parts 0 and 1, those at p + apart in parts 2 and 3.
  static V load_pairs16(const uint8_t* p, int64_t apart) {
    const __m512i lo = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m512i hi = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + apart)));
    return _mm512_mask_mov_epi64(lo, 0xF0, hi);
  }
  // The 32-bit values of a register in reverse order.
  static V reverse32(V a) {
    return _mm512_permutexvar_epi32(_mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), a);
  }
  // The 64-bit values of a register in reverse order.
  static V reverse64(V a) { return _mm512_permutexvar_epi64(_mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0), a); }
  // The bytes of a register in reverse order.
  static V reverse8(V a) {
    const __m512i r = _mm512_shuffle_epi8(a, _mm512_broadcast_i32x4(_mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                                                                  5, 4, 3, 2, 1, 0)));
    return _mm512_shuffle_i64x2(r, r, 0x1B);
  }
  // 64-bit values 0, 2, 4, ... (odd: 1, 3, 5, ...) of a then b.
  static V even64(V a, V b) {
    return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
  }
  static V odd64(V a, V b) { return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), b); }
  // 64-bit values 0, 2, 4, 6 of a and b in turn: a0 b0 a2 b2 a4 b4 a6 b6.
  static V interleave_even64(V a, V b) {
    return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 8, 2, 10, 4, 12, 6, 14), b);
  }
  // 64-bit values 0 .. 3 (4 .. 7) of a and b in turn: a0 b0 a1 b1 a2 b2 a3 b3.
  static V interleave_lo64(V a, V b) {
    return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), b);
  }
  static V interleave_hi64(V a, V b) {
    return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), b);
  }
  // Pairs of 64-bit values of a and b in turn, from the first (fifth):
  // a0 a1 b0 b1 a2 a3 b2 b3 (a4 a5 b4 b5 a6 a7 b6 b7): the pixels that
  // unpacklo8 / unpackhi8 split by 128-bit part, back in their order.
  static V pairs_lo64(V a, V b) {
    return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), b);
  }
  static V pairs_hi64(V a, V b) {
    return _mm512_permutex2var_epi64(a, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), b);
  }
  // The 64-bit values N .. 7 of lo, then 0 .. N - 1 of hi.
  template <int N>
  static V align64(V hi, V lo) {
    return _mm512_alignr_epi64(hi, lo, N);
  }
  // Bytes of each 128-bit part's low (high) half of a and b in turn.
  static V unpacklo8(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
  static V unpackhi8(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
  // Unsigned bytes of a times signed bytes of b, neighbours summed into 16 bits.
  static V maddubs(V a, V b) { return _mm512_maddubs_epi16(a, b); }
  // kN 16-bit values (0..255) stored as bytes.
  static void store_bytes16(uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtusepi16_epi8(v));
  }
  // ---- the resampler's gathers
  // kBytes / 8 eight-byte pieces, from base + at[i].
  static V gather64(const uint8_t* base, const int64_t* at) { return _mm512_i64gather_epi64(load(at), base, 1); }
  // The bytes of the low (high) half of g widened to 16 bits.
  static V widen_low(V g) { return _mm512_cvtepu8_epi16(_mm512_castsi512_si256(g)); }
  static V widen_high(V g) { return _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(g, 1)); }
  // Value i of w in every 32-bit place of 128-bit part i, of the first
  // (half 0) or the second half of the parts a register of w covers.
  static V per_part32(const int32_t* w, int half) {
    const __m512i v = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
    return _mm512_permutexvar_epi32(half ? _mm512_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7)
                                         : _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
                                    v);
  }
  // Four registers of 32-bit values (0..255) stored as kBytes bytes, past
  // the caches (p aligned to kBytes).
  static void stream_bytes32x4(uint8_t* p, V a, V b, V c, V d) {
    __m512i v = _mm512_castsi128_si512(_mm512_cvtusepi32_epi8(a));
    v = _mm512_inserti32x4(v, _mm512_cvtusepi32_epi8(b), 1);
    v = _mm512_inserti32x4(v, _mm512_cvtusepi32_epi8(c), 2);
    v = _mm512_inserti32x4(v, _mm512_cvtusepi32_epi8(d), 3);
    _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
  }
  static void fence() { _mm_sfence(); }
  // ---- double lanes (the warps' coordinates)
  using D = __m512d;
  using M = __mmask8;
  static constexpr int64_t kD = 8;
  static D load_d(const double* p) { return _mm512_loadu_pd(p); }
  static D set1_d(double v) { return _mm512_set1_pd(v); }
  // v, v + 1, v + 2, ...
  static D count_d(double v) { return _mm512_add_pd(_mm512_set1_pd(v), _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7)); }
  static D add_d(D a, D b) { return _mm512_add_pd(a, b); }
  static D sub_d(D a, D b) { return _mm512_sub_pd(a, b); }
  static D mul_d(D a, D b) { return _mm512_mul_pd(a, b); }
  static D div_d(D a, D b) { return _mm512_div_pd(a, b); }
  static D floor_d(D a) { return _mm512_roundscale_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
  static M ge_d(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
  static M le_d(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
  static M lt_d(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
  static M ne_d(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
  static M and_m(M a, M b) { return M(a & b); }
  static uint32_t bits(M m) { return uint32_t(m); }
  // The lanes truncated to 32-bit integers, stored.
  static void store_trunc32(int32_t* p, D v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvttpd_epi32(v));
  }
  // ---- the warps' sampler: one pixel of four bytes a 32-bit lane
  static V gather32(const uint8_t* base, V offsets) { return _mm512_i32gather_epi32(offsets, base, 1); }
  static V max32(V a, V b) { return _mm512_max_epi32(a, b); }
  static V madd16(V a, V b) { return _mm512_madd_epi16(a, b); }
  // a stored where the byte of keep for its lane is not 0.
  static void store_kept32(int32_t* p, const uint8_t* keep, V a) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep));
    _mm512_mask_storeu_epi32(p, _mm_cmpneq_epi8_mask(k, _mm_setzero_si128()), a);
  }
  template <int N>
  static V srli32v(V a) { return _mm512_srli_epi32(a, N); }
  static D min_d(D a, D b) { return _mm512_min_pd(a, b); }
  // max(a, b), b where a is NaN.
  static D max_d(D a, D b) { return _mm512_max_pd(a, b); }
  // Gathered where the lane of m is all ones, else fill.
  static V gather32_or(const uint8_t* base, V offsets, V m, V fill) {
    return _mm512_mask_i32gather_epi32(fill, _mm512_test_epi32_mask(m, m), offsets, base, 1);
  }
  static V cmpgt32(V a, V b) { return _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(a, b), _mm512_set1_epi32(-1)); }
  // ---- the fills: one pixel of four bytes a 32-bit lane
  // Bit i: lane i of a equals lane i of b.
  static uint32_t eq32_bits(V a, V b) { return uint32_t(_mm512_cmpeq_epi32_mask(a, b)); }
  // ---- 64-bit lanes: one RGBA64 pixel a lane (the merge)
  static constexpr int64_t kPixels64 = kBytes / 8;
  template <int N>
  static V srli64(V a) { return _mm512_srli_epi64(a, N); }
  template <int N>
  static V slli64(V a) { return _mm512_slli_epi64(a, N); }
  static V cmpeq64(V a, V b) { return _mm512_maskz_mov_epi64(_mm512_cmpeq_epi64_mask(a, b), _mm512_set1_epi64(-1)); }
  static V cmpgt64(V a, V b) { return _mm512_maskz_mov_epi64(_mm512_cmpgt_epi64_mask(a, b), _mm512_set1_epi64(-1)); }
  // Low 32 bits of a times those of b, in 64 bits.
  static V mul32x32(V a, V b) { return _mm512_mul_epu32(a, b); }
  // Lanes of small non-negative 64-bit integers as doubles, and back (truncated).
  static D int64_to_d(V a) { return _mm512_cvtepi32_pd(_mm512_cvtepi64_epi32(a)); }
  static V d_to_int64(D a) { return _mm512_cvtepu32_epi64(_mm512_cvttpd_epi32(a)); }
  static bool all_zero(V a) { return _mm512_test_epi64_mask(a, a) == 0; }
  static D sqrt_d(D a) { return _mm512_sqrt_pd(a); }
  static M eq_d(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
  static M or_m(M a, M b) { return M(a | b); }
  // a where m, else b.
  static D select_d(M m, D a, D b) { return _mm512_mask_blend_pd(m, b, a); }
  static void store_d(double* p, D a) { _mm512_storeu_pd(p, a); }
};

}  // namespace
}  // namespace isl
