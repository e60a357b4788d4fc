// Sharpening and the watercolour wash: both compare a pixel with the 3 x 3
// blur of its neighbourhood (weights 1 2 1 / 2 4 2 / 1 2 1, edges repeated).
#include <algorithm>
#include <cmath>

#include "libraries/isl/tone_effects.h"
#include "libraries/isl/tones/tone_pixels.h"

namespace {

// Sixteen times the blur of channel c at column x of the three rows.
inline int32_t blur16(const uint8_t* const rows[3], int64_t x, int64_t w, int32_t bpp, int32_t c) {
  // Byte offsets of channel c in the left, middle and right columns; the first and last columns
  // stand in for their missing neighbours, so edge pixels repeat.
  const int64_t xl = std::max<int64_t>(x - 1, 0) * bpp + c, xm = x * bpp + c,
                xr = std::min<int64_t>(x + 1, w - 1) * bpp + c;
  int32_t s = 0;
  static constexpr int32_t k[3] = {1, 2, 1};
  // The row weights 1 2 1 times the column weights 1 2 1 sum to 16, so s is at most 16 x 255 =
  // 4080 and fits easily in int32_t.
  for (int j = 0; j < 3; ++j) s += k[j] * (rows[j][xl] + 2 * rows[j][xm] + rows[j][xr]);
  return s;
}

// Source rows y - 1, y, y + 1 with the edge rows repeated.
inline void neighbour_rows(const uint8_t* src, int64_t y, int64_t h, int64_t row,
                           const uint8_t* out[3]) {
  out[0] = src + std::max<int64_t>(y - 1, 0) * row;
  out[1] = src + y * row;
  out[2] = src + std::min<int64_t>(y + 1, h - 1) * row;
}

// Each output row is made from three source rows, so the source and destination spans must not
// overlap; writing in place would feed already sharpened rows into later blurs.
bool separate(const uint8_t* src, int64_t src_row, const uint8_t* dst, int64_t dst_row, int64_t w,
              int64_t h, int32_t bpp) {
  return !isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst,
                        isl::plane_span(w, h, bpp, dst_row));
}

}  // namespace

extern "C" {

int32_t IS3SharpenImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_row, int32_t level, uint32_t channel_mask) {
  if (!isl::tone_image_ok(src, w, h, bpp, src_row, true) ||
      !isl::tone_image_ok(dst, w, h, bpp, dst_row, true) ||
      !separate(src, src_row, dst, dst_row, w, h, bpp))
    return 0;
  const int32_t lv = std::clamp(level, 0, 100);
  isl::for_rows(dst, h, dst_row, int64_t(w) * bpp, [&](uint8_t* out, int64_t y) {
    const uint8_t* rows[3];
    neighbour_rows(src, y, h, src_row, rows);
    for (int64_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < bpp; ++c) {
        const int32_t v = rows[1][x * bpp + c];
        // Channels outside the mask, and every channel at level 0, are copied unchanged.
        if (!(channel_mask & (1u << c)) || lv == 0) {
          out[x * bpp + c] = uint8_t(v);
          continue;
        }
        // v + (v - blur) x lv / 20 = v + (16 v - blur16) x lv / 320, rounded half away.
        const int32_t num = (16 * v - blur16(rows, x, w, bpp, c)) * lv;
        // C++ division truncates toward zero, so negatives are rounded on their magnitude to keep
        // rounding symmetric. Example: v = 100, blur16 = 1500, lv = 50 gives num = 5000 and delta
        // = (5000 + 160) / 320 = 16, so the output is 116.
        const int32_t delta = num >= 0 ? (num + 160) / 320 : -((-num + 160) / 320);
        out[x * bpp + c] = isl::clamp_byte(v + delta);
      }
  });
  return 1;
}

int32_t ISE3WatercolorTintRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row,
                              uint8_t* dst, int32_t dst_row, double amount, uint32_t options) {
  if (!isl::tone_image_ok(src, w, h, 3, src_row, false) ||
      !isl::tone_image_ok(dst, w, h, 3, dst_row, false) ||
      !separate(src, src_row, dst, dst_row, w, h, 3))
    return 0;
  // A NaN amount becomes 0, and the pixel loop then copies the source.
  const double t = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
  // At t = 1, option bit 1 stretches contrast by 1.5 and bit 2 halves the distance from white.
  const double contrast = (options & 1) ? 1.0 + 0.5 * t : 1.0;
  const double paper = (options & 2) ? 1.0 - 0.5 * t : 1.0;
  isl::for_rows(dst, h, dst_row, int64_t(w) * 3, [&](uint8_t* out, int64_t y) {
    const uint8_t* rows[3];
    neighbour_rows(src, y, h, src_row, rows);
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t* s = rows[1] + x * 3;
      if (t == 0.0) {
        out[x * 3] = s[0];
        out[x * 3 + 1] = s[1];
        out[x * 3 + 2] = s[2];
        continue;
      }
      double soft[3], edge = 0;
      for (int c = 0; c < 3; ++c) {
        const double b = blur16(rows, x, w, 3, c) / 16.0;
        soft[c] = s[c] + (b - s[c]) * t;
        edge += std::fabs(s[c] - b);
      }
      // Pigment pools at edges: darker by the mean difference from the blur.
      edge = edge / 3.0 * t;
      for (int c = 0; c < 3; ++c) {
        double v = soft[c] - edge;
        // Example: v = 100 with both options at t = 1 becomes 127.5 - 27.5 x 1.5 = 86.25, then 255
        // - 168.75 x 0.5 = 170.625 before rounding.
        v = 127.5 + (v - 127.5) * contrast;
        v = 255.0 - (255.0 - std::clamp(v, 0.0, 255.0)) * paper;
        out[x * 3 + c] = isl::round_byte(v);
      }
    }
  });
  return 1;
}

}  // extern "C"
