// Writes into and reads from layer planes, and the converters of caller
// buffers. 8-bit values enter as v << 8 and leave as the high byte.
#include "morlith/core/pixels/pixel_transfer.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "morlith/core/pixels/coverage.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/pixels/pixel_formats.h"
#include "morlith/core/pixels/pixel_rows.h"

namespace mrl {

// Fills a view of the record's pixels. It returns false for a null record or pixel pointer, a
// non-positive size, or a stride below width x 4. The stride counts 16-bit values, so a 100-pixel
// row needs at least 400; plane_stride_bytes doubles it for the byte-strided helpers.
bool layer_plane(const LayerRecord* rec, LayerPlane& out) {
  if (!rec || !rec->pixels || rec->width <= 0 || rec->height <= 0) return false;
  if (static_cast<int64_t>(rec->row_stride) < static_cast<int64_t>(rec->width) * 4) return false;
  out.px = rec->pixels;
  out.width = rec->width;
  out.height = rec->height;
  out.stride = rec->row_stride;
  return true;
}

namespace {

// Columns and rows a page-sized transfer reaches in a plane.
int64_t page_cols(const LayerPlane& p) { return std::min<int64_t>(g_page.width, p.width); }
int64_t page_rows(const LayerPlane& p) { return std::min<int64_t>(g_page.height, p.height); }

// ---- RGBA32 load kernels, one row of n pixels each

// Plain write: a source alpha of 0 clears the pixel unless alpha is locked.
// The per-pixel form, also the tail of the vector form.
void load_pixels_plain(const uint8_t* s, uint16_t* d, int64_t n, bool lock) {
  // Unlocked, a zero source alpha zeroes all four channels whatever the colour. Locked, the colour
  // is still written, transparent source pixels included, and the layer's alpha is never touched.
  // For example, s = (200, 10, 0, 128) unlocked gives (51200, 2560, 0, 32768).
  for (int64_t i = 0; i < n; ++i, s += 4, d += 4) {
    if (!lock && s[3] == 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    d[0] = widen8(s[0]);
    d[1] = widen8(s[1]);
    d[2] = widen8(s[2]);
    if (!lock) d[3] = widen8(s[3]);
  }
}

#if defined(__SSE2__)
// Four pixels at a time: interleaving zero bytes below each source byte gives
// v << 8 in every 16-bit lane.
void load_row_plain(const uint8_t* s, uint16_t* d, int64_t n, bool lock) {
  // alpha8 picks the alpha byte of each 32-bit source pixel. alpha16 marks 16-bit lanes 3 and 7,
  // the alpha of each of the two widened pixels a register holds.
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha8 = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m128i alpha16 = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  int64_t i = 0;
  for (; i + 4 <= n; i += 4, s += 16, d += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    auto* out = reinterpret_cast<__m128i*>(d);
    if (lock) {
      // lo holds pixels 0-1 and hi holds pixels 2-3. Their alpha lanes are taken back from the
      // layer's current values, so a locked alpha survives.
      const __m128i lo = _mm_unpacklo_epi8(zero, v), hi = _mm_unpackhi_epi8(zero, v);
      const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
      _mm_storeu_si128(out,
                       _mm_or_si128(_mm_andnot_si128(alpha16, lo), _mm_and_si128(alpha16, d0)));
      _mm_storeu_si128(out + 1,
                       _mm_or_si128(_mm_andnot_si128(alpha16, hi), _mm_and_si128(alpha16, d1)));
    } else {
      // Pixels of alpha 0 become (0, 0, 0, 0).
      const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(v, alpha8), zero);
      // A whole pixel of zero alpha is masked to zero before widening, so it ends as four zero
      // lanes, the same result as the per-pixel path.
      v = _mm_andnot_si128(transparent, v);
      _mm_storeu_si128(out, _mm_unpacklo_epi8(zero, v));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(zero, v));
    }
  }
  // s and d have already moved past the vector blocks, so only the last n mod 4 pixels take the
  // per-pixel path.
  load_pixels_plain(s, d, n - i, lock);
}
#else
void load_row_plain(const uint8_t* s, uint16_t* d, int64_t n, bool lock) {
  // Without SSE2 the whole row takes the per-pixel path, with the same result.
  load_pixels_plain(s, d, n, lock);
}
#endif

// Coverage write by the high-byte rule for n pixels; idx is the page index
// of the first.
void load_pixels_covered(const uint8_t* s, uint16_t* d, int64_t n, bool lock,
                         const CoveragePlanes& cov, uint64_t idx) {
  for (int64_t i = 0; i < n; ++i, s += 4, d += 4) {
    // c is the coverage of this page position by the high-byte rule. Zero leaves the pixel as it
    // is.
    const uint32_t c = cov.rule_high_byte(idx + static_cast<uint64_t>(i));
    if (c == 0u) continue;
    const uint32_t a = s[3];
    // Full coverage writes as the plain load does, except that a zero source alpha does not clear
    // the pixel.
    if (c == kFullCoverage) {
      d[0] = widen8(s[0]);
      d[1] = widen8(s[1]);
      d[2] = widen8(s[2]);
      if (!lock) d[3] = widen8(a);
      continue;
    }
    // D is the uncovered share. Each mixed channel is the source weighted by c plus the layer's
    // value weighted by D.
    const uint32_t D = kFullCoverage - c;
    const uint32_t A = d[3];
    // Both alphas are nonzero, so colour and, when unlocked, alpha are both mixed.
    if (A != 0u && a != 0u) {
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint16_t>((s[k] * c + ((d[k] * D) >> 8)) >> 8);
      if (!lock) d[3] = static_cast<uint16_t>((a * c + ((A * D) >> 8)) >> 8);
    } else if (A != 0u) {
      // Transparent source over a visible pixel: the colour is kept and only the alpha fades by
      // the uncovered share.
      if (!lock) d[3] = static_cast<uint16_t>((A * D) >> 16);
    } else {
      // Empty layer pixel: there is nothing to mix with, so the colour is taken whole and only the
      // alpha is scaled by coverage.
      d[0] = widen8(s[0]);
      d[1] = widen8(s[1]);
      d[2] = widen8(s[2]);
      if (!lock) d[3] = static_cast<uint16_t>((a * c) >> 8);
    }
  }
}

// Whether the four pixels from page index i are all fully covered: texture
// at 128 or more and mask high byte 255 (or no such plane).
inline bool four_fully_covered(const CoveragePlanes& cov, uint64_t i) {
  // memcpy reads four texture bytes and four mask values as one word each, whatever their
  // alignment. The top bit set in every texture byte means each byte is 128 or more.
  if (cov.texture) {
    uint32_t t;
    std::memcpy(&t, cov.texture + i, 4);
    if ((t & 0x80808080u) != 0x80808080u) return false;
  }
  if (cov.mask) {
    uint64_t m;
    std::memcpy(&m, cov.mask + i, 8);
    if ((m & 0xFF00FF00FF00FF00u) != 0xFF00FF00FF00FF00u) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Runs of four fully covered pixels are written as v << 8 in every lane (no
// clearing of transparent pixels: that is the plain write's rule); the rest
// pixel by pixel.
void load_row_covered(const uint8_t* s, uint16_t* d, int64_t n, bool lock,
                      const CoveragePlanes& cov, uint64_t idx) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha16 = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  int64_t i = 0;
  for (; i + 4 <= n; i += 4, s += 16, d += 16) {
    // One check per block of four. A block with any pixel not fully covered goes through the
    // per-pixel rule.
    if (!four_fully_covered(cov, idx + static_cast<uint64_t>(i))) {
      load_pixels_covered(s, d, 4, lock, cov, idx + static_cast<uint64_t>(i));
      continue;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i lo = _mm_unpacklo_epi8(zero, v), hi = _mm_unpackhi_epi8(zero, v);
    auto* out = reinterpret_cast<__m128i*>(d);
    // Locked: the alpha lanes are restored from the layer, as in the plain path.
    if (lock) {
      const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
      _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(alpha16, lo), _mm_and_si128(alpha16, d0)));
      _mm_storeu_si128(out + 1, _mm_or_si128(_mm_andnot_si128(alpha16, hi), _mm_and_si128(alpha16, d1)));
    } else {
      _mm_storeu_si128(out, lo);
      _mm_storeu_si128(out + 1, hi);
    }
  }
  // Tail of fewer than four pixels, with the page index advanced to match.
  load_pixels_covered(s, d, n - i, lock, cov, idx + static_cast<uint64_t>(i));
}
#else
void load_row_covered(const uint8_t* s, uint16_t* d, int64_t n, bool lock,
                      const CoveragePlanes& cov, uint64_t idx) {
  load_pixels_covered(s, d, n, lock, cov, idx);
}
#endif

}  // namespace

void load_rgba32_layer(const uint8_t* src, int64_t stride, LayerRecord* rec, int32_t x, int32_t y,
                       int32_t w, int32_t h, bool apply) {
  LayerPlane p;
  // Nothing is done for a null source, an unusable record or an empty rectangle.
  if (!src || !layer_plane(rec, p) || w <= 0 || h <= 0) return;
  // The source is the caller's w x h image.
  if (!caller_rows_ok(src, stride, int64_t(w) * 4, h)) return;
  // coverage_for_write decides from apply whether coverage is in force. When it is, each written
  // pixel needs a page index.
  const CoveragePlanes cov = coverage_for_write(apply);
  const bool covered = cov.active();
  // The rectangle is clipped to the plane, and to the page when covered, on the right and bottom,
  // and to zero on the left and top. For example, x = -10, w = 100 and plane width 50 give x0 = 0,
  // x_end = 50 and 50 columns, and the source row is entered 40 bytes in, skipping its first 10
  // pixels.
  int64_t x_end = std::min<int64_t>(static_cast<int64_t>(x) + w, p.width);
  int64_t y_end = std::min<int64_t>(static_cast<int64_t>(y) + h, p.height);
  if (covered) {  // coverage exists for page positions only
    x_end = std::min<int64_t>(x_end, cov.page_width);
    y_end = std::min<int64_t>(y_end, cov.page_height);
  }
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t y0 = std::max<int64_t>(y, 0);
  // A rectangle wholly outside the plane writes nothing.
  if (x0 >= x_end || y0 >= y_end) return;
  const int64_t cols = x_end - x0;
  const int64_t rows = y_end - y0;
  const bool lock = rec->lock_alpha != 0;  // read once for the whole load

  // Each call of the body handles one destination row i. The rows do not overlap, and the shared
  // state is only read.
  par::for_each(rows, cols, kConversionGrain, [&](int64_t i) {
    const int64_t row = y0 + i;
    // The caller's row 0 lies at plane row y, so plane row `row` reads source row row - y.
    const uint8_t* s = row_at(src, stride, row - y) + (x0 - x) * 4;
    uint16_t* d = p.px + row * p.stride + x0 * 4;
    if (covered)
      load_row_covered(s, d, cols, lock, cov, CoveragePlanes::index(x0, row, cov.page_width));
    else
      load_row_plain(s, d, cols, lock);
  });
}

void load_rgb24(const uint8_t* src, int64_t stride, LayerRecord* rec, bool apply) {
  LayerPlane p;
  if (!src || !layer_plane(rec, p)) return;
  const CoveragePlanes cov = coverage_for_write(apply);
  // Whole-page load: cols and rows are the page size cut to the plane, and the source must hold
  // cols x 3 bytes in each row from (0, 0).
  const int64_t cols = page_cols(p), rows = page_rows(p);
  if (!caller_rows_ok(src, stride, cols * 3, rows)) return;
  // The kernel table is chosen once, before the rows run.
  const PixelRowKernels& k = pixel_rows();
  par::for_each(rows, cols, kConversionGrain, [&](int64_t row) {
    const uint8_t* s = row_at(src, stride, row);
    uint16_t* d = p.px + row * p.stride;
    // Without coverage the row goes to the lane kernel, which keeps each pixel's alpha.
    if (!cov.active()) return k.widen_rgb(s, cols, d);
    const uint64_t idx = CoveragePlanes::index(0, row, cov.page_width);
    for (int64_t i = 0; i < cols; ++i, s += 3, d += 4) {
      const uint32_t c = cov.rule_high_byte(idx + static_cast<uint64_t>(i));
      if (c == 0u) continue;
      // Colour only: an RGB24 load never writes the layer's alpha, with or without coverage.
      if (c == kFullCoverage) {
        d[0] = widen8(s[0]);
        d[1] = widen8(s[1]);
        d[2] = widen8(s[2]);
        continue;
      }
      // Same mix as the colour part of load_pixels_covered, but applied whatever the two alphas
      // are.
      const uint32_t D = kFullCoverage - c;
      for (int ch = 0; ch < 3; ++ch) d[ch] = static_cast<uint16_t>((s[ch] * c + ((d[ch] * D) >> 8)) >> 8);
    }
  });
}

void load_rgb24_to_alpha(const uint8_t* src, int64_t stride, LayerRecord* rec, bool apply) {
  LayerPlane p;
  if (!src || !layer_plane(rec, p)) return;
  const CoveragePlanes cov = coverage_for_write(apply);
  const int64_t cols = page_cols(p), rows = page_rows(p);
  if (!caller_rows_ok(src, stride, cols * 3, rows)) return;
  // Rows run one after another here, unlike load_rgb24.
  for (int64_t row = 0; row < rows; ++row) {
    const uint8_t* s = row_at(src, stride, row);
    uint16_t* d = p.px + row * p.stride;
    const uint64_t idx = CoveragePlanes::index(0, row, cov.page_width);
    for (int64_t i = 0; i < cols; ++i, s += 3, d += 4) {
      // The grey of the source pixel goes into alpha only, and the colour channels stay. For
      // example, (10, 20, 31) gives 61 / 3 = 20, stored as 5120.
      const uint32_t g = grey_of(s[0], s[1], s[2]);
      if (!cov.active()) {
        d[3] = widen8(g);
        continue;
      }
      // This path looks coverage up by rule_16bit, not rule_high_byte, and mixes into the existing
      // alpha as the other partial writes do.
      const uint32_t c = cov.rule_16bit(idx + static_cast<uint64_t>(i));
      if (c == kFullCoverage)
        d[3] = widen8(g);
      else if (c != 0u)
        d[3] = static_cast<uint16_t>((g * c + (((kFullCoverage - c) * d[3]) >> 8)) >> 8);
    }
  }
}

void load_bgr24(const uint8_t* src, int64_t stride, int32_t w, int32_t h, LayerRecord* rec) {
  LayerPlane p;
  if (!src || !layer_plane(rec, p) || w <= 0 || h <= 0) return;
  if (!caller_rows_ok(src, stride, int64_t(w) * 3, h)) return;
  // Clipped to the caller's w x h and to the page cut to the plane. The source was checked for its
  // full w x h.
  const int64_t cols = std::min<int64_t>(w, page_cols(p));
  const int64_t rows = std::min<int64_t>(h, page_rows(p));
  for (int64_t row = 0; row < rows; ++row) {
    const uint8_t* s = row_at(src, stride, row);
    uint16_t* d = p.px + row * p.stride;
    for (int64_t i = 0; i < cols; ++i, s += 3, d += 4) {
      // The source's byte order is blue, green, red, so its first and third bytes swap places.
      // Every loaded pixel becomes opaque, with no coverage and no alpha lock.
      d[0] = widen8(s[2]);
      d[1] = widen8(s[1]);
      d[2] = widen8(s[0]);
      d[3] = 0xFFFFu;
    }
  }
}

namespace {

// Copies cols x rows RGBA64 pixels between two strided planes (strides in bytes).
void copy_rgba64_rows(uint16_t* dst, int64_t dst_stride, const uint16_t* src, int64_t src_stride,
                      int64_t cols, int64_t rows) {
  // An empty size does nothing. Each row is one memcpy of cols x 8 bytes, so the two planes' rows
  // must not overlap.
  if (cols <= 0 || rows <= 0) return;
  const auto row_bytes = static_cast<size_t>(cols) * kRGBA64Bytes;
  for (int64_t row = 0; row < rows; ++row)
    std::memcpy(row_at(dst, dst_stride, row), row_at(src, src_stride, row), row_bytes);
}

// LayerPlane strides count 16-bit values, which are two bytes each.
int64_t plane_stride_bytes(const LayerPlane& p) { return p.stride * 2; }

}  // namespace

void set_rgba64_layer(const uint16_t* src, int64_t stride_bytes, LayerRecord* rec) {
  LayerPlane p;
  if (!src || !layer_plane(rec, p)) return;
  // The source must hold the page cut to the plane, at cols x 8 bytes per row.
  if (!caller_rows_ok(src, stride_bytes, page_cols(p) * kRGBA64Bytes, page_rows(p), 2)) return;
  copy_rgba64_rows(p.px, plane_stride_bytes(p), src, stride_bytes, page_cols(p), page_rows(p));
}

void set_layer_data(const uint16_t* src, LayerRecord* rec) {
  // A packed source: each row is exactly the page width of RGBA64 pixels.
  set_rgba64_layer(src, static_cast<int64_t>(g_page.width) * kRGBA64Bytes, rec);
}

void copy_layer_data(const LayerRecord* src, LayerRecord* dst) {
  LayerPlane s, d;
  // A plane is never copied onto itself, since memcpy's rows would overlap. The size copied is the
  // page cut to both planes.
  if (!layer_plane(src, s) || !layer_plane(dst, d) || s.px == d.px) return;
  copy_rgba64_rows(d.px, plane_stride_bytes(d), s.px, plane_stride_bytes(s),
                   std::min(page_cols(s), page_cols(d)), std::min(page_rows(s), page_rows(d)));
}

WrittenPart get_rgba32_layer(uint8_t* dst, int64_t stride, const LayerRecord* rec) {
  LayerPlane p;
  if (!dst || !layer_plane(rec, p)) return {};
  const int64_t cols = page_cols(p), rows = page_rows(p);
  // An empty WrittenPart reports that nothing was written. Otherwise it gives the columns and rows
  // filled.
  if (cols <= 0 || rows <= 0 || !caller_rows_ok(dst, stride, cols * 4, rows)) return {};
  const PixelRowKernels& k = pixel_rows();
  par::for_each(rows, cols, kConversionGrain,
                [&](int64_t row) { k.narrow(p.px + row * p.stride, cols * 4, row_at(dst, stride, row)); });
  return {cols, rows};
}

void get_rgb24_layer(uint8_t* dst, int64_t stride, const LayerRecord* rec) {
  LayerPlane p;
  if (!dst || !layer_plane(rec, p)) return;
  const int64_t cols = page_cols(p), rows = page_rows(p);
  if (!caller_rows_ok(dst, stride, cols * 3, rows)) return;
  const PixelRowKernels& k = pixel_rows();
  par::for_each(rows, cols, kConversionGrain,
                [&](int64_t row) { k.narrow_rgb(p.px + row * p.stride, cols, row_at(dst, stride, row)); });
}

void get_rgb24_from_alpha(uint8_t* dst, int64_t stride, const LayerRecord* rec) {
  LayerPlane p;
  if (!dst || !layer_plane(rec, p)) return;
  const int64_t cols = page_cols(p), rows = page_rows(p);
  if (!caller_rows_ok(dst, stride, cols * 3, rows)) return;
  for (int64_t row = 0; row < rows; ++row) {
    const uint16_t* s = p.px + row * p.stride;
    uint8_t* d = row_at(dst, stride, row);
    // The high byte of alpha goes to all three bytes, giving a grey picture of the alpha.
    for (int64_t i = 0; i < cols; ++i, s += 4, d += 3) d[0] = d[1] = d[2] = narrow16(s[3]);
  }
}

void get_rgba64_layer(uint16_t* dst, int64_t stride_bytes, const LayerRecord* rec) {
  LayerPlane p;
  if (!dst || !layer_plane(rec, p)) return;
  // The destination is checked for the page cut to the plane, at 8 bytes a pixel.
  if (!caller_rows_ok(dst, stride_bytes, page_cols(p) * kRGBA64Bytes, page_rows(p), 2)) return;
  copy_rgba64_rows(dst, stride_bytes, p.px, plane_stride_bytes(p), page_cols(p), page_rows(p));
}

void get_rgba64_layer_rect(uint16_t* dst, int64_t stride_bytes, const LayerRecord* rec, int32_t x,
                           int32_t y, int32_t w, int32_t h) {
  LayerPlane p;
  if (!dst || !layer_plane(rec, p) || w <= 0 || h <= 0) return;
  // The destination is the caller's w x h block.
  if (!caller_rows_ok(dst, stride_bytes, int64_t(w) * kRGBA64Bytes, h, 2)) return;
  // Clipped to the page cut to the plane, and the destination is entered where the clipped block
  // starts. For example, x = -3 and y = 2 give x0 = 0 and y0 = 2, so writing begins at destination
  // row 0, column 3, and columns 0-2 are left untouched.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x_end = std::min<int64_t>(static_cast<int64_t>(x) + w, page_cols(p));
  const int64_t y_end = std::min<int64_t>(static_cast<int64_t>(y) + h, page_rows(p));
  if (x0 >= x_end || y0 >= y_end) return;
  uint16_t* d = row_at(dst, stride_bytes, y0 - y) + (x0 - x) * 4;
  copy_rgba64_rows(d, stride_bytes, p.px + y0 * p.stride + x0 * 4, plane_stride_bytes(p),
                   x_end - x0, y_end - y0);
}

void get_layer_data(uint16_t* dst, const LayerRecord* rec) {
  // Packed destination whose rows are the page width.
  get_rgba64_layer(dst, static_cast<int64_t>(g_page.width) * kRGBA64Bytes, rec);
}

// ---- converters

void RGBA32ToRGBA64Rows(const uint8_t* src, uint16_t* dst, int32_t width, int32_t height) {
  if (!src || !dst) return;
  // No stride: width x height pixels are treated as one packed run of four values each.
  const uint64_t n = pixel_count(width, height) * 4u;
  for (uint64_t i = 0; i < n; ++i) dst[i] = widen8(src[i]);
}

void RGBA64ToRGBA32Rows(const uint16_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!src || !dst) return;
  const uint64_t n = pixel_count(width, height) * 4u;
  for (uint64_t i = 0; i < n; ++i) dst[i] = narrow16(src[i]);
}

