// MRL_DrawDabGritMask: one dab into the selection mask. A dark current colour
// makes the mask paintable, a light one protects; with pick-up the value comes
// from the blend buffer's mask view. Runs on the caller's thread only.
#include <algorithm>

#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/dab.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"

namespace mrl {

namespace {

// Read position in a per-pixel vary table, kept across the dab's rows: drawn
// anew at a row start when there is none yet or when a row of s bytes would
// reach the table's last byte.
struct VaryCursor {
  // Null leaves the variation off; start_row and next are only called once a table has been set.
  const RandArrayByte* table = nullptr;
  int64_t pos = -1;
  // A row keeps reading on while it fits: with s = 100 and a 400-byte table, pos 250 continues
  // (350 < 399) but pos 300 is drawn anew below n. Because vary_table_usable requires length >= 2n
  // and s <= n, a fresh start always fits.
  void start_row(int64_t n, int64_t s) {
    if (pos < 0 || pos + s >= table->length - 1) pos = engine_rand() % n;
  }
  uint32_t next() { return table->data[pos++]; }
};

}  // namespace

void draw_dab_grit_mask(int32_t x, int32_t y) {
  const int32_t n = g_page.max_dab;
  const int32_t s = g_brush.scaled_size;
  const int32_t size = g_brush.size;
  const int32_t w = g_page.width, h = g_page.height;
  // Refuses any geometry that would index past the N x N shape, grain or buffer planes, or past
  // the scale map.
  if (n <= 0 || s <= 0 || size <= 0 || s > n || size > n || s > kScaleMapSize) return;
  if (!g_mask.mask || !g_brush_planes.shape) return;
  for (int32_t i = 0; i < s; ++i)
    if (g_brush.scale_map[i] < 0 || g_brush.scale_map[i] >= size) return;
  const DabBrushInputs in = dab_brush_inputs(g_brush);
  const bool pickup = in.pickup;
  LayerRecord* buffer = pickup ? selected_blend_buffer() : nullptr;
  // Pick-up reads the buffer with a row pitch of 4N values, so any other buffer layout refuses the
  // dab.
  if (pickup && (!buffer || buffer->width != n || buffer->row_stride != 4 * n)) return;

  // Top-left corner of the dab; s / 2 truncates, so with s = 5 and a centre of 10 the dab covers
  // columns 8..12.
  const int32_t x0 = dab_centre(x) - s / 2, y0 = dab_centre(y) - s / 2;
  const int32_t half = size / 2;

  // Mask level from the current colour.
  const uint32_t g = (uint32_t{g_brush.color[0]} + g_brush.color[1] + g_brush.color[2]) / 3u;
  // Level from the grey average of the current colour: 255 and below give 65535, and lighter
  // colours give less, e.g. g = 0x8000 gives 0x7F00.
  int64_t level = g <= 255u ? 65535 : 0xFF00 - int64_t{g};
  if (g_brush.color_vary > 0) {
    const int32_t v = g_brush.color_vary;
    // Shifts the level by whole steps of 256: with v = 10 the factor is 5 minus 0..9, so -4..5
    // steps.
    level = mix::clamp16(level + (int64_t{v / 2} - engine_rand() % v) * 256);
  }
  // Erasing always uses the full level, whatever the colour and its variation.
  if (g_brush.erase) level = 65535;

  // Runs before the grain position is read, so a new pattern already applies to this dab.
  change_grain_pattern();
  const uint8_t* grain = g_tool.grain_cell_size != 0 ? grain_position_pointer() : nullptr;

  const uint32_t premix = in.primary * static_cast<uint32_t>(level);

  // Clipped to the page; the dirty rectangle grows only by the clipped part.
  const int32_t cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
  const int32_t cx1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x0} + s, w));
  const int32_t cy1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y0} + s, h));
  g_dirty.x0 = std::min(g_dirty.x0, cx0);
  g_dirty.y0 = std::min(g_dirty.y0, cy0);
  g_dirty.x1 = std::max(g_dirty.x1, cx1);
  g_dirty.y1 = std::max(g_dirty.y1, cy1);

  const uint16_t* shape = g_brush_planes.shape;
  const float sn = in.sin, cs = in.cos;
  const uint8_t* texture = g_mask.texture;
  uint16_t* mask = g_mask.mask;
  uint16_t* blend = pickup ? buffer->pixels : nullptr;
  const uint32_t st = in.strength, ic = in.strength_complement;
  const int32_t a = g_brush.pix_color_vary, L = g_brush.pix_lum_vary;
  VaryCursor vary, lum;
  if (vary_table_usable(a, g_brush.pix_color_table, n)) vary.table = &g_brush.pix_color_table;
  if (vary_table_usable(L, g_brush.pix_lum_table, n)) lum.table = &g_brush.pix_lum_table;

  for (int32_t py = cy0; py < cy1; ++py) {
    if (vary.table) vary.start_row(n, s);
    if (lum.table) lum.start_row(n, s);
    const int32_t m = g_brush.scale_map[py - y0];
    for (int32_t px = cx0; px < cx1; ++px) {
      int32_t sr = m, sc = g_brush.scale_map[px - x0];
      if (in.rotate) {
        const float fx = static_cast<float>(sc - half), fy = static_cast<float>(sr - half);
        const float fu = fx * cs - fy * sn;
        const float fv = fx * sn + fy * cs;
        const int32_t u = static_cast<int32_t>(fu) + half;
        const int32_t v = static_cast<int32_t>(fv) + half;
        // A rotated position outside the shape square keeps the unrotated shape position.
        if (u >= 0 && u < size && v >= 0 && v < size) {
          sr = v;
          sc = u;
        }
      }
      const int64_t si = int64_t{sr} * n + sc;
      if (grain && static_cast<int32_t>(grain[si]) > in.density_threshold) continue;
      uint32_t c = dab_opacity(shape[si], in);
      const int64_t idx = int64_t{py} * w + px;
      if (texture && texture[idx] < 255u) c = (c * texture[idx]) >> 8;
      if (c == 0) continue;
      if (in.solid) c = 0xFFFFu;

      uint16_t* bv = blend ? blend + int64_t{sr} * 4 * n + sc : nullptr;
      uint32_t value = bv ? *bv : static_cast<uint32_t>(level);
      if (vary.table) {
        // With a = 10 the offset is (10 - 2 x (byte % 10)) x 128, from -1024 to +1280.
        const int64_t e = (int64_t{a & ~1} - 2 * (int64_t{vary.next()} % a)) * 128;
        value = mix::clamp16(int64_t{value} + e);
      }
      if (lum.table) {
        // num is centred near 128; f above one half lightens toward 65535 by the weight, otherwise
        // it darkens toward 0.
        const int32_t num = 128 - (L >> 1) + static_cast<int32_t>(lum.next()) % L;
        const float f = static_cast<float>(num) / 256.0f;
        const float fv = static_cast<float>(value);
        float r;
        if (f > 0.5f) {
          const float wt = (f - 0.5f) * 2.0f;
          r = static_cast<float>(65535u - value) * wt + fv;
        } else {
          const float wt = (0.5f - f) * 2.0f;
          r = fv - fv * wt;
        }
        value = !(r > 0.0f) ? 0u : (r >= 65535.0f ? 65535u : static_cast<uint32_t>(r));
      }
      if (pickup && in.primary > 0) value = (value * in.primary_complement + premix) >> 8;

      const uint32_t old = mask[idx];
      // The buffer takes on the mask value from before this dab's write.
      if (in.remix) *bv = static_cast<uint16_t>(std::min(((ic * old + st * value) >> 8) + 1u, 65535u));
      // Coverage blend of old and new: c = 65535 gives almost exactly value, and c = 32768 about
      // halfway between.
      const uint32_t nv = ((((65536u - c) * old) >> 8) + ((c * value) >> 8)) >> 8;
      mask[idx] = static_cast<uint16_t>(std::min(nv, 65535u));
    }
  }
  // Cleared after each mask dab, so the next dab picks up again unless it is disabled anew.
  g_brush.blend_disabled = 0;
}

}  // namespace mrl
