// The brush settings table and the store and follow steps behind every
// one-value brush setter.
#include "morlith/core/brush/brush_settings.h"

#include <algorithm>

#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"

namespace mrl {

namespace {

// trunc(percent x 1.28) in single precision; the dab scales by it below 100 %.
void follow_opacity(BrushState& b) {
  b.opacity_factor = static_cast<int32_t>(static_cast<float>(b.opacity) * 1.28f);
}

// The complements follow only a strength above 0: a strength of 0 keeps the last one.
void follow_blend_complement(BrushState& b) {
  if (b.blend_strength > 0) b.blend_complement = 256 - b.blend_strength;
}
void follow_primary_complement(BrushState& b) {
  if (b.primary_strength > 0) b.primary_complement = 256 - b.primary_strength;
}

// A per-pixel variation above 0 makes sure its table of 3 x N bytes is built.
int32_t vary_table_length() { return static_cast<int32_t>(3 * std::max(g_page.max_dab, 0)); }
void follow_pix_color_table(BrushState& b) {
  if (b.pix_color_vary > 0) make_rand_array_byte(b.pix_color_table, 1000, vary_table_length());
}
void follow_pix_lum_table(BrushState& b) {
  if (b.pix_lum_vary > 0) make_rand_array_byte(b.pix_lum_table, 256, vary_table_length());
}

constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;

}  // namespace

constexpr BrushSetting kBrushSettings[kBrushValueCount] = {
    // A grain byte (0..255) above the threshold is skipped: thresholds below -1
    // and above 255 act as -1 and 255.
    {BrushValue::density, "Density", "MRL_SetDensity", &BrushState::density_threshold, Store::clamped, -1,
     255, -1},
    // Percent; a negative percent counts as 0.
    {BrushValue::alpha, "Alpha", "MRL_SetAlpha", &BrushState::opacity, Store::clamped, 0, kMax, 0,
     follow_opacity},
    // Per-dab colour variation range; also the sixth tool value.
    {BrushValue::color_vary, "Color Vary", "MRL_SetColorVary", &BrushState::color_vary},
    {BrushValue::alpha_locked, "Alpha Locked", "MRL_SetAlphaLocked", &BrushState::alpha_locked,
     Store::flag_byte},
    {BrushValue::color_locked, "Color Locked", "MRL_SetColorLocked", &BrushState::color_lock,
     Store::flag_byte},
    {BrushValue::blob_locked, "Blob Locked", "MRL_SetBlobLocked", &BrushState::blob_lock, Store::flag_byte},
    // Fixed 16-bit alpha the dab writes; 0 or less = off.
    {BrushValue::alpha_level, "Alpha Level", "MRL_SetAlphaLevel", &BrushState::alpha_level},
    {BrushValue::image_brush_mode, "Image Brush Mode", "MRL_SetImageBrushMode", &BrushState::image_brush_mode,
     Store::flag_byte},
    {BrushValue::solid_brush_mode, "Solid Brush Mode", "MRL_SetSolidBrushMode", &BrushState::solid_brush_mode,
     Store::flag_byte},
    // Pick-up strength (0 = blend buffers off); also the eighth tool value.
    {BrushValue::blend_strength, "Blend Strength", "MRL_SetBlendStrength", &BrushState::blend_strength,
     Store::as_passed, kMin, kMax, 0, follow_blend_complement},
    // Also the ninth tool value.
    {BrushValue::primary_strength, "Primary Color Strength", "MRL_SetBlendPrimaryColorStrength",
     &BrushState::primary_strength, Store::as_passed, kMin, kMax, 0, follow_primary_complement},
    // Also the tenth tool value.
    {BrushValue::remix, "Remix", "MRL_SetBlendRemix", &BrushState::remix, Store::flag_byte},
    {BrushValue::tracing, "Tracing", "MRL_SetTracingMode", &BrushState::tracing, Store::flag_byte},
    {BrushValue::pix_color_vary, "Pixel Color Vary", "MRL_SetPixColorVary", &BrushState::pix_color_vary,
     Store::as_passed, kMin, kMax, 0, follow_pix_color_table},
    {BrushValue::pix_lum_vary, "Pixel Luminance Vary", "MRL_SetPixLumVary", &BrushState::pix_lum_vary,
     Store::as_passed, kMin, kMax, 0, follow_pix_lum_table},
    // 0 = none; 1..100 blurs the shapes loaded after it.
    {BrushValue::shape_blur, "Shape Blur", "MRL_SetShapeBlur", &BrushState::shape_blur},
    // 0 = no grain; else the side of a grain cell.
    {BrushValue::grain_cell_size, "Grain Cell Size", "MRL_SetTool", &ToolState::grain_cell_size},
    {BrushValue::grain_cell_threshold, "Grain Cell Threshold", "MRL_SetTool",
     &ToolState::grain_cell_threshold},
    {BrushValue::grain_pixel_threshold, "Grain Pixel Threshold", "MRL_SetTool",
     &ToolState::grain_pixel_threshold},
    // 0..255: the soft rim of the round shape as a fraction of its radius.
    {BrushValue::edge_softness, "Edge Softness", "MRL_SetTool", &ToolState::edge_softness, Store::flag_byte},
    // Drawing length between two grain pattern changes.
    {BrushValue::grain_interval, "Grain Interval", "MRL_SetTool", &ToolState::grain_interval},
    // Accepted and kept, read by nothing.
    {BrushValue::primary_priming, "Primary Priming", "MRL_SetTool", &ToolState::primary_priming,
     Store::flag_byte},
    {BrushValue::alpha_invert, "Alpha Invert", "MRL_SetTool", &ToolState::alpha_invert, Store::flag_byte},
    // Accepted and kept, read by nothing.
    {BrushValue::square_draw, "Square Draw", "MRL_SetTool", &ToolState::square_draw, Store::flag_byte},
    // Degrees, also handed to the brush shape.
    {BrushValue::shape_rotation, "Shape Rotation", "MRL_SetTool", &ToolState::shape_rotation},
};

// Rows in the order of BrushValue, so that a value finds its row by number.
static_assert([] {
  for (int i = 0; i < kBrushValueCount; ++i)
    if (static_cast<int>(kBrushSettings[i].value) != i) return false;
  return true;
}());

const BrushSetting& brush_setting(BrushValue v) { return kBrushSettings[static_cast<int>(v)]; }

int32_t stored_brush_value(const BrushSetting& s, int32_t value) {
  switch (s.store) {
    case Store::as_passed:
      return value;
    case Store::flag_byte:
      return flag_byte(value);
    case Store::clamped:
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + s.bias, s.lo, s.hi));
  }
  return value;
}

