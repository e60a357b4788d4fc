// Dust and scratches: a median of each channel over a square (median_rows.h),
// applied where the value stands out from it by more than a threshold.
#include <algorithm>
#include <cstdint>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/statistics/median_rows.h"
#include "libraries/isl/noise_effects.h"

int32_t ISE3DustAndScratches(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                             int32_t src_row, int32_t dst_row, int32_t radius, int32_t threshold,
                             double amount, uint32_t channel_mask) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  int ch[4];
  const int nch = isl::selected_channels(channel_mask, bpp, ch);
  const double k = isl::clamp_value(amount, 0.0, 1.0);
  // Nothing would change, so the source is copied unchanged and the call succeeds.
  if (radius < 1 || nch == 0 || k == 0.0 || threshold >= 255) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  // The radius is capped by the median window's limit and by the longer side.
  const int64_t r = std::min<int64_t>({radius, (isl::kMaxMedianSide - 1) / 2, std::max(w, h)});
  // A negative threshold counts as 0, so any difference from the median qualifies.
  const int32_t t = std::max(threshold, 0);
  const isl::Window win{r, r};
  const bool ok = isl::median_rows(
      src, w, h, bpp, src_row, win, ch, nch, [&] { isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row); },
      [&](int64_t y, int c, const uint8_t* med) {
        const uint8_t* in = src + y * src_row + ch[c];
        uint8_t* out = dst + y * dst_row + ch[c];
        for (int64_t x = 0; x < w; ++x) {
          const int v = in[x * bpp], d = med[x] - v;
          // The value moves toward the median by the amount. For example, with v 100, median 140,
          // k 0.5 and t 20, d is 40, so the result is 120.
          if (d > t || -d > t) out[x * bpp] = isl::round_byte(v + d * k);
        }
      });
  // A failure inside median_rows gives 0.
  return ok ? 1 : 0;
}