void rgba64_block_to_rgba32(uint8_t* dst, int64_t dst_stride, const uint16_t* src,
                            int64_t src_stride, int32_t w, int32_t h) {
  if (!dst || !src || w <= 0 || h <= 0) return;
  // Both blocks are w x h with strides in bytes, the destination at 4 bytes a pixel and the source
  // at 8.
  if (!caller_rows_ok(dst, dst_stride, int64_t(w) * 4, h) ||
      !caller_rows_ok(src, src_stride, int64_t(w) * kRGBA64Bytes, h, 2))
    return;
  for (int64_t row = 0; row < h; ++row) {
    const uint16_t* s = row_at(src, src_stride, row);
    uint8_t* d = row_at(dst, dst_stride, row);
    // All four channels are narrowed, alpha included.
    for (int64_t i = 0; i < static_cast<int64_t>(w) * 4; ++i) d[i] = narrow16(s[i]);
  }
}

void rgba64_block_to_rgb24(uint8_t* dst, int64_t dst_stride, const uint16_t* src,
                           int64_t src_stride, int32_t w, int32_t h) {
  if (!dst || !src || w <= 0 || h <= 0) return;
  if (!caller_rows_ok(dst, dst_stride, int64_t(w) * 3, h) ||
      !caller_rows_ok(src, src_stride, int64_t(w) * kRGBA64Bytes, h, 2))
    return;
  for (int64_t row = 0; row < h; ++row) {
    const uint16_t* s = row_at(src, src_stride, row);
    uint8_t* d = row_at(dst, dst_stride, row);
    // Alpha is dropped, and three bytes are written a pixel.
    for (int64_t i = 0; i < w; ++i, s += 4, d += 3) {
      d[0] = narrow16(s[0]);
      d[1] = narrow16(s[1]);
      d[2] = narrow16(s[2]);
    }
  }
}

