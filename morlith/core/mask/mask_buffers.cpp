// Operations on the application's RGBA32 and RGB24 buffers: scaling alpha by
// the mask, replacing pixels by an alpha range, and setting one RGB24 pixel.
#include <algorithm>
#include <cstdlib>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/caller_buffers.h"

namespace mrl {

// Scales the alpha byte of each block pixel by the mask's high byte h: 0 clears it, 255 leaves it,
// and other values give a * (h + 1) >> 8, so alpha 200 under mask 0x8000 (h 128) becomes 25800 >>
// 8 = 100.
void apply_mask_to_alpha_rect(uint8_t* rgba, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                              int32_t y1) {
  if (!rgba || !mask_ready() || x1 < x0 || y1 < y0) return;
  // The block holds the rectangle's pixels, rows `stride` bytes apart.
  if (!caller_rows_ok(rgba, stride, (int64_t(x1) - x0 + 1) * 4, int64_t(y1) - y0 + 1)) return;
  // The rectangle must lie inside the page; only its part inside the page is
  // visited, the block still being addressed from (x0, y0).
  const int64_t ya = std::max(y0, 0), yb = std::min(y1, g_page.height - 1);
  const int64_t xa = std::max(x0, 0), xb = std::min(x1, g_page.width - 1);
  if (ya > yb || xa > xb) return;
  const uint16_t* mask = g_mask.mask;
  const int64_t width = g_page.width;
  // Each index is one page row counted from ya; par::for_each spreads the rows with kMaskGrain,
  // and each row touches its own bytes of the block.
  par::for_each(yb - ya + 1, xb - xa + 1, kMaskGrain, [&](int64_t i) {
    const int64_t y = ya + i;
    uint8_t* row = rgba + (y - y0) * stride;
    const uint16_t* m = mask + y * width;
    for (int64_t x = xa; x <= xb; ++x) {
      uint8_t& a = row[(x - x0) * 4 + 3];
      const uint32_t h = m[x] >> 8;
      if (h == 0)
        a = 0;
      else if (h != 255)
        a = static_cast<uint8_t>((a * (h + 1)) >> 8);
    }
  });
}

// Overwrites all four bytes of every pixel whose alpha is within the tolerance of alpha. The
// buffer is read as page width by height pixels packed with no row padding. Percent 10 gives
// tolerance 25, so alpha 128 matches 103 to 153; a negative percent matches nothing.
void replace_alpha_range(uint8_t* rgba, int32_t alpha, int32_t percent, int32_t r, int32_t g,
                         int32_t b, int32_t a) {
  if (!rgba) return;
  const int32_t t = range_tolerance(percent);
  const uint8_t px[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a)};
  const uint64_t n = pixel_count(g_page.width, g_page.height);
  uint8_t* p = rgba;
  for (uint64_t i = 0; i < n; ++i, p += 4) {
    if (std::llabs(static_cast<int64_t>(p[3]) - alpha) <= t) std::copy_n(px, 4, p);
  }
}

// The colour arguments are 16-bit and only their high bytes are stored, so 0x80FF writes 0x80.
void set_pixel_rgb24(uint8_t* rgb, int32_t stride, int32_t x, int32_t y, int32_t r, int32_t g,
                     int32_t b) {
  if (!rgb || x < 0 || x >= g_page.width || y < 0 || y >= g_page.height) return;
  // The whole page-sized buffer is checked, not just the one pixel that is written.
  if (!caller_rows_ok(rgb, stride, int64_t(g_page.width) * 3, g_page.height)) return;
  uint8_t* p = rgb + static_cast<int64_t>(y) * stride + static_cast<int64_t>(x) * 3;
  p[0] = static_cast<uint8_t>(r >> 8);
  p[1] = static_cast<uint8_t>(g >> 8);
  p[2] = static_cast<uint8_t>(b >> 8);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_ApplyMaskToAlphaRect_RGBA32(uint8_t* rgba, int32_t stride, int32_t x0, int32_t y0,
                                     int32_t x1, int32_t y1) {
  apply_mask_to_alpha_rect(rgba, stride, x0, y0, x1, y1);
}

// The whole page as one rectangle, with rows packed at page width times 4 bytes.
void MRL_ApplyMaskToAlpha_RGBA32(uint8_t* rgba) {
  apply_mask_to_alpha_rect(rgba, g_page.width * 4, 0, 0, g_page.width - 1, g_page.height - 1);
}

void MRL_ReplaceFromRGBAImageAlphaRange(uint8_t* rgba, int32_t alpha, int32_t percent, int32_t r,
                                        int32_t g, int32_t b, int32_t a) {
  replace_alpha_range(rgba, alpha, percent, r, g, b, a);
}

void MRL_SetPixelRGB24(uint8_t* rgb, int32_t stride, int32_t x, int32_t y, int32_t r, int32_t g,
                       int32_t b) {
  set_pixel_rgb24(rgb, stride, x, y, r, g, b);
}

}  // extern "C"
