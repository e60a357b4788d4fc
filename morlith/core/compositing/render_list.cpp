// The render list: the layers one render composites, in slot order, with the
// paint position, the paint and trace layers, the mask display and the greys.
#include <cstring>

#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/compositing/render.h"
#include "morlith/core/compositing/view.h"

namespace mrl {

void build_render_list(RenderList& list) {
  list.count = 0;
  list.background_listed = false;
  list.paint_position = -1;
  list.stride = g_page.row_stride;
  list.page_width = g_page.width;

  const LayerRecord* cur = current_layer();
  const LayerRecord& paint = g_layers.paint;
  const bool have_paint = is_page_sized(&paint);

  // Slot 0 (the trace layer) is never composited as a layer; hidden, empty,
  // texture-source ("Texturize3") and wrongly sized slots are not listed.
  for (int32_t slot = kBackgroundSlot; slot < kLayerSlots; ++slot) {
    const LayerRecord& rec = g_layers.slots[slot];
    if (rec.visible && rec.mode != kModeTexturize3 && is_page_sized(&rec)) {
      ListedLayer& l = list.layers[list.count];
      l.pixels = rec.pixels;
      l.mode = rec.mode;
      l.folded = fold_mode(rec.mode);
      l.preset = smooth_lum4_preset(rec.mode);
      l.formula = colour_formula(l.folded);
      l.opacity = rec.opacity;
      l.lock_alpha = rec.lock_alpha != 0;
      if (slot == kBackgroundSlot) list.background_listed = true;
      ++list.count;
    }
    // The stroke shows over the current layer, or over the nearest listed
    // layer below it when the current layer itself is not listed.
    if (have_paint && cur && rec.pixels == cur->pixels) list.paint_position = list.count - 1;
  }

  list.paint = (list.paint_position >= 0) ? paint.pixels : nullptr;
  list.paint_mode = paint.mode;
  list.paint_opacity = paint.opacity;
  list.paint_strength = paint.strength;
  list.global_alpha_lock = g_brush.alpha_locked != 0;

  const LayerRecord& trace = g_layers.slots[kTraceSlot];
  list.trace = (g_brush.tracing && is_page_sized(&trace)) ? trace.pixels : nullptr;

  list.mask = (g_mask.enabled && g_mask.displayed) ? g_mask.mask : nullptr;
  const MaskOptions& o = g_mask.options;
  list.mask_solid = o.solid != 0;
  list.tint_first[0] = static_cast<uint32_t>(o.first_r);
  list.tint_first[1] = static_cast<uint32_t>(o.first_g);
  list.tint_first[2] = static_cast<uint32_t>(o.first_b);
  list.tint_second[0] = static_cast<uint32_t>(o.second_r);
  list.tint_second[1] = static_cast<uint32_t>(o.second_g);
  list.tint_second[2] = static_cast<uint32_t>(o.second_b);
  list.grey_odd = g_checker.grey1;
  list.grey_even = g_checker.grey2;
}

}  // namespace mrl
