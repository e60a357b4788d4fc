// Alpha adjustments of caller buffers: coverage applied to alpha, and the
// premultiply / un-premultiply pairs the filters run around their work.
//
// The premultiply pairs run in single precision in the order written below
// (reciprocal of alpha / 255, then the product), truncating; their results may
// differ by one unit from exact division. Everything else is unsigned 32-bit.
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/coverage.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace mrl {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;
constexpr float kInv65535 = 1.0f / 65535.0f;

// min(trunc(C x (1 / (a x (1/255)))), 255) for every colour byte of a pixel.
inline void divide_by_alpha8(uint8_t* px, uint32_t a) {
  const float f = 1.0f / (static_cast<float>(a) * kInv255);
  for (int k = 0; k < 3; ++k) {
    const auto v = static_cast<int64_t>(static_cast<float>(px[k]) * f);
    px[k] = static_cast<uint8_t>(std::min<int64_t>(v, 255));
  }
}

}  // namespace

void adjust_rgba32_by_mask_and_texture(uint8_t* buf, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!buf || w <= 0 || h <= 0) return;
  const CoveragePlanes cov = current_coverage();
  if (!cov.active()) return;
  // Only the buffer pixels that lie on the page have a coverage.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x_end = std::min<int64_t>(static_cast<int64_t>(x) + w, cov.page_width);
  const int64_t y_end = std::min<int64_t>(static_cast<int64_t>(y) + h, cov.page_height);
  for (int64_t py = y0; py < y_end; ++py) {
    uint8_t* d = buf + ((py - y) * w + (x0 - x)) * 4;
    const uint64_t idx = CoveragePlanes::index(x0, py, cov.page_width);
    for (int64_t px = x0; px < x_end; ++px, d += 4) {
      const uint32_t c = cov.rule_16bit(idx + static_cast<uint64_t>(px - x0));
      d[3] = static_cast<uint8_t>(d[3] * c / 65535u);
    }
  }
}

void adjust_rgba32_for_alpha_comp(uint8_t* buf, int32_t w, int32_t h) {
  if (!buf) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t* px = buf + 4 * i;
    if (px[3] > 0) divide_by_alpha8(px, px[3]);
  }
}

namespace {

// One pixel of each pass, the plain form; also the tails of the vector form.
inline void premultiply_pixel(uint8_t* px) {
  const uint32_t a = px[3];
  if (a == 0u || a == 255u) return;
  for (int k = 0; k < 3; ++k)
    px[k] = static_cast<uint8_t>(static_cast<float>(px[k] + 1u) * static_cast<float>(a) * kInv255);
}

inline void unpremultiply_pixel(uint8_t* px) {
  const uint32_t a = px[3];
  if (a == 0u || a == 255u) return;
  if (a == 254u) px[3] = 255u;  // colour is still divided by the old 254
  divide_by_alpha8(px, a);
}

#if defined(__SSE2__)
// Four pixels at a time, each in four 32-bit lanes, with the same single
// precision operations in the same order as the plain form, so the results
// are the same to the bit. Pixels of alpha 0 or 255 keep their bytes.

// The pixels' four lanes each, and back (values 0..255).
inline void widen4(__m128i v, __m128i p[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
  p[0] = _mm_unpacklo_epi16(lo, zero);
  p[1] = _mm_unpackhi_epi16(lo, zero);
  p[2] = _mm_unpacklo_epi16(hi, zero);
  p[3] = _mm_unpackhi_epi16(hi, zero);
}
inline __m128i narrow4(const __m128i p[4]) {
  return _mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3]));
}
inline __m128i select(__m128i mask, __m128i a, __m128i b) {  // mask ? a : b
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// All lanes of pixels whose alpha is 0 or 255, and the alpha lane of all.
inline __m128i kept_lanes(__m128i a) {
  const __m128i alpha_lane = _mm_set_epi32(-1, 0, 0, 0);
  const __m128i edge = _mm_or_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()),
                                    _mm_cmpeq_epi32(a, _mm_set1_epi32(255)));
  return _mm_or_si128(edge, alpha_lane);
}

inline __m128i premultiply_lanes(__m128i p) {
  const __m128i a = _mm_shuffle_epi32(p, 0xFF);
  const __m128 c1 = _mm_cvtepi32_ps(_mm_add_epi32(p, _mm_set1_epi32(1)));
  const __m128 v = _mm_mul_ps(_mm_mul_ps(c1, _mm_cvtepi32_ps(a)), _mm_set1_ps(kInv255));
  return select(kept_lanes(a), p, _mm_cvttps_epi32(v));
}

inline __m128i unpremultiply_lanes(__m128i p) {
  const __m128i a = _mm_shuffle_epi32(p, 0xFF);
  const __m128 f = _mm_div_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_cvtepi32_ps(a), _mm_set1_ps(kInv255)));
  __m128i v = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(p), f));
  const __m128i top = _mm_set1_epi32(255);
  v = select(_mm_cmpgt_epi32(v, top), top, v);
  // Alpha 254 becomes 255; other alphas stay.
  const __m128i alpha = select(_mm_cmpeq_epi32(a, _mm_set1_epi32(254)), top, a);
  const __m128i alpha_lane = _mm_set_epi32(-1, 0, 0, 0);
  v = select(alpha_lane, alpha, v);
  const __m128i edge = _mm_or_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), _mm_cmpeq_epi32(a, top));
  return select(edge, p, v);
}

