// 256-bit lanes for the imaging layer's kernels. Include only from a file
// compiled for AVX2 (#pragma GCC target("avx2") after its other includes);
// the names have internal linkage, so no other file can pick them up.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace isl {
namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr int64_t kBytes = 32;

  static V load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static V zero() { return _mm256_setzero_si256(); }
  static V set1_8(uint8_t v) { return _mm256_set1_epi8(char(v)); }
  static V set1_16(int16_t v) { return _mm256_set1_epi16(v); }
  static V set1_32(int32_t v) { return _mm256_set1_epi32(v); }

  // kBytes / 2 bytes widened to 16 bits.
  static V widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
  static V unpacklo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  static V unpackhi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  // acc + the pair sums a0 w0 + a1 w1 of 16-bit pairs, in 32 bits.
  static V dot16(V acc, V a, V w) { return _mm256_add_epi32(acc, _mm256_madd_epi16(a, w)); }
  template <int N>
  static V srai32(V a) {
    return _mm256_srai_epi32(a, N);
  }
  template <int N>
  static V srli16(V a) {
    return _mm256_srli_epi16(a, N);
  }
  template <int N>
  static V slli16(V a) {
    return _mm256_slli_epi16(a, N);
  }
  // Two registers of 32-bit values to 16 bits, saturated, each 128-bit part
  // in place (the order unpacklo16 / unpackhi16 split them in).
  static V packs32(V lo, V hi) { return _mm256_packs_epi32(lo, hi); }
  // Two registers of 16-bit values (the first and second half of the bytes)
  // to bytes in order, saturated.
  static V bytes_of(V a, V b) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8); }
  static V min8(V a, V b) { return _mm256_min_epu8(a, b); }
  static V max8(V a, V b) { return _mm256_max_epu8(a, b); }
  static V avg8(V a, V b) { return _mm256_avg_epu8(a, b); }
  static V add8(V a, V b) { return _mm256_add_epi8(a, b); }
  static V or8(V a, V b) { return _mm256_or_si256(a, b); }
  // acc + 1 in every byte where v >= c (unsigned).
  static V count_ge(V acc, V v, V c) { return _mm256_sub_epi8(acc, _mm256_cmpeq_epi8(_mm256_max_epu8(v, c), v)); }
  // c where n >= at_least (unsigned), else t.
  static V pick_ge(V t, V c, V n, V at_least) {
    return _mm256_blendv_epi8(t, c, _mm256_cmpeq_epi8(_mm256_max_epu8(n, at_least), n));
  }

  // ---- 32-bit lanes and exact double arithmetic (the sharpeners)
  static constexpr int64_t kWords = kBytes / 4;  // 32-bit values a register
  // kWords bytes widened to 32 bits.
  static V widen32(const uint8_t* p) { return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
  // kWords 32-bit values (0..255) stored as bytes.
  static void store_bytes32(uint8_t* p, V v) {
    const __m256i w = _mm256_packus_epi16(_mm256_packus_epi32(v, v), _mm256_setzero_si256());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p),
                     _mm_unpacklo_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
  }
  static V mullo32(V a, V b) { return _mm256_mullo_epi32(a, b); }
  static V sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
  static V abs32(V a) { return _mm256_abs_epi32(a); }
  static V clamp32(V a, int32_t lo, int32_t hi) {
    return _mm256_min_epi32(_mm256_max_epi32(a, _mm256_set1_epi32(lo)), _mm256_set1_epi32(hi));
  }
  // a where m > t, else b.
  static V select_gt32(V m, int32_t t, V a, V b) { return _mm256_blendv_epi8(b, a, _mm256_cmpgt_epi32(m, _mm256_set1_epi32(t))); }
  // trunc(double(v) + double(d) x k + 0.5) in each lane, in double precision.
  static V add_scaled_rounded(V v, V d, double k) {
    const __m256d kk = _mm256_set1_pd(k), half = _mm256_set1_pd(0.5);
    auto part = [&](__m128i vh, __m128i dh) {
      const __m256d x = _mm256_add_pd(_mm256_cvtepi32_pd(vh), _mm256_mul_pd(_mm256_cvtepi32_pd(dh), kk));
      return _mm256_cvttpd_epi32(_mm256_add_pd(x, half));
    };
    const __m128i lo = part(_mm256_castsi256_si128(v), _mm256_castsi256_si128(d));
    const __m128i hi = part(_mm256_extracti128_si256(v, 1), _mm256_extracti128_si256(d, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  }

  // ---- the pixel conversions
  static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V cmpeq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V or_(V a, V b) { return _mm256_or_si256(a, b); }
  // The fourth 16-bit value of each group of four copied to all four.
  static V spread_fourth16(V a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
  // Bytes picked within each 128-bit part by the table (0x80: zero).
  static V shuffle8(V a, V table) { return _mm256_shuffle_epi8(a, table); }
  // 16 bytes from p in every 128-bit part.
  static V load_repeated16(const uint8_t* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  // The low 8 bytes of each 128-bit part, stored `apart` bytes apart.
  static void store_low8_each(uint8_t* p, int64_t apart, V a) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(a));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + apart), _mm256_extracti128_si256(a, 1));
  }
  template <int N>
  static V srli32(V a) {
    return _mm256_srli_epi32(a, N);
  }
  template <int N>
  static V slli32(V a) {
    return _mm256_slli_epi32(a, N);
  }
  // Byte `N` of every 32-bit value.
  template <int N>
  static V byte32(V a) {
    return _mm256_and_si256(_mm256_srli_epi32(a, 8 * N), _mm256_set1_epi32(0xFF));
  }
  // min(trunc(float(c) x f), 255) in each 32-bit lane, f and the product in single precision.
  static __m256 to_float(V a) { return _mm256_cvtepi32_ps(a); }
  static __m256 set1_f(float v) { return _mm256_set1_ps(v); }
  static __m256 mul_f(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
  static __m256 div_f(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
  static V trunc_f(__m256 a) { return _mm256_cvttps_epi32(a); }
  static V min32(V a, V b) { return _mm256_min_epi32(a, b); }
  static V cmpeq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  static V set1_32u(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
  // a where m is all ones, else b (m from a comparison).
  static V select(V m, V a, V b) { return _mm256_blendv_epi8(b, a, m); }
  static V set1_64(uint64_t v) { return _mm256_set1_epi64x(int64_t(v)); }
  // The 16 bytes at p in both 128-bit parts (the 512-bit form takes a second
  // 16 bytes, `apart` bytes on, for its parts 2 and 3).
  static V load_pairs16(const uint8_t* p, int64_t) { return load_repeated16(p); }
  // The 32-bit values of a register in reverse order.
  static V reverse32(V a) { return _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
  // The 64-bit values of a register in reverse order.
  static V reverse64(V a) { return _mm256_permute4x64_epi64(a, 0x1B); }
  // The bytes of a register in reverse order.
  static V reverse8(V a) {
    const __m256i r = _mm256_shuffle_epi8(
        a, _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                            4, 3, 2, 1, 0));
    return _mm256_permute4x64_epi64(r, 0x4E);
  }
  // Eight rows of eight 32-bit values transposed: row j of the result is
  // value j of r[0] .. r[7].
  static void transpose8x32(V* r) {
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
  }
  // 64-bit values 0, 2, 4, ... (odd: 1, 3, 5, ...) of a then b.
  static V even64(V a, V b) { return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8); }
  static V odd64(V a, V b) { return _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8); }
  // kN 16-bit values (0..255) stored as bytes.
  static void store_bytes16(uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08)));
  }
  // ---- the resampler's gathers
  // kBytes / 8 eight-byte pieces, from base + at[i].
  static V gather64(const uint8_t* base, const int64_t* at) {
    return _mm256_i64gather_epi64(reinterpret_cast<const long long*>(base), load(at), 1);
  }
  // The bytes of the low (high) half of g widened to 16 bits.
  static V widen_low(V g) { return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(g)); }
  static V widen_high(V g) { return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(g, 1)); }
  // Value i of w in every 32-bit place of 128-bit part i, of the first
  // (half 0) or the second half of the parts a register of w covers.
  static V per_part32(const int32_t* w, int half) {
    const __m256i v = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
    return _mm256_permutevar8x32_epi32(v, half ? _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3)
                                               : _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
  }
  // Four registers of 32-bit values (0..255) stored as kBytes bytes, past
  // the caches (p aligned to kBytes).
  static void stream_bytes32x4(uint8_t* p, V a, V b, V c, V d) {
    const __m256i ab = _mm256_packus_epi32(a, b), cd = _mm256_packus_epi32(c, d);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), bytes);
  }
  static void fence() { _mm_sfence(); }
  // ---- double lanes (the warps' coordinates)
  using D = __m256d;
  using M = __m256d;  // a lane mask: all ones or all zeros
  static constexpr int64_t kD = 4;
  static D load_d(const double* p) { return _mm256_loadu_pd(p); }
  static D set1_d(double v) { return _mm256_set1_pd(v); }
  // v, v + 1, v + 2, ...
  static D count_d(double v) { return _mm256_add_pd(_mm256_set1_pd(v), _mm256_setr_pd(0, 1, 2, 3)); }
  static D add_d(D a, D b) { return _mm256_add_pd(a, b); }
  static D sub_d(D a, D b) { return _mm256_sub_pd(a, b); }
  static D mul_d(D a, D b) { return _mm256_mul_pd(a, b); }
  static D div_d(D a, D b) { return _mm256_div_pd(a, b); }
  static D floor_d(D a) { return _mm256_floor_pd(a); }
  static M ge_d(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  static M le_d(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  static M lt_d(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static M ne_d(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
  static M and_m(M a, M b) { return _mm256_and_pd(a, b); }
  static uint32_t bits(M m) { return uint32_t(_mm256_movemask_pd(m)); }
  // The lanes truncated to 32-bit integers, stored.
  static void store_trunc32(int32_t* p, D v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(v)); }
  // ---- the warps' sampler: one pixel of four bytes a 32-bit lane
  static V gather32(const uint8_t* base, V offsets) { return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), offsets, 1); }
  static V max32(V a, V b) { return _mm256_max_epi32(a, b); }
  static V madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
  // a stored where the byte of keep for its lane is not 0.
  static void store_kept32(int32_t* p, const uint8_t* keep, V a) {
    const __m256i k = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep)));
    _mm256_maskstore_epi32(p, _mm256_cmpgt_epi32(k, _mm256_setzero_si256()), a);
  }
  template <int N>
  static V srli32v(V a) { return _mm256_srli_epi32(a, N); }
  static D min_d(D a, D b) { return _mm256_min_pd(a, b); }
  // max(a, b), b where a is NaN.
  static D max_d(D a, D b) { return _mm256_max_pd(a, b); }
  // Gathered where the lane of m is all ones, else fill.
  static V gather32_or(const uint8_t* base, V offsets, V m, V fill) {
    return _mm256_mask_i32gather_epi32(fill, reinterpret_cast<const int*>(base), offsets, m, 1);
  }
  static V cmpgt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
  // ---- the fills: one pixel of four bytes a 32-bit lane
  // Bit i: lane i of a equals lane i of b.
  static uint32_t eq32_bits(V a, V b) { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)))); }
  // ---- 64-bit lanes: one RGBA64 pixel a lane (the merge)
  static constexpr int64_t kPixels64 = kBytes / 8;
  template <int N>
  static V srli64(V a) { return _mm256_srli_epi64(a, N); }
  template <int N>
  static V slli64(V a) { return _mm256_slli_epi64(a, N); }
  static V cmpeq64(V a, V b) { return _mm256_cmpeq_epi64(a, b); }
  static V cmpgt64(V a, V b) { return _mm256_cmpgt_epi64(a, b); }
  // Low 32 bits of a times those of b, in 64 bits.
  static V mul32x32(V a, V b) { return _mm256_mul_epu32(a, b); }
  // Lanes of small non-negative 64-bit integers as doubles, and back (truncated).
  static D int64_to_d(V a) {
    return _mm256_cvtepi32_pd(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0))));
  }
  static V d_to_int64(D a) { return _mm256_cvtepu32_epi64(_mm256_cvttpd_epi32(a)); }
  static bool all_zero(V a) { return _mm256_testz_si256(a, a) != 0; }
  static D sqrt_d(D a) { return _mm256_sqrt_pd(a); }
  static M eq_d(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static M or_m(M a, M b) { return _mm256_or_pd(a, b); }
  // a where m, else b.
  static D select_d(M m, D a, D b) { return _mm256_blendv_pd(b, a, m); }
  static void store_d(double* p, D a) { _mm256_storeu_pd(p, a); }
};

}  // namespace
}  // namespace isl
