// Minimal undo history: the state and the calls the page lifecycle and the
// allocators rely on. Saving, undo and redo come with the history itself.
#include "morlith/core/undo.h"

#include <cstring>

#include "morlith/core/alloc.h"
#include "morlith/core/frame.h"
#include "morlith/core/layers.h"
#include "morlith/core/mask.h"

namespace mrl {

UndoHistory g_undo;
UndoBackBuffer g_undo_back;
DirtyRect g_dirty;

// For a 640 x 480 page the empty rectangle is (639, 479, 0, 0), so x0 lies above x1.
void reset_dirty_rect() {
  g_dirty.x0 = g_page.width - 1;
  g_dirty.y0 = g_page.height - 1;
  g_dirty.x1 = 0;
  g_dirty.y1 = 0;
}

// Only the records are cleared; position, levels and slots stay as they were, so callers reset
// position themselves.
void free_all_undo_steps() {
  for (auto& r : g_undo.records) {
    heap_free(r.layer_copy);
    heap_free(r.mask_copy);
    r = UndoRecord{};
  }
}

// This always returns false and frees nothing.
bool reduce_undo_kb(int32_t kb) {
  (void)kb;
  return false;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_ClearUndo(void) {
  free_all_undo_steps();
  // Position 0 means no record waits for redo.
  g_undo.position = 0;
  reset_dirty_rect();
}

int32_t MRL_CanUndo(void) {
  // A position outside the configured levels or the record array reports no undo.
  if (g_undo.position < 0 || g_undo.position >= g_undo.levels || g_undo.position >= kUndoRecords)
    return 0;
  return g_undo.records[g_undo.position].holds_data() ? 1 : 0;
}

// Only position is checked here, not whether the waiting records hold data.
int32_t MRL_CanRedo(void) { return g_undo.position != 0 ? 1 : 0; }

int32_t MRL_GetRedoCount(void) { return g_undo.position; }

void MRL_ReduceUndo(int32_t kilobytes) { reduce_undo_kb(kilobytes); }

void MRL_SaveUndoBackBuffer(int32_t slot) {
  if (g_undo.paused) return;
  const LayerRecord* rec = layer_slot(slot);
  if (!rec || !rec->pixels) return;
  const uint64_t n = pixel_count(g_page.width, g_page.height);
  // The layer is copied only when its size matches the page-sized back buffer, at 8 bytes per
  // pixel (four 16-bit channels); the mask takes 2 bytes per pixel.
  if (g_undo_back.layer && rec->width == g_page.width && rec->height == g_page.height)
    std::memcpy(g_undo_back.layer, rec->pixels, n * 8u);
  if (g_undo_back.mask && g_mask.mask) std::memcpy(g_undo_back.mask, g_mask.mask, n * 2u);
}

}  // extern "C"