void rgba64_rect_to_rgba32(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                           int64_t src_stride_px, uint8_t* dst) {
  if (!src || !dst) return;
  int64_t x0 = std::max(x, 0), y0 = std::max(y, 0), cols = w, rows = h;
  // The application's rule: a rectangle reaching the page's edge gives up its
  // last column / row there, so a full-page request yields (W-1) x (H-1).
  if (x0 + cols >= g_page.width) cols = g_page.width - x0 - 1;
  // As with columns: with a page 480 high, y = 400 and h = 80 reach 480, so rows = 480 - 400 - 1 =
  // 79, while h = 60 stays 60.
  if (y0 + rows >= g_page.height) rows = g_page.height - y0 - 1;
  if (cols <= 0 || rows <= 0) return;
  // The source rows from the plane's origin to the rectangle's last pixel;
  // packed destination rows of the new width.
  if (!caller_rows_ok(src, src_stride_px * kRGBA64Bytes, (x0 + cols) * kRGBA64Bytes, y0 + rows, 2) ||
      !caller_block_ok(dst, cols, rows, 4))
    return;
  // src_stride_px counts pixels, so a source row starts (row x src_stride_px + column) x 4 values
  // in. Destination rows are packed at cols x 4 bytes.
  for (int64_t row = 0; row < rows; ++row) {
    const uint16_t* s = src + ((y0 + row) * src_stride_px + x0) * 4;
    uint8_t* d = dst + row * cols * 4;
    for (int64_t i = 0; i < cols * 4; ++i) d[i] = narrow16(s[i]);
  }
}

