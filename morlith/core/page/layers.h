// Layer table: 272 fixed slots of RGBA64 planes plus the paint layer.
#pragma once

#include <cstdint>

#include "morlith/core/page/common.h"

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
};

extern LayerTable g_layers;

inline bool valid_slot(int32_t slot) { return slot >= 0 && slot < kLayerSlots; }

// The slot's record, or null for a slot number outside 0..271.
inline LayerRecord* layer_slot(int32_t slot) {
  return valid_slot(slot) ? &g_layers.slots[slot] : nullptr;
}

// The slot's record when the slot number is valid and the layer has pixels,
// else null.
inline LayerRecord* slot_with_plane(int32_t slot) {
  LayerRecord* rec = layer_slot(slot);
  return (rec && rec->pixels) ? rec : nullptr;
}

// The current layer when one is current and it has pixels, else null.
inline LayerRecord* current_layer() {
  LayerRecord* c = g_layers.current;
  return (c && c->pixels) ? c : nullptr;
}

// True when the record has pixels of exactly the page's size and stride, so
// page-wide loops may walk it with the page geometry.
bool is_page_sized(const LayerRecord* rec);

// Number of 16-bit values of a record's plane (width x height x 4), in 64 bits.
inline uint64_t plane_values(const LayerRecord& rec) { return pixel_count(rec.width, rec.height) * 4u; }

// ---- slots and the current layer ----
// Allocates or clears the slot's plane (slot 1 opaque white, others transparent
// black); false for a refused slot or size, or when no plane could be allocated.
bool create_layer(int32_t slot, int32_t width, int32_t height);
void delete_layer(int32_t slot);
void swap_layers(int32_t a, int32_t b);
void set_layer(int32_t slot);
int32_t layer_count();
void set_layer_options(int32_t slot, int32_t visible, int32_t lock_alpha, int32_t opacity_pct,
                       const char* mode_name);
// Highest slot 1..271 with a plane, 1 when there is none.
int32_t find_highest_used_slot();
void set_alpha_layer_opacity(int32_t pct);
// Stores a blend-mode name when it is non-null and shorter than 50 characters.
bool store_mode_name(LayerRecord& rec, const char* name);

// ---- paint layer ----
void create_paint_layer(int32_t opacity_pct, int32_t strength_pct, const char* mode_name);
void clear_paint_layer();
void clear_paint_layer_old();
void delete_paint_layer();
void set_paint_layer_extents(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void swap_paint_layer(int32_t slot);
void blur_paint_layer_alpha();

// ---- queries ----
// Data extents as (x0, y0, x1, y1), x1/y1 inclusive; (page w, page h, 0, 0)
// when nothing is found. False (outputs untouched) for an empty or refused slot.
bool find_data_extents(int32_t slot, int32_t out[4]);
bool find_data_extents_ex(int32_t slot, int32_t out[4]);
bool is_layer_transparent(int32_t slot);
bool is_single_color(int32_t slot);

// ---- alpha operations ----
void invert_alpha(int32_t slot);
void invert_alpha_rgba32(uint8_t* page_buffer);
void set_layer_alpha(int32_t slot, uint16_t alpha);
void normalize_layer_alpha(int32_t slot);
void set_color_alpha(uint8_t r, uint8_t g, uint8_t b);
void set_color_alpha_rgba_buf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g,
                              uint8_t b);
void set_color_rgba_buf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b);
void set_alpha_from_rgba_image_color(uint8_t* page_buffer, uint8_t r, uint8_t g, uint8_t b);
void create_blob_from_image(int32_t slot, int32_t mode);
// Every alpha byte of a packed RGBA32 buffer := alpha.
void SetAlphaRGBA32(uint8_t* buf, int32_t width, int32_t height, uint8_t alpha);

// The "Layer Mask" slot that masks the given slot, or 0: the first visible
// layer with pixels above it, when its mode is "Layer Mask".
int32_t FindMaskLayerAbove(int32_t slot);

}  // namespace mrl
