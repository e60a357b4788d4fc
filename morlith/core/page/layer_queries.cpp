// Layer queries: data extents, transparency and single-colour tests.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"

namespace mrl {

namespace {

// Bounding box, inclusive, of the pixels for which keep(pixel) holds;
// (page width, page height, 0, 0) when there is none.
template <class Keep>
void bounding_box(const LayerRecord& rec, int32_t out[4], Keep keep) {
  // The box starts inverted (x0, y0 at the far edges, x1, y1 at -1), so the first kept pixel sets
  // all four edges, and x1 still at -1 afterwards means no pixel was kept.
  int32_t x0 = rec.width, y0 = rec.height, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < rec.height; ++y) {
    const uint16_t* row = rec.pixels + int64_t{y} * rec.row_stride;
    for (int32_t x = 0; x < rec.width; ++x) {
      if (!keep(row + int64_t{x} * 4)) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      // Rows are visited top-down, so the latest row with a kept pixel is the bottom edge and
      // needs no comparison.
      y1 = y;
    }
  }
  // The empty result uses the page size rather than the record's own size.
  if (x1 < 0) {
    out[0] = g_page.width;
    out[1] = g_page.height;
    out[2] = 0;
    out[3] = 0;
    return;
  }
  out[0] = x0;
  out[1] = y0;
  out[2] = x1;
  out[3] = y1;
}

}  // namespace

bool find_data_extents(int32_t slot, int32_t out[4]) {
  const LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return false;
  bounding_box(*rec, out, [](const uint16_t* p) { return p[3] != 0; });
  return true;
}

bool find_data_extents_ex(int32_t slot, int32_t out[4]) {
  const LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return false;
  // A plane without pixels has no first pixel to compare with.
  if (pixel_count(rec->width, rec->height) == 0 || rec->pixels[3] == 0)
    return find_data_extents(slot, out);
  // The top-left pixel is copied and every pixel that differs from it in any channel is kept. For
  // example, a layer filled with opaque white except a stroke over x 10..20, y 5..8 gives (10, 5,
  // 20, 8).
  uint16_t first[4];
  std::memcpy(first, rec->pixels, sizeof first);
  bounding_box(*rec, out, [&](const uint16_t* p) { return std::memcmp(p, first, sizeof first) != 0; });
  return true;
}

// True for an empty slot; false for a slot number outside the table.
bool is_layer_transparent(int32_t slot) {
  // A slot number outside the table gives false, while a valid slot without a plane gives true.
  if (!valid_slot(slot)) return false;
  const LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return true;
  const uint64_t n = pixel_count(rec->width, rec->height);
  // Any alpha below 0xFF00 counts as transparent: 0xFEFF does, 0xFF00 does not.
  for (uint64_t i = 0; i < n; ++i)
    if (rec->pixels[i * 4 + 3] < 0xFF00) return true;
  return false;
}

bool is_single_color(int32_t slot) {
  const LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return false;
  const uint64_t n = pixel_count(rec->width, rec->height);
  const uint16_t* p = rec->pixels;
  // Every pixel is compared with the first one, starting at the second, so a plane of one pixel
  // counts as a single colour.
  for (uint64_t i = 1; i < n; ++i)
    if (std::memcmp(p + i * 4, p, 4 * sizeof(uint16_t)) != 0) return false;
  return true;
}

// Writes the extents to the outputs that are not null; nothing for an empty slot.
static void find_extents_to(bool (*find)(int32_t, int32_t*), int32_t slot, int32_t* x0, int32_t* y0,
                            int32_t* x1, int32_t* y1) {
  int32_t box[4];
  // When the slot is refused the box is never filled, so nothing is written and the outputs keep
  // their values.
  if (!find(slot, box)) return;
  int32_t* outs[4] = {x0, y0, x1, y1};
  for (int i = 0; i < 4; ++i)
    if (outs[i]) *outs[i] = box[i];
}

int32_t FindMaskLayerAbove(int32_t slot) {
  // highest_used is clamped so the walk stays inside the table.
  const int32_t highest = std::min(g_layers.highest_used, kLayerSlots - 1);
  // A slot at or above the highest used slot has nothing above it.
  if (!valid_slot(slot) || slot >= highest) return 0;
  for (int32_t n = slot + 1; n <= highest; ++n) {
    const LayerRecord& rec = g_layers.slots[n];
    // Only the first visible layer with pixels above the slot decides. Hidden layers and empty
    // slots are skipped.
    if (rec.pixels && rec.visible) return rec.mode == kModeLayerMask ? n : 0;
  }
  return 0;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_FindDataExtentsLayer(int32_t slot, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  guarded_void("FindDataExtentsLayer Excpt",
               [&] { find_extents_to(find_data_extents, slot, x0, y0, x1, y1); });
}

void MRL_FindDataExtentsLayerEX(int32_t slot, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  guarded_void("FindDataExtentsLayerEX Excpt",
               [&] { find_extents_to(find_data_extents_ex, slot, x0, y0, x1, y1); });
}

int32_t MRL_IsLayerTransparent(int32_t slot) {
  return guarded("IsLayerTransparent Excpt", 0, [&] { return is_layer_transparent(slot) ? 1 : 0; });
}

int32_t MRL_IsSingleColor(int32_t slot) {
  return guarded("IsSingleColor Excpt", 0, [&] { return is_single_color(slot) ? 1 : 0; });
}

}  // extern "C"