void rgba64_rect_to_rgb24(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                          int64_t src_stride_px, uint8_t* dst) {
  if (!src || !dst || w <= 0 || h <= 0) return;
  // Only the part inside the page is read; destination pixel (col - x, row - y)
  // of packed rows of width w, so the caller's layout is kept. A rectangle
  // larger than the page describes no buffer of the application's.
  if (w > g_page.width || h > g_page.height || !caller_block_ok(dst, w, h, 3)) return;
  // Only the part of the rectangle inside the page is read.
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x_end = std::min<int64_t>(static_cast<int64_t>(x) + w, g_page.width);
  const int64_t y_end = std::min<int64_t>(static_cast<int64_t>(y) + h, g_page.height);
  if (x0 >= x_end || y0 >= y_end ||
      !caller_rows_ok(src, src_stride_px * kRGBA64Bytes, x_end * kRGBA64Bytes, y_end, 2))
    return;
  for (int64_t row = y0; row < y_end; ++row) {
    const uint16_t* s = src + (row * src_stride_px + x0) * 4;
    // Destination pixel (col - x, row - y) in rows of w pixels. For example, x = -2 leaves the
    // first two destination columns of each row as they were.
    uint8_t* d = dst + ((row - y) * w + (x0 - x)) * 3;
    for (int64_t col = x0; col < x_end; ++col, s += 4, d += 3) {
      d[0] = narrow16(s[0]);
      d[1] = narrow16(s[1]);
      d[2] = narrow16(s[2]);
    }
  }
}