template <__m128i (*Lanes)(__m128i), void (*Pixel)(uint8_t*)>
void adjust_pixels(uint8_t* px, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4, px += 16) {
    __m128i p[4];
    widen4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px)), p);
    for (auto& q : p) q = Lanes(q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px), narrow4(p));
  }
  for (; i < n; ++i, px += 4) Pixel(px);
}
#else
template <void (*Pixel)(uint8_t*)>
void adjust_pixels_plain(uint8_t* px, int64_t n) {
  for (int64_t i = 0; i < n; ++i, px += 4) Pixel(px);
}
#endif

void premultiply_row(uint8_t* px, int64_t n) {
#if defined(__SSE2__)
  adjust_pixels<premultiply_lanes, premultiply_pixel>(px, n);
#else
  adjust_pixels_plain<premultiply_pixel>(px, n);
#endif
}

void unpremultiply_row(uint8_t* px, int64_t n) {
#if defined(__SSE2__)
  adjust_pixels<unpremultiply_lanes, unpremultiply_pixel>(px, n);
#else
  adjust_pixels_plain<unpremultiply_pixel>(px, n);
#endif
}

}  // namespace

void adjust_rgba32_pre_filter(uint8_t* buf, int32_t w, int32_t h) {
  if (!buf) return;
  const int64_t rows = h, cols = w;
  if (rows <= 0 || cols <= 0) return;
  for (int64_t row = 0; row < rows; ++row) premultiply_row(buf + row * cols * 4, cols);
}

void adjust_rgba32_post_filter(uint8_t* buf, int32_t w, int32_t h) {
  if (!buf) return;
  const int64_t rows = h, cols = w;
  if (rows <= 0 || cols <= 0) return;
#pragma omp parallel for schedule(static) if (rows * cols > kParallelPixels)
  for (int64_t row = 0; row < rows; ++row) unpremultiply_row(buf + row * cols * 4, cols);
}

void adjust_rgba64_pre_filter(uint16_t* buf, int32_t w, int32_t h) {
  if (!buf) return;
  const int64_t rows = h, cols = w;
  if (rows <= 0 || cols <= 0) return;
#pragma omp parallel for schedule(static) if (rows * cols > kParallelPixels)
  for (int64_t row = 0; row < rows; ++row) {
    uint16_t* px = buf + row * cols * 4;
    for (int64_t i = 0; i < cols; ++i, px += 4) {
      const uint32_t A = px[3];
      if (A == 0u) continue;
      const float fa = static_cast<float>(A);
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<int64_t>(static_cast<float>(px[k]) * fa * kInv65535);
        px[k] = static_cast<uint16_t>(std::min<int64_t>(v, 65535));
      }
    }
  }
}

void adjust_rgba64_post_filter(uint16_t* buf, int32_t w, int32_t h) {
  if (!buf) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) {
    uint16_t* px = buf + 4 * i;
    const uint32_t A = px[3];
    if (A == 0u) continue;
    const float f = 1.0f / (static_cast<float>(A) * kInv65535);
    for (int k = 0; k < 3; ++k) {
      const auto v = static_cast<int64_t>(static_cast<float>(px[k]) * f);
      px[k] = static_cast<uint16_t>(std::min<int64_t>(v, 65535));
    }
  }
}

}  // namespace mrl

extern "C" {

void MRL_AdjustRGBA32ByMaskAndTexture(uint8_t* buf, int32_t w, int32_t h) {
  mrl::guarded_void("AdjustRGBA32ByMaskAndTexture Excpt",
                    [&] { mrl::adjust_rgba32_by_mask_and_texture(buf, 0, 0, w, h); });
}

void MRL_AdjustRGBA32RectByMaskAndTexture(uint8_t* buf, int32_t x, int32_t y, int32_t w,
                                          int32_t h) {
  mrl::guarded_void("AdjustRGBA32RectByMaskAndTexture Excpt",
                    [&] { mrl::adjust_rgba32_by_mask_and_texture(buf, x, y, w, h); });
}

void MRL_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buf) {
  mrl::guarded_void("AdjustRGBA32ForAlphaComp Excpt", [&] {
    if (mrl::flag_on(flag))
      mrl::adjust_rgba32_for_alpha_comp(buf, mrl::g_page.width, mrl::g_page.height);
  });
}

void MRL_AdjustRGBA32PreFilter(uint8_t* buf, int32_t w, int32_t h) {
  mrl::guarded_void("AdjustRGBA32PreFilter Excpt",
                    [&] { mrl::adjust_rgba32_pre_filter(buf, w, h); });
}

void MRL_AdjustRGBA32PostFilter(uint8_t* buf, int32_t w, int32_t h) {
  mrl::guarded_void("AdjustRGBA32PostFilter Excpt",
                    [&] { mrl::adjust_rgba32_post_filter(buf, w, h); });
}

void MRL_AdjustRGBA64PreFilter(uint16_t* buf, int32_t w, int32_t h) {
  mrl::guarded_void("AdjustRGBA64PreFilter Excpt",
                    [&] { mrl::adjust_rgba64_pre_filter(buf, w, h); });
}

void MRL_AdjustRGBA64PostFilter(uint16_t* buf, int32_t w, int32_t h) {
  mrl::guarded_void("AdjustRGBA64PostFilter Excpt",
                    [&] { mrl::adjust_rgba64_post_filter(buf, w, h); });
}

}  // extern "C"
