// Layer table: 272 fixed slots of RGBA64 planes plus the paint layer.
#pragma once

#include <cstdint>

#include "morlith/core/common.h"

namespace mrl {

constexpr int32_t kLayerSlots = 272;
constexpr int32_t kTraceSlot = 0;
constexpr int32_t kBackgroundSlot = 1;
constexpr int32_t kModeNameSize = 50;

// Shared by the layer slots, the paint layer and the blend buffers.
struct LayerRecord {
  uint16_t* pixels = nullptr;  // RGBA64 plane; null = empty
  int32_t width = 0;
  int32_t height = 0;
  int32_t row_stride = 0;      // width * 4, in 16-bit units
  uint8_t visible = 0;
  uint8_t lock_alpha = 0;
  uint16_t opacity = 0;        // 0..256
  uint16_t strength = 0;       // 0..255
  char mode_name[kModeNameSize] = {};
  int32_t mode = 0;            // blend-mode code
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // data extents, x1/y1 exclusive
};

struct LayerTable {
  LayerRecord slots[kLayerSlots];
  int32_t current_number = 0;        // current layer number
  LayerRecord* current = nullptr;    // current-layer reference (none after page creation)
  int32_t highest_used = 0;          // highest slot 1..271 with a plane, as last recomputed
  LayerRecord paint;                 // PaintLayer, page-sized
  uint16_t alpha_layer_opacity = 0xFFFF;
};

extern LayerTable g_layers;

inline bool valid_slot(int32_t slot) { return slot >= 0 && slot < kLayerSlots; }

// The slot's record, or null for a slot number outside 0..271.
inline LayerRecord* layer_slot(int32_t slot) {
  return valid_slot(slot) ? &g_layers.slots[slot] : nullptr;
}

// The current layer when one is current and it has pixels, else null.
inline LayerRecord* current_layer() {
  LayerRecord* c = g_layers.current;
  return (c && c->pixels) ? c : nullptr;
}

// True when the record has pixels of exactly the page's size and stride, so
// page-wide loops may walk it with the page geometry.
bool is_page_sized(const LayerRecord* rec);

}  // namespace mrl