void rgb_alpha_to_rgb(uint8_t* dst24, int32_t w, int32_t h, const uint8_t* src32) {
  // Both buffers are packed at w x h. The alpha byte goes to all three bytes of the RGB24 pixel.
  if (!caller_block_ok(dst24, w, h, 3) || !caller_block_ok(src32, w, h, 4)) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i)
    dst24[3 * i] = dst24[3 * i + 1] = dst24[3 * i + 2] = src32[4 * i + 3];
}

void rgb_to_rgb_alpha(uint8_t* dst32, int32_t w, int32_t h, const uint8_t* src24) {
  if (!caller_block_ok(dst32, w, h, 4) || !caller_block_ok(src24, w, h, 3)) return;
  const uint64_t n = pixel_count(w, h);
  // Only the alpha byte is written, from the grey of the RGB pixel; the colour bytes of dst32
  // stay.
  for (uint64_t i = 0; i < n; ++i)
    dst32[4 * i + 3] =
        static_cast<uint8_t>(grey_of(src24[3 * i], src24[3 * i + 1], src24[3 * i + 2]));
}

void rgb_to_rgba(uint8_t* dst32, int32_t w, int32_t h, const uint8_t* src24) {
  if (!caller_block_ok(dst32, w, h, 4) || !caller_block_ok(src24, w, h, 3)) return;
  const uint64_t n = pixel_count(w, h);
  // Colour is copied, and the destination's alpha bytes stay as they were.
  for (uint64_t i = 0; i < n; ++i) {
    dst32[4 * i + 0] = src24[3 * i + 0];
    dst32[4 * i + 1] = src24[3 * i + 1];
    dst32[4 * i + 2] = src24[3 * i + 2];
  }
}

