// MRL_DrawDabGrit: the per-dab steps. The current colour is replaced, the dab
// colour varied, the grain pattern changed when its countdown has run out,
// the undo dirty rectangle and the paint-layer extents grown, and the rows
// painted by the kernel chosen for the dab's mix code and options.
#include "morlith/core/brush/dab.h"

#include <algorithm>

#include "morlith.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"

namespace mrl {

namespace {

// The plane the dab paints: the paint layer when it exists, else the current
// layer; null when that plane is missing or not of the page's size.
LayerRecord* dab_target(bool& paint_exists) {
  // The paint layer counts as present when its pixels are allocated, and then every dab goes there
  // whatever the current layer is.
  paint_exists = g_layers.paint.pixels != nullptr;
  LayerRecord* t = paint_exists ? &g_layers.paint : current_layer();
  return is_page_sized(t) ? t : nullptr;
}

// Only a table that vary_table_usable accepts for this amount and N is handed out; prepare_dab
// then sets the matching amount to 0, so the rows never get a non-zero amount with a null table.
const uint8_t* vary_table(int32_t amount, const RandArrayByte& t, int64_t n) {
  return vary_table_usable(amount, t, n) ? t.data : nullptr;
}

}  // namespace

void change_grain_pattern() {
  // The pattern stays while grain is off or the countdown, lowered by MRL_DecDrawingLength, is
  // still 1 or more; a change restarts it at grain_interval.
  if (g_tool.grain_cell_size == 0 || g_brush.grain_countdown >= 1) return;
  int32_t k = engine_rand() % kGrainPatterns;
  while (grain_at_pattern_start(k)) k = engine_rand() % kGrainPatterns;
  const int64_t row = engine_rand() % kGrainMargin;
  const int64_t col = engine_rand() % kGrainMargin;
  // The offset is flat in an N-wide plane: with N = 100, row 3 and column 7 give 307.
  g_brush.grain_pos = GrainPosition{k, row * g_page.max_dab + col};
  g_brush.grain_countdown = g_tool.grain_interval;
}

bool prepare_dab(int32_t x, int32_t y, DabParams& p) {
  // Reset before any check, so a false return leaves defaults rather than the previous dab's
  // values.
  p = DabParams{};
  static_cast<DabBrushInputs&>(p) = dab_brush_inputs(g_brush);
  const int32_t n = g_page.max_dab;
  const int32_t s = g_brush.scaled_size;
  const int32_t size = g_brush.size;
  // The scale map holds kScaleMapSize entries and the shape plane is N x N, so neither side may
  // exceed them.
  if (n <= 0 || s <= 0 || size <= 0 || s > n || size > n || s > kScaleMapSize) return false;
  if (!g_brush_planes.shape) return false;
  bool identity = true, increasing = true;
  for (int32_t i = 0; i < s; ++i) {
    const int32_t m = g_brush.scale_map[i];
    if (m < 0 || m >= size) return false;
    identity = identity && m == i;
    // Example: size 10 scaled to 4 gives the map 1, 3, 6, 8, which is increasing but not the
    // identity.
    increasing = increasing && (i == 0 || m > g_brush.scale_map[i - 1]);
  }
  bool paint_exists = false;
  LayerRecord* target = dab_target(paint_exists);
  if (!target) return false;
  const bool pickup = p.pickup;
  LayerRecord* buffer = pickup ? selected_blend_buffer() : nullptr;
  // The pick-up buffer must be exactly N pixels wide with 4-byte pixels.
  if (pickup && (!buffer || buffer->width != n || buffer->row_stride != 4 * n)) return false;

  // Step 3: rectangle, pick-up and regime.
  const int32_t w = g_page.width, h = g_page.height;
  p.target = target->pixels;
  p.stride = target->row_stride;
  p.width = w;
  p.height = h;
  // The dab is centred: centre 50 with s = 9 gives x0 = 46, covering 46 to 54.
  p.x0 = dab_centre(x) - s / 2;
  p.y0 = dab_centre(y) - s / 2;
  p.s = s;
  p.size = size;
  p.half = size / 2;
  p.n = n;
  p.map = g_brush.scale_map;
  p.map_identity = identity;
  p.map_increasing = increasing;
  // The test uses >=, so a dab ending exactly on the right or bottom edge also counts; the sums
  // are taken in 64 bits.
  p.crosses_edge = p.x0 < 0 || p.y0 < 0 || int64_t{p.x0} + s >= w || int64_t{p.y0} + s >= h;
  p.erase = g_brush.erase != 0;
  p.paint_regime = paint_exists && !pickup && !p.erase;

  // Step 4: dab colour.
  int64_t colour[4] = {g_brush.color[0], g_brush.color[1], g_brush.color[2], g_brush.color[3]};
  if (g_brush.color_vary > 0) {
    const int32_t v = g_brush.color_vary;
    // One offset is applied to all four channels, alpha included: v = 10 and a draw of 7 give (5 -
    // 7) x 256 = -512.
    const int64_t e = (int64_t{v / 2} - engine_rand() % v) * 256;
    for (int64_t& c : colour) c = mix::clamp16(c + e);
  }
  // Erasing overrides the varied colour with white at alpha 0.
  if (p.erase) {
    colour[0] = colour[1] = colour[2] = 65535;
    colour[3] = 0;
  }
  for (int i = 0; i < 4; ++i) p.colour[i] = static_cast<uint32_t>(colour[i]);

  // Step 5: grain.
  change_grain_pattern();
  if (g_tool.grain_cell_size != 0) p.grain = grain_position_pointer();

  // Step 6: premixed primary colour.
  for (int i = 0; i < 4; ++i) p.premix[i] = p.primary * p.colour[i];

  // Steps 7 and 8: undo dirty rectangle, paint-layer extents.
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{p.x0} + s, INT32_MAX));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{p.y0} + s, INT32_MAX));
  // The dirty rectangle only grows here and is not clipped to the page.
  g_dirty.x0 = std::min(g_dirty.x0, p.x0);
  g_dirty.y0 = std::min(g_dirty.y0, p.y0);
  g_dirty.x1 = std::max(g_dirty.x1, x1);
  g_dirty.y1 = std::max(g_dirty.y1, y1);
  if (paint_exists) {
    LayerRecord& pl = g_layers.paint;
    pl.x0 = std::min(pl.x0, p.x0);
    pl.y0 = std::min(pl.y0, p.y0);
    pl.x1 = std::max(pl.x1, x1);
    pl.y1 = std::max(pl.y1, y1);
    // The paint-layer extents are clipped to the page only when the dab crosses an edge.
    if (p.crosses_edge) {
      pl.x0 = std::max(pl.x0, 0);
      pl.y0 = std::max(pl.y0, 0);
      pl.x1 = std::min(pl.x1, w);
      pl.y1 = std::min(pl.y1, h);
    }
  }

  // Everything else the rows read.
  p.shape = g_brush_planes.shape;
  p.texture = g_mask.texture;
  p.mask = (g_mask.enabled && g_mask.mask) ? g_mask.mask : nullptr;
  if (pickup) p.blend = buffer->pixels;
  p.pix_vary_table = vary_table(g_brush.pix_color_vary, g_brush.pix_color_table, n);
  p.pix_vary = p.pix_vary_table ? g_brush.pix_color_vary : 0;
  p.lum_vary_table = vary_table(g_brush.pix_lum_vary, g_brush.pix_lum_table, n);
  p.lum_vary = p.lum_vary_table ? g_brush.pix_lum_vary : 0;

  p.code = g_brush.mix.code;
  p.family = mix_family(p.code);
  if (p.family == MixFamily::kHigh) {
    const MixCodeEntry* e = find_mix_code(p.code);
    p.body = e ? e->body : mix::brush;  // a code without a body paints the brush colour
  }
  // The amount is clamped here, so the inverse stays within 0..256: an amount of 300 gives 256 and
  // an inverse of 0.
  p.amount = static_cast<uint32_t>(std::clamp(g_brush.mix.amount, 0, 256));
  p.inverse = 256u - p.amount;
  for (int i = 0; i < 4; ++i) {
    p.mix.bank[i][0] = g_brush.banks.red[i];
    p.mix.bank[i][1] = g_brush.banks.green[i];
    p.mix.bank[i][2] = g_brush.banks.blue[i];
  }
  p.mix.shift = g_brush.mix.shift;
  for (int i = 0; i < 3; ++i) p.mix.tint[i] = g_brush.color[i];

  const LayerRecord* cur = current_layer();
  // The paint layer always allows alpha; otherwise the current layer must be unlocked, the brush
  // alpha unlocked, and current_number at least 2.
  p.alpha_ok = paint_exists || (cur && !cur->lock_alpha && !g_brush.alpha_locked &&
                                g_layers.current_number >= 2);
  return true;
}

