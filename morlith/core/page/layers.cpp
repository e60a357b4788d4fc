// Layer table: creating, deleting and exchanging slots, the current layer and
// the layer options.
#include "morlith/core/page/layers.h"

#include <cstring>
#include <utility>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"

namespace mrl {

LayerTable g_layers;

namespace {

// The layer planes went with the page ("page planes").
void reset_layer_table() { g_layers = LayerTable{}; }

// Within the core layer the lower order resets first, so the layer table is cleared before the
// page frame (order 90).
const bool g_layers_registered =
    own_state("layer table", StateLayer::core, 89, reset_layer_table, {held(g_layers)});

}  // namespace

bool is_page_sized(const LayerRecord* rec) {
  return rec && rec->pixels && rec->width == g_page.width && rec->height == g_page.height &&
         rec->row_stride == g_page.width * 4;
}

bool store_mode_name(LayerRecord& rec, const char* name) {
  if (!name) return false;
  const size_t len = strnlen(name, kModeNameSize);
  // A name of exactly 50 characters is refused, because the terminator would not fit. At most 49
  // characters are stored.
  if (len >= static_cast<size_t>(kModeNameSize)) return false;
  std::memcpy(rec.mode_name, name, len + 1);
  return true;
}

bool create_layer(int32_t slot, int32_t width, int32_t height) {
  LayerRecord* rec = layer_slot(slot);
  if (!rec) return false;
  // A size outside the page limits is refused before anything changes.
  if (width < 0 || width > kMaxPageSide || height < 0 || height > kMaxPageSide) return false;
  // A plane of the same size is kept and only cleared below. A plane of another size is freed
  // first, so a failed allocation leaves the new size with a null plane.
  if (rec->pixels && (rec->width != width || rec->height != height)) {
    heap_free(rec->pixels);
    rec->pixels = nullptr;
  }
  rec->width = width;
  rec->height = height;
  // The sides are at most 10000, so width * 4 stays within 40000.
  rec->row_stride = width * 4;
  const uint64_t values = plane_values(*rec);
  if (!rec->pixels) {
    rec->pixels = x_NewShortUndoReduce(static_cast<int64_t>(values));
    if (!rec->pixels) return false;
  }
  // The background starts opaque white, every other slot transparent black.
  std::memset(rec->pixels, slot == kBackgroundSlot ? 0xFF : 0x00, values * 2u);
  return true;
}

void delete_layer(int32_t slot) {
  LayerRecord* rec = layer_slot(slot);
  if (!rec) return;
  // Only the plane is released. Size, mode and options stay in the record.
  heap_free(rec->pixels);
  rec->pixels = nullptr;
}

void swap_layers(int32_t a, int32_t b) {
  LayerRecord* ra = layer_slot(a);
  LayerRecord* rb = layer_slot(b);
  if (!ra || !rb || ra == rb) return;
  // Whole records are swapped, plane pointers included. g_layers.current points at a slot's
  // address, so it follows the slot, not the plane that moved.
  std::swap(*ra, *rb);
}

void set_layer(int32_t slot) {
  LayerRecord* rec = layer_slot(slot);
  if (!rec || !rec->pixels) return;
  // A Texturize3 layer loses the texture plane when it becomes current. The one being left, if
  // visible and Texturize3, rebuilds it from its own pixels.
  if (rec->mode == kModeTexturize3) delete_texture();
  const LayerRecord* cur = g_layers.current;
  if (slot != g_layers.current_number && cur && cur->visible && cur->mode == kModeTexturize3)
    create_texture(g_layers.current_number);
  g_layers.current_number = slot;
  g_layers.current = rec;
  MRL_SaveUndoBackBuffer(slot);
}

int32_t layer_count() {
  int32_t n = 0;
  for (const auto& rec : g_layers.slots) n += rec.pixels ? 1 : 0;
  return n;
}

int32_t find_highest_used_slot() {
  for (int32_t slot = kLayerSlots - 1; slot >= 1; --slot)
    if (g_layers.slots[slot].pixels) return slot;
  return 1;
}

void set_layer_options(int32_t slot, int32_t visible, int32_t lock_alpha, int32_t opacity_pct,
                       const char* mode_name) {
  LayerRecord* rec = layer_slot(slot);
  if (!rec) return;
  // Any texture is dropped before the mode changes. It is rebuilt at the end only for a visible
  // Texturize3 layer that is not current.
  if (rec->mode == kModeTexturize3) delete_texture();
  rec->visible = flag_byte(visible);
  rec->lock_alpha = flag_byte(lock_alpha);
  rec->strength = 255;
  // Clearing first means a refused name leaves no earlier name behind.
  rec->mode_name[0] = '\0';
  store_mode_name(*rec, mode_name);
  // For example, 50 percent gives 128 and 100 percent gives 256.
  rec->opacity = opacity_from_percent(opacity_pct);
  // The mode comes from the stored name: a name too long to keep gives Normal.
  rec->mode = BlendModeFromName(rec->mode_name);
  // Recomputed here, so highest_used is current only as of the last options call.
  g_layers.highest_used = find_highest_used_slot();
  if (slot != g_layers.current_number && rec->visible && rec->mode == kModeTexturize3)
    create_texture(slot);
}

void set_alpha_layer_opacity(int32_t pct) {
  if (pct < 0) pct = 0;
  if (pct > 100) pct = 100;
  // For example, 50 percent gives 32767.5, truncated to 32767, and 100 percent gives 65535.
  g_blend_modes.alpha_layer_opacity = static_cast<uint16_t>(static_cast<double>(pct) * 0.01 * 65535.0);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

int32_t MRL_CreateLayer(int32_t slot, int32_t width, int32_t height) {
  return guarded("CreateLayer Excpt", 0, [&] { return create_layer(slot, width, height) ? 1 : 0; });
}

void MRL_DeleteLayer(int32_t slot) {
  guarded_void("DeleteLayer Excpt", [&] { delete_layer(slot); });
}

void MRL_SwapLayers(int32_t a, int32_t b) { swap_layers(a, b); }

void MRL_SetLayer(int32_t slot) { set_layer(slot); }

int32_t MRL_GetLayerNum(void) { return g_layers.current_number; }

int32_t MRL_GetLayerCount(void) { return layer_count(); }

void MRL_SetLayerOptions(int32_t slot, int32_t visible, int32_t lock_alpha, int32_t opacity_pct,
                         const char* mode_name) {
  set_layer_options(slot, visible, lock_alpha, opacity_pct, mode_name);
}

void MRL_SetAlphaLayerOpacity(int32_t pct) { set_alpha_layer_opacity(pct); }

}  // extern "C"