void rgba_to_rgb(uint8_t* dst24, int32_t w, int32_t h, const uint8_t* src32) {
  if (!caller_block_ok(dst24, w, h, 3) || !caller_block_ok(src32, w, h, 4)) return;
  const uint64_t n = pixel_count(w, h);
  // The alpha byte of each source pixel is dropped.
  for (uint64_t i = 0; i < n; ++i) {
    dst24[3 * i + 0] = src32[4 * i + 0];
    dst24[3 * i + 1] = src32[4 * i + 1];
    dst24[3 * i + 2] = src32[4 * i + 2];
  }
}

}  // namespace mrl

extern "C" {

using mrl::current_layer;
using mrl::flag_on;
using mrl::guarded_void;
using mrl::layer_slot;

// Each entry runs its work inside guarded_void under its own label. layer_slot turns the slot
// number into a record, and a null record is turned away by layer_plane.
void MRL_LoadRGBA32Layer(const uint8_t* src, int32_t stride, int32_t slot, int32_t x, int32_t y,
                         int32_t w, int32_t h, int32_t apply) {
  guarded_void("LoadRGBA32Layer Excpt", [&] {
    mrl::load_rgba32_layer(src, stride, layer_slot(slot), x, y, w, h, flag_on(apply));
  });
}

// Whole current layer from (0, 0). With no current layer nothing is done.
void MRL_LoadRGBA32(const uint8_t* src, int32_t stride, int32_t apply) {
  guarded_void("LoadRGBA32 Excpt", [&] {
    mrl::LayerRecord* rec = current_layer();
    if (rec)
      mrl::load_rgba32_layer(src, stride, rec, 0, 0, rec->width, rec->height, flag_on(apply));
  });
}

void MRL_LoadRGBA32Into(const uint8_t* src, int32_t stride, int32_t slot, int32_t x, int32_t y,
                        int32_t w, int32_t h) {
  // Same load as MRL_LoadRGBA32Layer, with apply always on.
  guarded_void("LoadRGBA32Into Excpt",
               [&] { mrl::load_rgba32_layer(src, stride, layer_slot(slot), x, y, w, h, true); });
}

void MRL_LoadRGB24(const uint8_t* src, int32_t stride, int32_t apply) {
  guarded_void("LoadRGB24 Excpt",
               [&] { mrl::load_rgb24(src, stride, current_layer(), flag_on(apply)); });
}

void MRL_LoadRGB24ToAlpha(const uint8_t* src, int32_t stride, int32_t apply) {
  guarded_void("LoadRGB24ToAlpha Excpt",
               [&] { mrl::load_rgb24_to_alpha(src, stride, current_layer(), flag_on(apply)); });
}

void MRL_Load(const uint8_t* src, int32_t stride, int32_t w, int32_t h) {
  // BGR24 into the current layer, with every loaded pixel made opaque.
  guarded_void("Load Excpt", [&] { mrl::load_bgr24(src, stride, w, h, current_layer()); });
}

// Here the stride is in bytes.
void MRL_SetRGBA64Layer(const uint16_t* src, int32_t stride, int32_t slot) {
  guarded_void("SetRGBA64Layer Excpt",
               [&] { mrl::set_rgba64_layer(src, stride, layer_slot(slot)); });
}

void MRL_SetLayerData(const uint16_t* src, int32_t slot) {
  guarded_void("SetLayerData Excpt", [&] { mrl::set_layer_data(src, layer_slot(slot)); });
}

void MRL_CopyLayerData(int32_t src_slot, int32_t dst_slot) {
  guarded_void("CopyLayerData Excpt",
               [&] { mrl::copy_layer_data(layer_slot(src_slot), layer_slot(dst_slot)); });
}

void MRL_GetRGBA32Layer(uint8_t* dst, int32_t stride, int32_t slot) {
  guarded_void("GetRGBA32Layer Excpt",
               [&] { mrl::get_rgba32_layer(dst, stride, layer_slot(slot)); });
}

void MRL_GetRGBA32(uint8_t* dst, int32_t stride) {
  guarded_void("GetRGBA32 Excpt", [&] { mrl::get_rgba32_layer(dst, stride, current_layer()); });
}

void MRL_GetRGB24Layer(uint8_t* dst, int32_t stride, int32_t slot) {
  guarded_void("GetRGB24Layer Excpt", [&] { mrl::get_rgb24_layer(dst, stride, layer_slot(slot)); });
}

void MRL_GetRGB24(uint8_t* dst, int32_t stride) {
  guarded_void("GetRGB24 Excpt", [&] { mrl::get_rgb24_layer(dst, stride, current_layer()); });
}

void MRL_GetRGB24FromAlpha(uint8_t* dst, int32_t stride) {
  guarded_void("GetRGB24FromAlpha Excpt",
               [&] { mrl::get_rgb24_from_alpha(dst, stride, current_layer()); });
}

void MRL_GetRGBA64Layer(uint16_t* dst, int32_t stride, int32_t slot) {
  guarded_void("GetRGBA64Layer Excpt",
               [&] { mrl::get_rgba64_layer(dst, stride, layer_slot(slot)); });
}

void MRL_GetRGBA64LayerRect(uint16_t* dst, int32_t stride, int32_t slot, int32_t x, int32_t y,
                            int32_t w, int32_t h) {
  guarded_void("GetRGBA64LayerRect Excpt",
               [&] { mrl::get_rgba64_layer_rect(dst, stride, layer_slot(slot), x, y, w, h); });
}

void MRL_GetLayerData(uint16_t* dst, int32_t slot) {
  guarded_void("GetLayerData Excpt", [&] { mrl::get_layer_data(dst, layer_slot(slot)); });
}

// The parameter named unused is not forwarded.
void MRL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t stride_px, int32_t unused, uint8_t* dst) {
  guarded_void("RGBA64RectToRGBA32 Excpt",
               [&] { mrl::rgba64_rect_to_rgba32(src, x, y, w, h, stride_px, dst); });
}

