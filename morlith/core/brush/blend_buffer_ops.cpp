// Blend-buffer clear, fill, filter, colour and the copies from the page.
//
// Arithmetic: unsigned 32-bit products and logical shifts; every value fits
// (a channel times 256 plus a channel times 256 stays below 2^25). Colour
// channels the copies and the tint compute are limited to 0xFF00, alpha to
// 65535; only the current colour a copy hands to transparent source pixels is
// written as it is.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"

namespace mrl {

namespace {

// 256 means the full amount and 0 means none.
int32_t clamp_amount(int32_t amount) { return std::clamp(amount, 0, 256); }

bool blend_on() { return g_brush.blend_strength != 0; }

// Values of the selected buffer's N x N pixels.
uint64_t buffer_values(const LayerRecord& b) { return pixel_count(b.width, b.height) * 4u; }

// Works in 64 bits so that rows times width cannot overflow on large pages.
uint64_t page_index(int64_t px, int64_t py) {
  return static_cast<uint64_t>(py) * static_cast<uint64_t>(g_page.width) + static_cast<uint64_t>(px);
}

}  // namespace

// The square has side g_brush.size, limited to the buffer side, with its top-left corner at x -
// size / 2. Rows r0..r1 and columns c0..c1 are the part of the square that lies on the page. For
// example, size 10 and x = 3 give x0 = -2 and c0 = 2. Page width 100 and x = 98 give x0 = 93 and
// c1 = 7.
BrushSquare brush_square(int32_t x, int32_t y, int32_t side) {
  BrushSquare s;
  const int64_t size = std::clamp<int64_t>(g_brush.size, 0, std::max(side, 0));
  s.x0 = int64_t{x} - size / 2;
  s.y0 = int64_t{y} - size / 2;
  s.r0 = std::max<int64_t>(0, -s.y0);
  s.c0 = std::max<int64_t>(0, -s.x0);
  s.r1 = std::min<int64_t>(size, int64_t{g_page.height} - s.y0);
  s.c1 = std::min<int64_t>(size, int64_t{g_page.width} - s.x0);
  return s;
}

// Null when the mask is off or the page has no area, so callers use plain alpha.
const uint16_t* enabled_mask() {
  if (!g_mask.enabled || g_page.width <= 0 || g_page.height <= 0) return nullptr;
  return g_mask.mask;
}

// Only page-sized records give a plane, because the copies index it with the page width.
const uint16_t* page_plane_of(const LayerRecord* rec) {
  return (rec && is_page_sized(rec)) ? rec->pixels : nullptr;
}

void clear_blend_buffer() {
  LayerRecord* b = selected_blend_buffer();
  if (!b) return;
  std::memset(b->pixels, 0, buffer_values(*b) * 2u);
}

void fill_blend_buffer(int32_t high, int32_t low) {
  LayerRecord* b = selected_blend_buffer();
  if (!b) return;
  // The byte is the low byte of high x 256 + low, so only low's low byte counts: low 500 gives
  // 0xF4. Every byte of every value, alpha included, gets it, so each value becomes byte x 257.
  const auto byte = static_cast<uint8_t>((static_cast<uint32_t>(high) * 256u + static_cast<uint32_t>(low)) & 0xFFu);
  std::memset(b->pixels, byte, buffer_values(*b) * 2u);
}

// 289 greys, 290 inverts, 291 zeroes channels below the level, 292 raises channels above it to
// 0xFF00, and 519 sets alpha to the grey. Any other kind does nothing.
void filter_blend_buffer(int32_t kind, int32_t value) {
  if (kind != 289 && kind != 290 && kind != 291 && kind != 292 && kind != 519) return;
  LayerRecord* b = selected_blend_buffer();
  if (!b) return;
  // Single precision, truncated; kept inside int32 for values far outside 0..100.
  const float lv = std::clamp(static_cast<float>(value) * 655.35f, -1.0f, 131072.0f);
  const auto level = static_cast<int64_t>(lv);
  // Works on the top-left side x side values from row 0, not on a clipped brush square.
  const int64_t side = std::clamp<int64_t>(g_brush.size, 0, b->width);
  for (int64_t r = 0; r < side; ++r) {
    uint16_t* p = b->pixels + static_cast<uint64_t>(r) * static_cast<uint64_t>(b->row_stride);
    for (int64_t c = 0; c < side; ++c, p += 4) {
      // The grey is the mean of the pixel's channels before this pixel changes.
      const auto g = static_cast<uint16_t>((uint32_t{p[0]} + p[1] + p[2]) / 3u);
      switch (kind) {
        case 289:
          p[0] = p[1] = p[2] = g;
          break;
        case 290:
          for (int i = 0; i < 3; ++i) p[i] = static_cast<uint16_t>(65535u - p[i]);
          break;
        case 291:
          for (int i = 0; i < 3; ++i)
            if (p[i] < level) p[i] = 0;
          break;
        case 292:
          for (int i = 0; i < 3; ++i)
            if (p[i] > level) p[i] = kChannelLimit;
          break;
        default:  // 519
          p[3] = g;
          break;
      }
    }
  }
}

// Each pixel of the clipped square becomes the plane pixel pulled toward the brush colour by
// amount / 256. With amount 64, source 0x8000 and colour 0, the result is (0x8000 x 192 >> 8) + 1
// = 24577. Alpha is pulled toward 65535 the same way.
void copy_blend_buffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount, bool flag) {
  if (!blend_on() || !plane) return;
  LayerRecord* b = selected_blend_buffer();
  if (!b) return;
  const BrushSquare sq = brush_square(x, y, b->width);
  if (sq.empty()) return;
  const uint32_t am = static_cast<uint32_t>(clamp_amount(amount));
  const uint32_t inv = 256u - am;
  const uint32_t color[4] = {g_brush.color[0], g_brush.color[1], g_brush.color[2], 0xFFFFu};
  uint32_t premix[4];
  for (int i = 0; i < 4; ++i) premix[i] = am * color[i];
  // Transparent source pixels get this alpha: (256 - amount) x 256 with the flag, amount x 256
  // without it, limited to 65535. For example, amount 256 without the flag gives 65535.
  const uint16_t clear_alpha = static_cast<uint16_t>(std::min((flag ? inv : am) * 256u, 65535u));
  const uint16_t* mask = enabled_mask();

  // Buffer pixel (r, c) matches page pixel (y0 + r, x0 + c), so the buffer part of the square that
  // lies off the page keeps its old values.
  for (int64_t r = sq.r0; r < sq.r1; ++r) {
    uint16_t* dst = b->pixels + static_cast<uint64_t>(r) * static_cast<uint64_t>(b->row_stride);
    for (int64_t c = sq.c0; c < sq.c1; ++c) {
      const uint64_t i = page_index(sq.x0 + c, sq.y0 + r);
      const uint16_t* s = plane + i * 4u;
      uint16_t* d = dst + static_cast<uint64_t>(c) * 4u;
      uint32_t a = s[3];
      if (mask) a = mask_weighted_alpha(a, mask[i]);
      // After mask weighting, a transparent pixel takes the brush colour as it is, not limited to
      // 0xFF00.
      if (a == 0u) {
        d[0] = static_cast<uint16_t>(color[0]);
        d[1] = static_cast<uint16_t>(color[1]);
        d[2] = static_cast<uint16_t>(color[2]);
        d[3] = clear_alpha;
        continue;
      }
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint16_t>(std::min(((s[k] * inv + premix[k]) >> 8) + 1u, kChannelLimit));
      d[3] = static_cast<uint16_t>(std::min((a * inv + premix[3]) >> 8, 65535u));
    }
  }
}

