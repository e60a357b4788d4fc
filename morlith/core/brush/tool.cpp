// MRL_SetTool: pushes a whole brush into the engine. It restarts the random
// sequence from the seed, so the same tool values give the same grain
// patterns and the same later draws.
#include <cstring>

#include "morlith.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/brush_settings.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/random.h"

namespace mrl {

ToolState g_tool;

namespace {

void reset_tool() { g_tool = ToolState{}; }

const bool g_tool_registered = own_state("tool values", StateLayer::core, 20, reset_tool, {held(g_tool)});

}  // namespace

void set_tool(float shape_factor, int32_t cell_size, int32_t cell_threshold,
              int32_t pixel_threshold, int32_t edge_softness, int32_t color_vary,
              int32_t grain_interval, int32_t blend_strength, int32_t primary_strength,
              int32_t remix, int32_t primary_priming, int32_t alpha_invert, int32_t square_draw,
              const char* texture_path, const char* shape_path, int32_t shape_rotation) {
  bool ok = false;
  guarded_void("SetTool Excpt", [&] {
    engine_reseed();
    g_tool.shape_factor = shape_factor;
    const int32_t values[kToolArgumentCount] = {
        cell_size,      cell_threshold, pixel_threshold,  edge_softness, color_vary,
        grain_interval, blend_strength, primary_strength, remix,         primary_priming,
        alpha_invert,   square_draw,    shape_rotation};
    for (int i = 0; i < kToolArgumentCount; ++i) store_brush_value(kToolArguments[i], values[i]);
    g_brush.mix.code = 32;
    // A cell size of 0 or less means no grain.
    if (cell_size > 0) {
      build_grain_patterns();
      g_brush.grain_countdown = grain_interval;
    }
    ok = true;
  });
  if (!ok) return;
  if (texture_path && std::strlen(texture_path) > 1 && g_brush.size + kGrainMargin < 600) {
    // A texture that fails is abandoned without a message.
    guarded_quiet_void([&] { build_grain_texture(texture_path); });
  }
  set_brush_shape(shape_path, shape_rotation);
  // What follows from the tool values (the two strength complements) comes last.
  for (BrushValue v : kToolArguments) follow_brush_value(v);
  g_brush.blend_disabled = 0;
  g_mask.mask_maker = 0;
  g_brush.erase = 0;
}

}  // namespace mrl

extern "C" {

void MRL_SetTool(float shape_factor, int32_t cell_size, int32_t cell_threshold,
                 int32_t pixel_threshold, int32_t edge_softness, int32_t color_vary,
                 int32_t grain_interval, int32_t blend_strength, int32_t primary_strength,
                 int32_t remix, int32_t primary_priming, int32_t alpha_invert,
                 int32_t square_draw, const char* texture_path, const char* shape_path,
                 int32_t shape_rotation) {
  mrl::set_tool(shape_factor, cell_size, cell_threshold, pixel_threshold, edge_softness,
                color_vary, grain_interval, blend_strength, primary_strength, remix,
                primary_priming, alpha_invert, square_draw, texture_path, shape_path,
                shape_rotation);
}

}  // extern "C"