// Writes three bytes a pixel, in the layout of the rgb24 converter.
void MRL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t stride_px, int32_t unused, uint8_t* dst) {
  guarded_void("RGBA64RectToRGBA24 Excpt",
               [&] { mrl::rgba64_rect_to_rgb24(src, x, y, w, h, stride_px, dst); });
}

void MRL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                 int32_t src_stride, int32_t x, int32_t y, int32_t w, int32_t h) {
  // x and y place nothing: the source address already points at the block.
  guarded_void("GetRGBA32FromRGBA64Rect Excpt",
               [&] { mrl::rgba64_block_to_rgba32(dst, dst_stride, src, src_stride, w, h); });
}

// Same converter as the Rect entry, with w and h placed before the source.
void MRL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dst_stride, int32_t w, int32_t h,
                             const uint16_t* src, int32_t src_stride) {
  guarded_void("GetRGBA32FromRGBA64 Excpt",
               [&] { mrl::rgba64_block_to_rgba32(dst, dst_stride, src, src_stride, w, h); });
}

void MRL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                int32_t src_stride, int32_t x, int32_t y, int32_t w, int32_t h) {
  // As in the RGBA32 Rect entry, x and y are not forwarded.
  guarded_void("GetRGB24FromRGBA64Rect Excpt",
               [&] { mrl::rgba64_block_to_rgb24(dst, dst_stride, src, src_stride, w, h); });
}