// Only the surface copy passes the caller's flag. The other sources always use the unflagged
// alpha.
void copy_blend_buffer_surface(int32_t x, int32_t y, int32_t amount, bool flag) {
  copy_blend_buffer(x, y, page_plane_of(current_layer()), amount, flag);
}

void copy_blend_buffer_layer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
  if (!valid_slot(slot)) return;
  copy_blend_buffer(x, y, page_plane_of(layer_slot(slot)), amount, false);
}

// Takes the undo plane as it is, without the page-size check that the others apply.
void copy_blend_buffer_under_layer(int32_t x, int32_t y, int32_t amount) {
  copy_blend_buffer(x, y, g_undo_back.layer, amount, false);
}

void copy_blend_buffer_trace(int32_t x, int32_t y, int32_t amount) {
  copy_blend_buffer(x, y, page_plane_of(layer_slot(kTraceSlot)), amount, false);
}

// Pulls the mask value toward a level made from the brush colour's grey. A grey of 255 or less
// gives 65535, and a grey of 0x8000 gives 0xFF00 - 0x8000 = 0x7F00.
void copy_blend_buffer_mask(int32_t x, int32_t y, int32_t amount) {
  if (!blend_on() || !g_mask.mask) return;
  LayerRecord* b = selected_blend_buffer();
  if (!b) return;
  const BrushSquare sq = brush_square(x, y, b->width);
  if (sq.empty()) return;
  const uint32_t am = static_cast<uint32_t>(clamp_amount(amount));
  const uint32_t g = (uint32_t{g_brush.color[0]} + g_brush.color[1] + g_brush.color[2]) / 3u;
  // A colour brighter than 0xFF00 (a 16-bit colour) protects fully rather than
  // wrapping to a large level.
  const uint32_t level = g <= 255u ? 65535u : (g < kChannelLimit ? kChannelLimit - g : 0u);
  const uint32_t premix = level * am;
  for (int64_t r = sq.r0; r < sq.r1; ++r) {
    uint16_t* dst = b->pixels + static_cast<uint64_t>(r) * static_cast<uint64_t>(b->row_stride);
    for (int64_t c = sq.c0; c < sq.c1; ++c) {
      const uint32_t m = g_mask.mask[page_index(sq.x0 + c, sq.y0 + r)];
      // The result is ((m x (256 - amount) + level x amount) >> 8) + 1, limited to 0xFF00. It is
      // written to value c of the row.
      dst[c] = static_cast<uint16_t>(std::min(((m * (256u - am) + premix) >> 8) + 1u, kChannelLimit));
    }
  }
}