namespace {

// A byte field takes the low byte (its rows store a flag byte).
struct FieldWriter {
  int32_t v;
  void operator()(int32_t BrushState::*f) const { g_brush.*f = v; }
  void operator()(uint8_t BrushState::*f) const { g_brush.*f = static_cast<uint8_t>(v); }
  void operator()(int32_t ToolState::*f) const { g_tool.*f = v; }
  void operator()(uint8_t ToolState::*f) const { g_tool.*f = static_cast<uint8_t>(v); }
};

struct FieldReader {
  int32_t operator()(int32_t BrushState::*f) const { return g_brush.*f; }
  int32_t operator()(uint8_t BrushState::*f) const { return g_brush.*f; }
  int32_t operator()(int32_t ToolState::*f) const { return g_tool.*f; }
  int32_t operator()(uint8_t ToolState::*f) const { return g_tool.*f; }
};

}  // namespace

void store_brush_value(BrushValue v, int32_t value) {
  const BrushSetting& s = brush_setting(v);
  std::visit(FieldWriter{stored_brush_value(s, value)}, s.field);
}

void follow_brush_value(BrushValue v) {
  if (const BrushSetting& s = brush_setting(v); s.follow) s.follow(g_brush);
}

void set_brush_value(BrushValue v, int32_t value) {
  store_brush_value(v, value);
  follow_brush_value(v);
}

int32_t brush_value(BrushValue v) { return std::visit(FieldReader{}, brush_setting(v).field); }

}  // namespace mrl
