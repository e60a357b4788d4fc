// The brush values a host sets one at a time, as one table: each row names
// the value, the field it sets, how the value is stored and what follows
// from it. The one-value setters and the integer values of MRL_SetTool all
// store through it; the setters that take several values, or whose limits
// depend on the page (size, scale size), stay functions in brush_state.cpp.
#pragma once

#include <cstdint>
#include <variant>

#include "morlith/core/brush/brush.h"

namespace mrl {

// One per row of kBrushSettings, in its order.
enum class BrushValue : uint8_t {
  density,
  alpha,
  color_vary,
  alpha_locked,
  color_locked,
  blob_locked,
  alpha_level,
  image_brush_mode,
  solid_brush_mode,
  blend_strength,
  primary_strength,
  remix,
  tracing,
  pix_color_vary,
  pix_lum_vary,
  shape_blur,
  grain_cell_size,
  grain_cell_threshold,
  grain_pixel_threshold,
  edge_softness,
  grain_interval,
  primary_priming,
  alpha_invert,
  square_draw,
  shape_rotation,
};
constexpr int kBrushValueCount = 25;

// as_passed: the value as it comes; flag_byte: its low byte; clamped:
// value + bias, worked out in 64 bits and held to lo..hi.
enum class Store : uint8_t { as_passed, flag_byte, clamped };

using BrushField =
    std::variant<int32_t BrushState::*, uint8_t BrushState::*, int32_t ToolState::*, uint8_t ToolState::*>;

struct BrushSetting {
  BrushValue value;
  const char* name;    // "Density"
  const char* setter;  // the export that sets it alone, or "MRL_SetTool" for a tool value
  BrushField field;
  Store store = Store::as_passed;
  int64_t lo = INT32_MIN, hi = INT32_MAX;  // the range a clamped value is held to
  int32_t bias = 0;
  void (*follow)(BrushState& b) = nullptr;  // brings the fields derived from this one up to date
};

extern const BrushSetting kBrushSettings[kBrushValueCount];

const BrushSetting& brush_setting(BrushValue v);
// The value as its row stores it (before it lands in a byte field).
int32_t stored_brush_value(const BrushSetting& s, int32_t value);
// Stores the value by its row, then brings its derived fields up to date.
void set_brush_value(BrushValue v, int32_t value);
// Stores the value by its row only; follow_brush_value derives the rest.
void store_brush_value(BrushValue v, int32_t value);
void follow_brush_value(BrushValue v);
// The field a row sets, as it holds it now.
int32_t brush_value(BrushValue v);

// MRL_SetTool's integer values in argument order (values 2 to 13 and 16;
// the shape factor and the two paths are not kept in the table).
inline constexpr BrushValue kToolArguments[] = {
    BrushValue::grain_cell_size, BrushValue::grain_cell_threshold, BrushValue::grain_pixel_threshold,
    BrushValue::edge_softness,   BrushValue::color_vary,           BrushValue::grain_interval,
    BrushValue::blend_strength,  BrushValue::primary_strength,     BrushValue::remix,
    BrushValue::primary_priming, BrushValue::alpha_invert,         BrushValue::square_draw,
    BrushValue::shape_rotation,
};
constexpr int kToolArgumentCount = 13;
static_assert(sizeof(kToolArguments) / sizeof(kToolArguments[0]) == kToolArgumentCount);

}  // namespace mrl
