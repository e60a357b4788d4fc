// The painting functions of filter scripts. They paint nothing: each call
// appends one command to the recorded painting script "scripts/luapaint.srp"
// below the start folder, which the application replays once the filter has
// returned, within the same undo step, and then deletes.
//
// The file is plain text, one item a line: the header ("1554", the format
// version of this writer, then "Description", "1" and one description line
// " "), then per command a keyword line and one line per value, and
// "ScriptEnd" last. A number argument is written as Lua turns numbers into
// text ("%.14g": 100, 0.5, -3), a string as it is; a missing or nil argument,
// a boolean or a table writes no line, so later values move up. Colours are
// written as the decimal integer trunc(v x 255), not limited.
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/imaging/filter_settings.h"
#include "morlith/imaging/script/script_functions.h"
#include "morlith/imaging/script/script_host.h"

namespace mrl {

namespace {

// RecordedScriptFile: at most one per process.
std::FILE* g_recorded = nullptr;

const bool g_recorded_registered =
    own_state("recorded script", StateLayer::script, 0, close_recorded_script, {held(g_recorded)});

constexpr const char* kRecordedScriptName = "scripts/luapaint.srp";

void put_line(const char* text, size_t len) {
  std::fwrite(text, 1, len, g_recorded);
  std::fputc('\n', g_recorded);
}

void put_line(const char* text) { put_line(text, std::char_traits<char>::length(text)); }

// Argument `index` as a value line, when it is a number or a string.
void put_value(lua_State* L, int index) {
  const int t = lua_type(L, index);
  if (t != LUA_TNUMBER && t != LUA_TSTRING) return;
  size_t len = 0;
  const char* text = lua_tolstring(L, index, &len);
  if (text) put_line(text, len);
}

void put_colour(lua_State* L, int index) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%d", trunc_i32(arg_number(L, index) * 255.0));
  put_line(text, static_cast<size_t>(n));
}

// Fixed lines, separated by '\n'.
void put_lines(const char* lines) {
  if (!lines) return;
  std::fputs(lines, g_recorded);
  std::fputc('\n', g_recorded);
}

// One command: the keyword, arguments 1 .. values as value lines, the next
// `colours` arguments as colour integers (a missing one writes "0"), then the
// fixed trailer lines.
struct PaintCommand {
  const char* function;
  const char* keyword;
  int values;
  int colours;
  const char* trailer;
};

constexpr PaintCommand kPaintCommands[] = {
    // A stroke: the start point, any number of positions, the stop. The
    // SmoothPlot2 values after x and y are a third value, a start marker
    // and an end marker.
    {"paint_stroke_start", "DrawStart", 2, 0, "-1\nSmoothPlot2\n0\n0\n0\n1\n0"},
    {"paint_stroke_stop", "SmoothPlot2", 0, 0, "0\n0\n0\n0\n1\nDrawStop\n1"},
    {"paint_stroke_pos", "SmoothPlot2", 3, 0, "0\n0"},
    {"paint_select_brush", "SelectBrush", 3, 0, nullptr},
    {"paint_brush_size", "SetBrushSize", 1, 0, nullptr},
    {"paint_brush_density", "SetBrushDensity", 1, 0, nullptr},
    {"paint_brush_opacity", "SetBrushOpacity", 1, 0, nullptr},
    {"paint_brush_color", "SetColor", 0, 3, nullptr},
    {"paint_set_color_banks", "SetColorBanks", 1, 12, nullptr},
    {"paint_line", "Line2", 4, 0, nullptr},
    {"paint_spline", "Spline", 8, 0, nullptr},
    {"paint_dab", "Dab", 3, 0, nullptr},
    // Name, variant, six sliders, two styles, six flags, red, green, blue, path.
    {"paint_filter", "Filter", 20, 0, nullptr},
    {"paint_buffer_from_layer", "BufferFromLayer", 1, 0, nullptr},
    {"paint_buffer_to_layer", "BufferToLayer", 1, 0, nullptr},
    {"paint_buffer_copy", "BufferCopy", 2, 0, nullptr},
    {"paint_buffer_clear", "BufferClear", 1, 0, nullptr},
    {"paint_buffer_merge_layer", "BufferMergeLayer", 3, 0, nullptr},
    {"paint_buffer_from_mask", "BufferFromMask", 1, 0, nullptr},
    {"paint_buffer_to_mask", "BufferToMask", 1, 0, nullptr},
    {"paint_flip_horizontal", "ImageFlipHorizontal", 0, 0, nullptr},
    {"paint_flip_vertical", "ImageFlipVertical", 0, 0, nullptr},
    {"paint_clear_page", "ClearPage", 0, 0, nullptr},
    {"paint_fill_page", "FillPage", 0, 0, nullptr},
    {"paint_set_page", "SetPage", 4, 0, nullptr},
    {"paint_mask_on", "MaskOn", 1, 0, nullptr},
    {"paint_mask_clear", "MaskClear", 0, 0, nullptr},
    {"paint_mask_invert", "MaskInvert", 0, 0, nullptr},
    {"paint_create_from_mask", "ImageCreateFromMask", 0, 0, nullptr},
    {"paint_alpha_create_from_mask", "AlphaCreateFromMask", 0, 0, nullptr},
    {"paint_mask_create_from_image", "MaskCreateFromImage", 0, 0, nullptr},
    {"paint_mask_create_from_image_luma", "MaskCreateFromImageLuma", 0, 0, nullptr},
    {"paint_mask_create_from_alpha", "MaskCreateFromAlpha", 0, 0, nullptr},
    {"paint_flood_fill", "Flood Fill", 7, 0, nullptr},
    {"paint_rectangle", "Rectangle", 8, 0, nullptr},
    {"paint_ellipse", "Ellipse", 8, 0, nullptr},
    {"paint_text", "Text", 10, 0, nullptr},
    {"paint_gradient", "Gradient", 18, 0, nullptr},
    {"paint_mask_ellipse", "MaskEllipse", 5, 0, nullptr},
    {"paint_mask_rectangle", "MaskRectangle", 5, 0, nullptr},
    {"paint_mask_wand", "MaskWand", 5, 0, nullptr},
    {"paint_copy", "CopyTool", 4, 0, nullptr},
    {"paint_paste", "PasteTool2", 5, 0, nullptr},
    {"paint_warp", "Warp", 6, 0, nullptr},
    {"paint_rotate_brush", "RotateBrush", 4, 0, nullptr},
};
constexpr size_t kPaintCommandCount = std::size(kPaintCommands);
static_assert(kPaintCommandCount == 45);

int write_command(lua_State* L, const PaintCommand& c) {
  if (!g_recorded) return 0;
  put_line(c.keyword);
  int arg = 1;
  for (int i = 0; i < c.values; ++i) put_value(L, arg++);
  for (int i = 0; i < c.colours; ++i) put_colour(L, arg++);
  put_lines(c.trailer);
  return 0;
}

template <size_t I>
int paint_command(lua_State* L) {
  return write_command(L, kPaintCommands[I]);
}

// paint_open(seed): a new file and its header. An earlier file still open is
// closed first, so that its buffered lines cannot land in the new one. When
// the file cannot be made ("scripts" missing, not writable) nothing is
// recorded, silently.
int paint_open(lua_State* L) {
  close_recorded_script();
  const std::string path = std::string(g_frame.start_dir) + kRecordedScriptName;
  g_recorded = std::fopen(path.c_str(), "w");
  if (!g_recorded) return 0;
  put_lines("1554\nDescription\n1\n \nRandomSeed");
  put_value(L, 1);
  return 0;
}

int paint_close(lua_State*) {
  if (!g_recorded) return 0;
  put_line("ScriptEnd");
  close_recorded_script();
  return 0;
}

template <size_t... I>
constexpr auto make_paint_functions(std::index_sequence<I...>) {
  return std::array<ScriptFunction, 2 + sizeof...(I)>{
      {{"paint_open", guarded_script_function<paint_open>},
       {"paint_close", guarded_script_function<paint_close>},
       {kPaintCommands[I].function, guarded_script_function<paint_command<I>>}...}};
}

constexpr auto kPaintFunctions = make_paint_functions(std::make_index_sequence<kPaintCommandCount>{});

}  // namespace

std::span<const ScriptFunction> paint_functions() { return kPaintFunctions; }

bool recorded_script_open() { return g_recorded != nullptr; }

void close_recorded_script() {
  if (!g_recorded) return;
  std::fclose(g_recorded);
  g_recorded = nullptr;
}

}  // namespace mrl