void draw_dab_grit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  // Only the high byte of each 16-bit argument is kept, so 0x12AB becomes 0x1200, replacing any
  // colour set earlier.
  g_brush.color[0] = static_cast<uint16_t>(red & 0xFF00);
  g_brush.color[1] = static_cast<uint16_t>(green & 0xFF00);
  g_brush.color[2] = static_cast<uint16_t>(blue & 0xFF00);
  g_brush.color[3] = 0xFFFF;
  // The mask path returns before the one-shot flags below are cleared.
  if (g_mask.mask_maker) {
    draw_dab_grit_mask(x, y);
    return;
  }
  DabParams p;
  if (!prepare_dab(x, y, p)) return;
  run_dab_rows(p);
  // The one-shot flags are cleared only after a dab has painted; when prepare_dab fails they stay
  // set for the next dab.
  g_brush.blend_disabled = 0;
  g_mask.mask_maker = 0;
  g_brush.erase = 0;
}

}  // namespace mrl

extern "C" {

// The dabs report nothing.
void MRL_DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  mrl::guarded_quiet_void([&] { mrl::draw_dab_grit(x, y, red, green, blue); });
}

void MRL_DrawDabGritMask(int32_t x, int32_t y) {
  mrl::guarded_quiet_void([&] { mrl::draw_dab_grit_mask(x, y); });
}

}  // extern "C"
