// Alpha adjustments of caller buffers: coverage applied to alpha, and the
// premultiply / un-premultiply pairs the filters run around their work.
//
// The premultiply pairs run in single precision in the order written below
// (reciprocal of alpha / 255, then the product), truncating; their results may
// differ by one unit from exact division. Everything else is unsigned 32-bit.
#include <algorithm>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "morlith/core/pixels/coverage.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/pixels/pixel_rows.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace mrl {

namespace {

constexpr float kInv65535 = 1.0f / 65535.0f;

// min(trunc(C x (1 / (a x (1/255)))), 255) for every colour byte of a pixel.
inline void divide_by_alpha8(uint8_t* px, uint32_t a) {
  // The reciprocal is taken once per pixel. Example: a = 128 gives f ≈ 1.992, so a colour byte of
  // 100 becomes 199 and one of 200 becomes 398, which is held at 255.
  const float f = 1.0f / (static_cast<float>(a) * kInv255);
  for (int k = 0; k < 3; ++k) {
    const auto v = static_cast<int64_t>(static_cast<float>(px[k]) * f);
    px[k] = static_cast<uint8_t>(std::min<int64_t>(v, 255));
  }
}

}  // namespace

// Scales only the alpha byte of a packed w x h block whose top-left pixel sits at page position
// (x, y). The colour bytes are never touched, and block pixels that lie off the page keep their
// alpha.
void adjust_rgba32_by_mask_and_texture(uint8_t* buf, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!caller_block_ok(buf, w, h, 4)) return;
  const CoveragePlanes cov = current_coverage();
  if (!cov.active()) return;
  // Only the buffer pixels that lie on the page have a coverage.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  // When the block lies wholly left of, above, right of or below the page, x_end <= x0 or y_end <=
  // y0 and neither loop runs.
  const int64_t x_end = std::min<int64_t>(static_cast<int64_t>(x) + w, cov.page_width);
  const int64_t y_end = std::min<int64_t>(static_cast<int64_t>(y) + h, cov.page_height);
  for (int64_t py = y0; py < y_end; ++py) {
    // Example: x = -3, y = 2, w = 10 gives x0 = 0, so the first page pixel of buffer row py - 2 is
    // at pixel offset (py - 2) x 10 + 3.
    uint8_t* d = buf + ((py - y) * w + (x0 - x)) * 4;
    const uint64_t idx = CoveragePlanes::index(x0, py, cov.page_width);
    for (int64_t px = x0; px < x_end; ++px, d += 4) {
      const uint32_t c = cov.rule_16bit(idx + static_cast<uint64_t>(px - x0));
      // Example: alpha 200 with c = 32767 gives 6553400 / 65535 = 99; c = 65535 keeps the alpha.
      // The largest product, 255 x 65535, fits in 32 bits.
      d[3] = static_cast<uint8_t>(d[3] * c / 65535u);
    }
  }
}

// Un-premultiplies a packed buffer in place; the alpha bytes stay as they are.
void adjust_rgba32_for_alpha_comp(uint8_t* buf, int32_t w, int32_t h) {
  if (!caller_block_ok(buf, w, h, 4)) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t* px = buf + 4 * i;
    // A zero alpha would make the reciprocal infinite, so those pixels keep their colour.
    if (px[3] > 0) divide_by_alpha8(px, px[3]);
  }
}

// Assumes rows packed at w x 4 bytes. The per-row premultiply comes from the kernels returned by
// pixel_rows().
void adjust_rgba32_pre_filter(uint8_t* buf, int32_t w, int32_t h) {
  if (!caller_block_ok(buf, w, h, 4)) return;
  const int64_t rows = h, cols = w;
  if (rows <= 0 || cols <= 0) return;
  const PixelRowKernels& k = pixel_rows();
  // Each call touches only row `row`, cols x 4 bytes from row x cols x 4, so no two calls write
  // the same bytes.
  par::for_each(rows, cols, kConversionGrain, [&](int64_t row) { k.premultiply(buf + row * cols * 4, cols); });
}

void adjust_rgba32_post_filter(uint8_t* buf, int32_t w, int32_t h) {
  if (!caller_block_ok(buf, w, h, 4)) return;
  const int64_t rows = h, cols = w;
  if (rows <= 0 || cols <= 0) return;
  const PixelRowKernels& k = pixel_rows();
  par::for_each(rows, cols, kConversionGrain, [&](int64_t row) { k.unpremultiply(buf + row * cols * 4, cols); });
}

// Example: a channel of 40000 under alpha 16384 becomes trunc(40000 x 16384 / 65535) = 10000.
void adjust_rgba64_pre_filter(uint16_t* buf, int32_t w, int32_t h) {
  if (!caller_block_ok(buf, w, h, 8, 2)) return;
  const int64_t rows = h, cols = w;
  if (rows <= 0 || cols <= 0) return;
  par::for_each(rows, cols, kConversionGrain, [&](int64_t row) {
    uint16_t* px = buf + row * cols * 4;
    for (int64_t i = 0; i < cols; ++i, px += 4) {
      const uint32_t A = px[3];
      // Zero-alpha pixels keep their colour instead of becoming 0; the post filter skips them too,
      // so they pass through both steps unchanged.
      if (A == 0u) continue;
      const float fa = static_cast<float>(A);
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<int64_t>(static_cast<float>(px[k]) * fa * kInv65535);
        px[k] = static_cast<uint16_t>(std::min<int64_t>(v, 65535));
      }
    }
  });
}

// Runs serially, unlike the pre filter. Example: 10000 under alpha 16384 gives f ≈ 3.99994 and
// 39999, one below the 40000 the pre filter started from.
void adjust_rgba64_post_filter(uint16_t* buf, int32_t w, int32_t h) {
  if (!caller_block_ok(buf, w, h, 8, 2)) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) {
    uint16_t* px = buf + 4 * i;
    const uint32_t A = px[3];
    if (A == 0u) continue;
    const float f = 1.0f / (static_cast<float>(A) * kInv65535);
    for (int k = 0; k < 3; ++k) {
      const auto v = static_cast<int64_t>(static_cast<float>(px[k]) * f);
      // Input that was not premultiplied can exceed 65535 here, e.g. 40000 under alpha 16384 gives
      // about 160000, held at 65535.
      px[k] = static_cast<uint16_t>(std::min<int64_t>(v, 65535));
    }
  }
}

}  // namespace mrl

extern "C" {

// The whole buffer is taken as starting at the page origin.
void MRL_AdjustRGBA32ByMaskAndTexture(uint8_t* buf, int32_t w, int32_t h) {
  mrl::guarded_void("AdjustRGBA32ByMaskAndTexture Excpt",
                    [&] { mrl::adjust_rgba32_by_mask_and_texture(buf, 0, 0, w, h); });
}

void MRL_AdjustRGBA32RectByMaskAndTexture(uint8_t* buf, int32_t x, int32_t y, int32_t w,
                                          int32_t h) {
  mrl::guarded_void("AdjustRGBA32RectByMaskAndTexture Excpt",
                    [&] { mrl::adjust_rgba32_by_mask_and_texture(buf, x, y, w, h); });
}

// The buffer is taken to be page-sized; a flag that is not on leaves it as it is.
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
