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
};

struct DirtyRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive; empty is (w-1, h-1, 0, 0)
};

extern UndoHistory g_undo;
extern UndoBackBuffer g_undo_back;
extern DirtyRect g_dirty;

// Frees both copies of every record and resets their rectangles.
void free_all_undo_steps();
// Drops undo memory of about kb KB (MRL_ReduceUndo); true when a step was freed.
bool reduce_undo_kb(int32_t kb);
// Sets the dirty rectangle to empty for the current page.
void reset_dirty_rect();

}  // namespace mrl