void MRL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                            int32_t src_stride) {
  guarded_void("GetRGB24FromRGBA64 Excpt", [&] {
    // The whole page size is the block.
    mrl::rgba64_block_to_rgb24(dst, dst_stride, src, src_stride, mrl::g_page.width,
                               mrl::g_page.height);
  });
}

void MRL_RGBAlphaToRGB(uint8_t* dst, int32_t w, int32_t h, const uint8_t* src) {
  guarded_void("RGBAlphaToRGB Excpt", [&] { mrl::rgb_alpha_to_rgb(dst, w, h, src); });
}

void MRL_RGBToRGBAlpha(uint8_t* dst, int32_t w, int32_t h, const uint8_t* src) {
  guarded_void("RGBToRGBAlpha Excpt", [&] { mrl::rgb_to_rgb_alpha(dst, w, h, src); });
}

void MRL_RGBToRGBA(uint8_t* dst, int32_t w, int32_t h, const uint8_t* src) {
  guarded_void("RGBToRGBA Excpt", [&] { mrl::rgb_to_rgba(dst, w, h, src); });
}

void MRL_RGBAToRGB(uint8_t* dst, int32_t w, int32_t h, const uint8_t* src) {
  guarded_void("RGBAToRGB Excpt", [&] { mrl::rgba_to_rgb(dst, w, h, src); });
}

}  // extern "C"
