// Undo history. A step keeps the dirty rectangle of one layer (and/or of the
// mask) as it was before the change, taken from the back buffer that mirrors
// the current layer; undo and redo rotate the rectangle between the layer, the
// step and the back buffer in place, so the step always holds what the next
// undo or redo brings back.
//
// Memory is counted in KB with integer division: the back buffers count
// width x height x 10 / 1024, a layer copy area x 8 / 1024 and a mask copy
// area x 2 / 1024; each copy takes off exactly what it added when freed.
#include "morlith/core/history/undo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "platform/system/memory_status.h"

namespace mrl {

UndoHistory g_undo;
UndoBackBuffer g_undo_back;
DirtyRect g_dirty;

namespace {

constexpr int kLayerChannels = 4;  // RGBA64: four u16 per pixel
constexpr int kMaskChannels = 1;

int32_t clamp_i32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

void add_used(int32_t kb) { g_undo.used = clamp_i32(int64_t{g_undo.used} + kb); }
void take_used(int32_t kb) { g_undo.used = std::max<int32_t>(0, clamp_i32(int64_t{g_undo.used} - kb)); }

int32_t page_kb() { return clamp_i32(static_cast<int64_t>(pixel_count(g_page.width, g_page.height) * 10u / 1024u)); }

int32_t levels_in_use() { return std::clamp(g_undo.levels, 0, kUndoRecords); }

// A stored rectangle that lies inside the current page (so that its block and
// the page planes can be walked with the page geometry).
bool rect_in_page(const UndoRecord& r) {
  return r.x0 >= 0 && r.y0 >= 0 && r.x0 <= r.x1 && r.y0 <= r.y1 && r.x1 < g_page.width &&
         r.y1 < g_page.height;
}

struct Rect {
  int64_t x0, y0, w, h;
};
Rect rect_of(const UndoRecord& r) { return {r.x0, r.y0, int64_t{r.x1} - r.x0 + 1, int64_t{r.y1} - r.y0 + 1}; }

// Row copies of a rectangle out of a page-sized plane, into a block (rows back
// to back) or into another page plane. The rectangle lies inside the page.
void plane_to_block(uint16_t* block, const uint16_t* plane, const Rect& rc, int ch) {
  const int64_t stride = int64_t{g_page.width} * ch;
  const size_t row_bytes = static_cast<size_t>(rc.w * ch) * sizeof(uint16_t);
  for (int64_t y = 0; y < rc.h; ++y)
    std::memcpy(block + y * rc.w * ch, plane + (rc.y0 + y) * stride + rc.x0 * ch, row_bytes);
}

void plane_to_plane(uint16_t* dst, const uint16_t* src, const Rect& rc, int ch) {
  const int64_t stride = int64_t{g_page.width} * ch;
  const size_t row_bytes = static_cast<size_t>(rc.w * ch) * sizeof(uint16_t);
  for (int64_t y = 0; y < rc.h; ++y) {
    const int64_t off = (rc.y0 + y) * stride + rc.x0 * ch;
    std::memcpy(dst + off, src + off, row_bytes);
  }
}

// The three moves of undo and redo, value by value and without allocating:
// plane <- step; step <- back; back <- plane (the value just written).
void rotate_rect(uint16_t* plane, uint16_t* block, uint16_t* back, const Rect& rc, int ch) {
  const int64_t stride = int64_t{g_page.width} * ch;
  const int64_t row_vals = rc.w * ch;
  for (int64_t y = 0; y < rc.h; ++y) {
    const int64_t off = (rc.y0 + y) * stride + rc.x0 * ch;
    uint16_t* p = plane + off;
    uint16_t* b = back + off;
    uint16_t* s = block + y * row_vals;
    for (int64_t i = 0; i < row_vals; ++i) {
      const uint16_t stepv = s[i];
      s[i] = b[i];
      p[i] = stepv;
      b[i] = stepv;
    }
  }
}

void free_layer_copy(UndoRecord& r) {
  if (!r.layer_copy) return;
  heap_free(r.layer_copy);
  r.layer_copy = nullptr;
  take_used(r.layer_kb);
  r.layer_kb = 0;
}

void free_mask_copy(UndoRecord& r) {
  if (!r.mask_copy) return;
  heap_free(r.mask_copy);
  r.mask_copy = nullptr;
  take_used(r.mask_kb);
  r.mask_kb = 0;
}

// Frees both copies with their KB and zeroes the rectangle.
void free_record(UndoRecord& r) {
  free_layer_copy(r);
  free_mask_copy(r);
  r = UndoRecord{};
}

// Copies the slot's whole plane into the back buffer; false when either plane
// is missing or the slot's plane is not page-sized.
bool mirror_layer(int32_t slot) {
  const LayerRecord* rec = layer_slot(slot);
  if (!g_undo_back.layer || !is_page_sized(rec)) return false;
  std::memcpy(g_undo_back.layer, rec->pixels, pixel_count(g_page.width, g_page.height) * 8u);
  g_undo_back.slot = slot;
  return true;
}

bool back_mirrors(int32_t slot) {
  return g_undo_back.layer && is_page_sized(layer_slot(slot)) && g_undo_back.slot == slot;
}

// Makes sure the back buffer mirrors the slot. It normally does; only a layer
// change while the history was paused leaves it mirroring another layer, and
// then it is refreshed from the slot before any step data meets it.
bool ensure_back_mirrors(int32_t slot) { return back_mirrors(slot) || mirror_layer(slot); }

// Makes the step's slot current when it is not (the layer table's selection,
// which also refreshes the back buffer from it).
void select_slot(int32_t slot) {
  const LayerRecord* rec = layer_slot(slot);
  if (!rec || (g_layers.current == rec && g_layers.current_number == slot)) return;
  set_layer(slot);
}

// The moves of an undo or redo for record i. The layer part goes only into the
// step's own slot, made current first; a slot without a page-sized plane skips
// it, so no step is ever written into another layer.
void apply_record(int32_t i, bool with_mask) {
  UndoRecord& r = g_undo.records[i];
  if (!r.holds_data() || !rect_in_page(r)) return;
  const Rect rc = rect_of(r);
  const int32_t slot = g_undo.slots[i];
  select_slot(slot);
  LayerRecord* rec = layer_slot(slot);
  if (r.layer_copy && is_page_sized(rec) && ensure_back_mirrors(slot))
    rotate_rect(rec->pixels, r.layer_copy, g_undo_back.layer, rc, kLayerChannels);
  if (with_mask && r.mask_copy && g_mask.mask && g_undo_back.mask)
    rotate_rect(g_mask.mask, r.mask_copy, g_undo_back.mask, rc, kMaskChannels);
}

bool remove_abandoned() {
  const int32_t levels = levels_in_use();
  const int32_t pos = std::clamp(g_undo.position, 0, kUndoRecords);
  if (pos <= 0) return false;
  bool freed = false;
  for (int32_t n = 0; n < pos; ++n) {
    freed = freed || g_undo.records[n].holds_data();
    free_record(g_undo.records[n]);
  }
  int32_t dst = 0;
  for (int32_t src = pos; src < levels; ++src, ++dst) {
    g_undo.records[dst] = g_undo.records[src];
    g_undo.slots[dst] = g_undo.slots[src];
  }
  for (int32_t n = dst; n < std::max(levels, pos); ++n) {
    g_undo.records[n] = UndoRecord{};
    g_undo.slots[n] = 0;
  }
  g_undo.position = 0;
  return freed;
}

}  // namespace

void reset_dirty_rect() {
  g_dirty.x0 = g_page.width - 1;
  g_dirty.y0 = g_page.height - 1;
  g_dirty.x1 = 0;
  g_dirty.y1 = 0;
}

void free_all_undo_steps() {
  for (int32_t n = 0; n < kUndoRecords; ++n) {
    free_record(g_undo.records[n]);
    g_undo.slots[n] = 0;
  }
}

void ComputeAutoUndoLimit() {
  if (g_undo.automatic != 1) return;
  SysMemoryStatus st{};
  sys_global_memory_status(&st);
  const uint64_t free_bytes = std::min(st.avail_phys, st.avail_page_file);
  const uint64_t free_kb = free_bytes >> 10;
  const double x = std::trunc(static_cast<double>(free_kb) * 0.85 + g_undo.used);
  const int64_t xi = x >= 9.0e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(x);
  const int64_t page_k = static_cast<int64_t>(pixel_count(g_page.width, g_page.height) / 1024u);
  int64_t limit = xi - 20 * page_k;
  if (limit < 15 * page_k) limit = 15 * page_k;
  g_undo.limit = clamp_i32(limit);
}

bool RemoveAdandonedUndo() {
  return guarded("RemoveAdandonedUndo Excpt", false, [] { return remove_abandoned(); });
}

void refresh_undo_back_buffer(int32_t slot) {
  if (g_undo.paused) return;
  mirror_layer(slot);
  if (g_undo_back.mask && g_mask.mask)
    std::memcpy(g_undo_back.mask, g_mask.mask, pixel_count(g_page.width, g_page.height) * 2u);
}

void clear_undo() {
  reset_dirty_rect();
  g_undo.paused = 0;
  g_undo.position = 0;
  free_all_undo_steps();
  g_undo.used = page_kb();
  g_undo_back.slot = -1;
  refresh_undo_back_buffer(g_layers.current_number);
  ComputeAutoUndoLimit();
}

void set_undo_levels(int32_t levels) {
  clear_undo();
  g_undo.levels = std::clamp(levels, 0, kUndoRecords);
}

void set_undo_mb(int32_t megabytes) {
  if (megabytes != 0) {
    g_undo.automatic = 0;
    g_undo.limit = clamp_i32(int64_t{megabytes} * 1024);
  } else {
    g_undo.automatic = 1;
    ComputeAutoUndoLimit();
  }
}

void save_undo_step(bool save_layer, bool save_mask) {
  if (g_undo.paused) return;
  const int32_t w = g_page.width, h = g_page.height;
  DirtyRect d = g_dirty;
  d.x0 = std::max(d.x0, 0);
  d.y0 = std::max(d.y0, 0);
  d.x1 = std::min(d.x1, w - 1);
  d.y1 = std::min(d.y1, h - 1);
  g_dirty = d;
  RemoveAdandonedUndo();
  // An empty rectangle, a single column or a single row saves the whole page.
  if (d.x0 >= d.x1 || d.y0 >= d.y1) d = DirtyRect{0, 0, w - 1, h - 1};
  const int64_t e = int64_t{d.x1} - d.x0 + 1, f = int64_t{d.y1} - d.y0 + 1;
  if (e < 1 || f < 1) return;

  LayerRecord* cur = current_layer();
  // A layer copy is taken from the back buffer only while it mirrors the
  // current layer; a mirror of another layer (left by a layer change while
  // paused) is refreshed from the current layer first. Without a current
  // page-sized layer or without back copies the part cannot be saved.
  const bool want_layer =
      save_layer && cur && is_page_sized(cur) && ensure_back_mirrors(g_layers.current_number);
  const bool want_mask = save_mask && g_undo_back.mask && g_mask.mask;

  ComputeAutoUndoLimit();
  if (want_layer || want_mask) {
    const uint64_t area = static_cast<uint64_t>(e) * static_cast<uint64_t>(f);
    const int64_t need = static_cast<int64_t>(area * 10u / 1024u);
    const int32_t layer_kb = clamp_i32(static_cast<int64_t>(area * 8u / 1024u));
    const int32_t mask_kb = clamp_i32(static_cast<int64_t>(area * 2u / 1024u));
    uint16_t* lc = nullptr;
    uint16_t* mc = nullptr;
    const int32_t levels = levels_in_use();
    bool complete = false;
    // Free from the oldest until the new step fits the budget; the newest
    // older step going too means the new one is stored whatever its size.
    for (int32_t n = levels - 1; n >= 0; --n) {
      free_record(g_undo.records[n]);
      if (need + g_undo.used >= g_undo.limit && n > 0) continue;
      if (want_layer && !lc) {
        lc = static_cast<uint16_t*>(heap_alloc(area * 8u));
        if (lc) add_used(layer_kb);
      }
      if (want_mask && !mc) {
        mc = static_cast<uint16_t*>(heap_alloc(area * 2u));
        if (mc) add_used(mask_kb);
      }
      complete = (!want_layer || lc) && (!want_mask || mc);
      if (complete) break;
    }
    if (!complete) {
      if (lc) {
        heap_free(lc);
        take_used(layer_kb);
      }
      if (mc) {
        heap_free(mc);
        take_used(mask_kb);
      }
    } else {
      // Record levels - 1 is free: the others move one place up.
      for (int32_t n = levels - 1; n > 0; --n) {
        g_undo.records[n] = g_undo.records[n - 1];
        g_undo.slots[n] = g_undo.slots[n - 1];
      }
      UndoRecord& r = g_undo.records[0];
      r = UndoRecord{};
      r.layer_copy = lc;
      r.mask_copy = mc;
      r.layer_kb = lc ? layer_kb : 0;
      r.mask_kb = mc ? mask_kb : 0;
      r.x0 = d.x0;
      r.y0 = d.y0;
      r.x1 = d.x1;
      r.y1 = d.y1;
      g_undo.slots[0] = g_layers.current_number;
      const Rect rc = rect_of(r);
      if (lc) plane_to_block(lc, g_undo_back.layer, rc, kLayerChannels);
      if (mc) plane_to_block(mc, g_undo_back.mask, rc, kMaskChannels);
    }
  }

  // Stored or not, the back copies now follow the change.
  const Rect rc{d.x0, d.y0, e, f};
  if (want_layer) plane_to_plane(g_undo_back.layer, cur->pixels, rc, kLayerChannels);
  if (want_mask) plane_to_plane(g_undo_back.mask, g_mask.mask, rc, kMaskChannels);
  reset_dirty_rect();
}

void undo_step() {
  const int32_t pos = g_undo.position;
  if (g_undo.paused || pos < 0 || pos >= levels_in_use()) return;
  if (!g_undo.records[pos].holds_data()) return;
  apply_record(pos, true);
  g_undo.position = pos + 1;
}

void redo_step() {
  if (g_undo.paused || g_undo.position <= 0) return;
  const int32_t pos = std::min(g_undo.position, levels_in_use()) - 1;
  if (pos < 0) return;
  g_undo.position = pos;
  apply_record(pos, true);
}

void start_fade() {
  const int32_t pos = g_undo.position;
  if (pos <= 0 || pos >= levels_in_use()) return;
  apply_record(pos, false);
}

bool reduce_undo_kb(int32_t kb) {
  bool freed = RemoveAdandonedUndo();
  int64_t freed_kb = 0;
  for (int32_t n = levels_in_use() - 1; n >= 0; --n) {
    UndoRecord& r = g_undo.records[n];
    if (!r.layer_copy) continue;  // mask-only steps are passed over
    if (freed_kb >= kb) break;
    freed_kb += int64_t{r.layer_kb} + r.mask_kb;
    free_record(r);
    freed = true;
  }
  return freed;
}

namespace {

// The allocators' reducer: the oldest steps go while undo or redo data is left.
bool reduce_for_allocation(int32_t kb) {
  if (!MRL_CanUndo() && MRL_GetRedoCount() == 0) return false;
  return reduce_undo_kb(kb);
}

const bool g_reducer_registered = (set_memory_reducer(reduce_for_allocation), true);

void reset_history() {
  free_all_undo_steps();
  heap_free(g_undo_back.layer);
  heap_free(g_undo_back.mask);
  g_undo = UndoHistory{};
  g_undo_back = UndoBackBuffer{};
  g_dirty = DirtyRect{};
}

const bool g_history_registered = own_state("undo history", StateLayer::core, 30, reset_history,
                                            {held(g_undo), held(g_undo_back), held(g_dirty)});

}  // namespace

int32_t undo_record_count() {
  int32_t count = 0;
  for (const auto& r : g_undo.records) count += r.holds_data() ? 1 : 0;
  return count;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_SetUndoLevels(int32_t levels) {
  guarded_void("ClearUndo Excpt", [&] { set_undo_levels(levels); });
}

void MRL_SetUndoMB(int32_t megabytes) { set_undo_mb(megabytes); }

void MRL_ClearUndo(void) {
  guarded_void("ClearUndo Excpt", [] { clear_undo(); });
}

void MRL_SaveUndoBuffer(int32_t save_layer, int32_t save_mask) {
  guarded_void("SaveUndoBuf Excpt",
               [&] { save_undo_step(flag_on(save_layer), flag_on(save_mask)); });
}

void MRL_SaveUndoBackBuffer(int32_t slot) {
  guarded_void("SaveUndoBackBuffer Excpt", [&] { refresh_undo_back_buffer(slot); });
}

void MRL_InvalidateDirtyUndoCanvas(void) {
  g_dirty = DirtyRect{0, 0, g_page.width - 1, g_page.height - 1};
}

void MRL_PauseUndo(void) { g_undo.paused = 1; }

void MRL_ResumeUndo(void) { g_undo.paused = 0; }

void MRL_Undo(void) {
  guarded_void("Undo Excpt", [] { undo_step(); });
}

void MRL_Redo(void) {
  guarded_void("Redo Excpt", [] { redo_step(); });
}

int32_t MRL_CanUndo(void) {
  const int32_t pos = g_undo.position;
  if (pos < 0 || pos >= std::clamp(g_undo.levels, 0, kUndoRecords)) return 0;
  return g_undo.records[pos].holds_data() ? 1 : 0;
}

int32_t MRL_CanRedo(void) { return g_undo.position != 0 ? 1 : 0; }

int32_t MRL_GetUndoCount(void) { return undo_record_count(); }

int32_t MRL_GetRedoCount(void) { return g_undo.position; }

void MRL_ReduceUndo(int32_t kilobytes) {
  guarded_void("ReduceUndo Excpt", [&] { reduce_undo_kb(kilobytes); });
}

int32_t MRL_GetTotalUndoMemory(void) {
  ComputeAutoUndoLimit();
  return g_undo.limit / 1024;
}

int32_t MRL_GetCurrentUndoMemory(void) { return g_undo.used / 1024; }

void MRL_StartFade(void) {
  guarded_void("StartFade Excpt", [] { start_fade(); });
}

void MRL_EndFade(void) {}

}  // extern "C"