// Pulls the buffer's colour toward an 8-bit colour by k = amount x 256, limited to 65535, and
// leaves alpha unchanged.
void color_blend_buffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                        int32_t amount) {
  if (!blend_on()) return;
  LayerRecord* b = selected_blend_buffer();
  if (!b) return;
  const BrushSquare sq = brush_square(x, y, b->width);
  if (sq.empty()) return;
  const uint32_t k = std::min(static_cast<uint32_t>(clamp_amount(amount)) * 256u, 65535u);
  const uint32_t rest = 65536u - k;
  // 8-bit channels x 256; values outside 0..255 are held to that range.
  const uint32_t col[3] = {static_cast<uint32_t>(std::clamp(red, 0, 255)) * 256u,
                           static_cast<uint32_t>(std::clamp(green, 0, 255)) * 256u,
                           static_cast<uint32_t>(std::clamp(blue, 0, 255)) * 256u};
  for (int64_t r = sq.r0; r < sq.r1; ++r) {
    uint16_t* dst = b->pixels + static_cast<uint64_t>(r) * static_cast<uint64_t>(b->row_stride);
    for (int64_t c = sq.c0; c < sq.c1; ++c) {
      uint16_t* d = dst + static_cast<uint64_t>(c) * 4u;
      // Transparent pixels take the colour outright and keep alpha 0, so a later mix sees them as
      // empty.
      if (d[3] == 0) {
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint16_t>(std::min(col[i], kChannelLimit));
        continue;
      }
      for (int i = 0; i < 3; ++i) {
        // With amount 128, d = 0xFF00 and colour 0, the result is (0xFF00 x 32768 >> 16) + 1 =
        // 0x7F81.
        const uint32_t v = ((((d[i] * rest) >> 8) + ((col[i] * k) >> 8)) >> 8) + 1u;
        d[i] = static_cast<uint16_t>(std::min(v, kChannelLimit));
      }
    }
  }
}

}  // namespace mrl

using namespace mrl;

extern "C" {

// Each entry point below runs its operation through guarded_void under its own label.
void MRL_ClearBlendBuffer(void) {
  guarded_void("ClearBlendBuffer Excpt", [] { clear_blend_buffer(); });
}

// The first two arguments are ignored.
void MRL_FillBlendBuffer(int32_t, int32_t, int32_t high, int32_t low) {
  guarded_void("FillBlendBuffer Excpt", [&] { fill_blend_buffer(high, low); });
}

void MRL_FilterBlendBuffer(int32_t kind, int32_t value) {
  guarded_void("FilterBlendBuffer Excpt", [&] { filter_blend_buffer(kind, value); });
}

void MRL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount,
                           int32_t flag) {
  guarded_void("DoCopyBlendBuffer Excpt",
               [&] { copy_blend_buffer(x, y, plane, amount, flag_on(flag)); });
}

void MRL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t flag) {
  guarded_void("CopyBlendBufferSurface Excpt",
               [&] { copy_blend_buffer_surface(x, y, amount, flag_on(flag)); });
}

void MRL_CopyBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t amount) {
  guarded_void("CopyBlendBufferLayer Excpt", [&] { copy_blend_buffer_layer(layer, x, y, amount); });
}

void MRL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) {
  guarded_void("CopyBlendBufferUnderLayer Excpt",
               [&] { copy_blend_buffer_under_layer(x, y, amount); });
}

// Does the same as the under-layer copy but uses its own label.
void MRL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount) {
  guarded_void("CopyBlendBufferHistory Excpt", [&] { copy_blend_buffer_under_layer(x, y, amount); });
}

void MRL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount) {
  guarded_void("CopyBlendBufferTrace Excpt", [&] { copy_blend_buffer_trace(x, y, amount); });
}

void MRL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount) {
  guarded_void("DoCopyBlendBufferMask Excpt", [&] { copy_blend_buffer_mask(x, y, amount); });
}

// The sixth argument is ignored.
void MRL_DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                            int32_t, int32_t amount) {
  guarded_void("DoColorBlendBuffer Excpt",
               [&] { color_blend_buffer(x, y, red, green, blue, amount); });
}

}  // extern "C"
