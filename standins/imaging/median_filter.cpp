// The median filter over running histograms (median_rows.h).
#include <algorithm>
#include <cstdint>

#include "standins/imaging/median_rows.h"
#include "standins/imaging/neighbourhood_effects.h"

extern "C" int32_t ISE3MedianCutImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                                      int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                                      uint32_t channel_mask) {
  int ch[4];
  int nch = 0;
  const int start = isl::neighbourhood_start(src, w, h, bpp, src_row, dst, dst_row, size, channel_mask, ch, nch);
  // neighbourhood_start returns 2 when filtering should go on; any other value is returned as the
  // call's result.
  if (start != 2) return start;
  const isl::Window win = isl::window_of(std::min<int64_t>(size, isl::kMaxMedianSide), w, h);
  const bool ok = isl::median_rows(
      src, w, h, bpp, src_row, win, ch, nch,
      [&] {
        // With fewer selected channels than bpp, the whole source is copied so that unselected
        // channels keep their values.
        if (nch < bpp) isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
      },
      [&](int64_t y, int c, const uint8_t* med) {
        // med holds row y's w medians for one channel; ch[c] is that channel's byte within each
        // pixel.
        uint8_t* out = dst + y * dst_row + ch[c];
        for (int64_t x = 0; x < w; ++x) out[x * bpp] = med[x];
      });
  return ok ? 1 : 0;
}
