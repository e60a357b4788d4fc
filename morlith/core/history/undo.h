// Undo history: up to 500 steps, each the dirty rectangle of one layer (and
// optionally of the mask), swapped in place with the back buffer on undo/redo.
#pragma once

#include <cstdint>

#include "morlith.h"

namespace mrl {

constexpr int32_t kUndoRecords = 500;

struct UndoRecord {
  uint16_t* layer_copy = nullptr;  // RGBA64 rectangle, rows back to back
  uint16_t* mask_copy = nullptr;   // u16 rectangle
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
  // KB each copy added to the memory count, taken off again when it is freed.
  int32_t layer_kb = 0, mask_kb = 0;
  bool holds_data() const { return layer_copy != nullptr || mask_copy != nullptr; }
};

struct UndoHistory {
  UndoRecord records[kUndoRecords];  // index 0 is the newest step
  int32_t slots[kUndoRecords] = {};  // layer slot of each step
  int32_t levels = 0;
  int32_t position = 0;  // records 0..position-1 wait for redo
  uint8_t paused = 0;
  int32_t limit = 0;       // KB
  uint8_t automatic = 0;
  int32_t used = 0;        // KB, never below 0
};

// Mirrors of the current layer and the mask as they were before the change.
struct UndoBackBuffer {
  uint16_t* layer = nullptr;  // page-sized RGBA64
  uint16_t* mask = nullptr;   // page-sized u16
  // The slot the layer plane was last refreshed from (-1: none). A mirror of
  // another layer is never saved into, or swapped with, a step.
  int32_t slot = -1;
};

struct DirtyRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive; empty is (w-1, h-1, 0, 0)
};

extern UndoHistory g_undo;
extern UndoBackBuffer g_undo_back;
extern DirtyRect g_dirty;

// Frees both copies of every record (taking their KB off) and resets their rectangles.
void free_all_undo_steps();
// Drops the undone steps, then frees steps with a layer copy from the oldest
// until about kb KB are freed (MRL_ReduceUndo); true when any step was freed.
bool reduce_undo_kb(int32_t kb);
// Sets the dirty rectangle to empty for the current page.
void reset_dirty_rect();

// The automatic limit from the system's free memory; nothing unless automatic.
void ComputeAutoUndoLimit();
// Frees the undone steps (records 0..position-1) and moves the rest down;
// true when a step was freed.
bool RemoveAdandonedUndo();

void clear_undo();
void set_undo_levels(int32_t levels);
void set_undo_mb(int32_t megabytes);
// One step for the dirty rectangle of the current layer and/or the mask.
void save_undo_step(bool save_layer, bool save_mask);
void undo_step();
void redo_step();
// The layer part of an undo swap at the position, without moving it.
void start_fade();
// Refreshes the back buffer from the slot and the mask back copy from the mask.
void refresh_undo_back_buffer(int32_t slot);
// Number of the 500 records that hold data.
int32_t undo_record_count();

}  // namespace mrl
