// One-pass 3 x 3 blur of selected 8-bit channels.
#include <algorithm>
#include <cstring>

#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"

extern "C" {

// Mixes each channel whose mask bit is set toward a 3 x 3 blur weighted 1-2-1 by 1-2-1 (total 16),
// by amount percent, and copies the other channels unchanged; returns 0 for a bpp other than 1, 3
// or 4 or for invalid or overlapping planes, else 1.
int32_t IS3BlurImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, int32_t amount, uint32_t channel_mask) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row) || !isl::plane_ok(dst, w, h, bpp, dst_row)) return 0;
  // Rows are read from src after earlier dst rows are written, so a shared buffer would feed
  // already blurred pixels into later rows.
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst,
                    isl::plane_span(w, h, bpp, dst_row)))
    return 0;
  // Amount 0 gives delta 0, an exact copy.
  const int32_t a = std::clamp(amount, 0, 100);
  for (int64_t y = 0; y < h; ++y) {
    // Edge rows repeat: at y = 0 the row above is row 0 itself; columns do the same at x = 0 and w
    // - 1.
    const uint8_t* rows[3] = {src + std::max<int64_t>(y - 1, 0) * src_row, src + y * src_row,
                              src + std::min<int64_t>(y + 1, h - 1) * src_row};
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x) {
      const int64_t xs[3] = {std::max<int64_t>(x - 1, 0), x, std::min<int64_t>(x + 1, w - 1)};
      for (int32_t c = 0; c < bpp; ++c) {
        const int32_t v = rows[1][x * bpp + c];
        if (!(channel_mask & (1u << c))) {
          out[x * bpp + c] = uint8_t(v);
          continue;
        }
        static constexpr int32_t k[3] = {1, 2, 1};
        int32_t sum = 0;
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i) sum += k[j] * k[i] * rows[j][xs[i] * bpp + c];
        // blur = sum / 16; out = v + (blur - v) x a / 100, rounded half away.
        const int32_t num = (sum - 16 * v) * a;  // (blur - v) x a x 16
        const int32_t den = 1600;
        // Example: sum - 16v = 20 and a = 50 give num 1000 and (1000 + 800) / 1600 = 1, since 1.25
        // x 0.5 = 0.625 rounds to 1; num -1000 gives -1, symmetric about zero.
        const int32_t delta = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
        out[x * bpp + c] = uint8_t(std::clamp(v + delta, 0, 255));
      }
    }
  }
  return 1;
}

}  // extern "C"
