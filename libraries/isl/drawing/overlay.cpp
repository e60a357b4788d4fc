// Overlay of one image onto another, clipped to both.
#include <algorithm>
#include <cstring>

#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"

namespace {

using isl::load16;
using isl::store16;

// Blend of one channel value at a 0..65536 weight, rounded.
inline uint32_t mix(uint32_t d, uint32_t s, uint32_t wt) {
  // The weights sum to 65536, and 16-bit values fit in 32 bits: 65535 * 65536 + 32768 is below
  // 2^32. For example, d 0, s 255 and wt 32768 give (8355840 + 32768) >> 16 = 128.
  return (d * (65536 - wt) + s * wt + 32768) >> 16;
}

void overlay_rows(uint8_t* d, const uint8_t* s, int64_t n, int32_t bpp, double opacity,
                  int32_t flags) {
  // The caller clamps opacity to 0..1, so wt runs 0..65536.
  const uint32_t wt = static_cast<uint32_t>(opacity * 65536.0 + 0.5);
  // Flag bit 1 asks for alpha blending, taken only when channel 3 holds alpha (bpp 4 or 8); other
  // depths take the plain weighted mix.
  const bool over = (flags & 1) != 0 && (bpp == 4 || bpp == 8);
  if (!over) {
    if (wt >= 65536) {
      // memmove, since source and destination rows may share memory.
      std::memmove(d, s, static_cast<size_t>(n * bpp));  // may share a row
      return;
    }
    // Depths 2 and 8 hold 16-bit channels, mixed a 2-byte value at a time.
    if (bpp == 2 || bpp == 8) {
      for (int64_t i = 0; i < n * bpp; i += 2) store16(d + i, uint16_t(mix(load16(d + i), load16(s + i), wt)));
    } else {
      for (int64_t i = 0; i < n * bpp; ++i) d[i] = uint8_t(mix(d[i], s[i], wt));
    }
    return;
  }
  // Source over destination with the source's alpha x opacity (straight alpha).
  const bool wide = bpp == 8;
  const double maxv = wide ? 65535.0 : 255.0;
  for (int64_t i = 0; i < n; ++i) {
    uint8_t* dp = d + i * bpp;
    const uint8_t* sp = s + i * bpp;
    auto get = [&](const uint8_t* p, int c) -> double { return wide ? load16(p + 2 * c) : p[c]; };
    auto put = [&](uint8_t* p, int c, double v) {
      const double r = std::clamp(v + 0.5, 0.0, maxv);
      if (wide) store16(p + 2 * c, uint16_t(r)); else p[c] = uint8_t(r);
    };
    // Source alpha scaled to 0..1 and then by opacity.
    const double sa = get(sp, 3) / maxv * opacity;
    const double da = get(dp, 3) / maxv;
    // Coverage of source over destination.
    const double oa = sa + da * (1.0 - sa);
    // A fully transparent result zeroes all four channels and avoids dividing by zero.
    if (oa <= 0.0) {
      for (int c = 0; c < 4; ++c) put(dp, c, 0.0);
      continue;
    }
    // Colours weighted by their alphas and divided by oa, so they stay unpremultiplied.
    for (int c = 0; c < 3; ++c)
      put(dp, c, (get(sp, c) * sa + get(dp, c) * da * (1.0 - sa)) / oa);
    put(dp, 3, oa * maxv);
  }
}

}  // namespace

extern "C" {

int32_t IS3OverlayImage(uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t bpp, int32_t dst_row,
                        const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_row,
                        int32_t x, int32_t y, double opacity, int32_t flags) {
  if (!isl::plane_ok(dst, dst_w, dst_h, bpp, dst_row) ||
      !isl::plane_ok(src, src_w, src_h, bpp, src_row))
    return 0;
  // NaN fails the comparison and becomes 0.
  if (!(opacity >= 0.0)) opacity = 0.0;  // also NaN
  if (opacity > 1.0) opacity = 1.0;
  // Clip the source rectangle at (x, y) to the destination, in 64 bits.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  // Summed in 64 bits, so x + src_w cannot overflow.
  const int64_t x1 = std::min<int64_t>(int64_t(x) + src_w, dst_w);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + src_h, dst_h);
  // No overlap with the destination is a success with nothing written.
  if (x0 >= x1 || y0 >= y1) return 1;
  const uint64_t dspan = isl::plane_span(dst_w, dst_h, bpp, dst_row);
  const uint64_t sspan = isl::plane_span(src_w, src_h, bpp, src_row);
  const bool alias = isl::overlaps(dst, dspan, src, sspan);
  // Within one buffer, walk rows away from the overlap so no row is read after
  // it was written.
  const bool upward = alias && dst + y0 * dst_row > src + (y0 - y) * src_row;
  for (int64_t i = 0; i < y1 - y0; ++i) {
    const int64_t yy = upward ? y1 - 1 - i : y0 + i;
    uint8_t* d = dst + yy * dst_row + x0 * bpp;
    // Source coordinates are destination ones minus the offset (x, y).
    const uint8_t* s = src + (yy - y) * src_row + (x0 - x) * bpp;
    overlay_rows(d, s, x1 - x0, bpp, opacity, flags);
  }
  return 1;
}

int32_t IS40_OverlayImage(uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t bpp,
                          int32_t dst_row, const uint8_t* src, int32_t src_w, int32_t src_h,
                          int32_t src_row, int32_t x, int32_t y, double opacity, double,
                          int32_t flags, int32_t) {
  // The extra double and trailing integer are ignored.
  return IS3OverlayImage(dst, dst_w, dst_h, bpp, dst_row, src, src_w, src_h, src_row, x, y,
                         opacity, flags);
}

}  // extern "C"
