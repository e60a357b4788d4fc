// One run of a filter script: the interpreter, the globals a script sees,
// loading and calling the script, the final load and the error report.
#include "morlith/imaging/script/script_host.h"

#include <lualib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/imaging/script/script_budget.h"
#include "morlith/imaging/script/script_functions.h"
#include "morlith/imaging/script/script_libraries.h"
#include "platform/scripthost/script_services.h"

namespace mrl {

namespace {

// The script services' own settings (the script host layer's state).
const bool g_script_services_registered =
    own_state("script services", StateLayer::script, 2, shost_reset, {});

constexpr const char* kErrorTitle = "Lua Script Error";

// The blend-mode constants, by code.
constexpr const char* kMergeConstants[] = {
    "MERGE_NORMAL",     "MERGE_MULTIPLY",   "MERGE_SCREEN",     "MERGE_DARKEN",
    "MERGE_LIGHTEN",    "MERGE_DIFFERENCE", "MERGE_NEGATION",   "MERGE_EXCLUSION",
    "MERGE_AND",        "MERGE_OR",         "MERGE_XOR",        "MERGE_OVERLAY",
    "MERGE_HARD_LIGHT", "MERGE_SOFT_LIGHT", "MERGE_DODGE",      "MERGE_BURN",
    "MERGE_REFLECT",    "MERGE_GLOW",       "MERGE_ADD",        "MERGE_SUBTRACT",
    "MERGE_COLOR",      "MERGE_HARD_COLOR", "MERGE_COLORIZE",   "MERGE_HSL_HUE",
    "MERGE_HSL_SAT",    "MERGE_HSL_LUM",    "MERGE_HSL_COLOR",  "MERGE_TEXTURIZE",
    "MERGE_TEXTURIZE2", "MERGE_TEXTURIZE3", "MERGE_SILHOUETTE",
};
static_assert(std::size(kMergeConstants) == 31);

struct StateCloser {
  void operator()(lua_State* L) const { lua_close(L); }
};
using StatePtr = std::unique_ptr<lua_State, StateCloser>;

// An interpreter error outside any protected call would end the process
// after the panic handler returns; raising from the handler leaves the run
// through the export's guard instead, with the page intact.
struct ScriptPanic : std::exception {
  const char* what() const noexcept override { return "script interpreter panic"; }
};
int on_panic(lua_State*) { throw ScriptPanic{}; }

// The error value on the stack top as text. Numbers are formatted here, not
// converted on the stack, so that nothing can raise outside a protected call.
std::string error_text(lua_State* L) {
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    return std::string(s, len);
  }
  if (lua_type(L, -1) == LUA_TNUMBER) {
    char text[48];
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, -1));
    return text;
  }
  return "(error object is not a string)";
}

// The whole text is shown, however long.
void report(const std::string& text) { shost_message_box(text.c_str(), kErrorTitle); }

void set_number(lua_State* L, const char* name, double v) {
  lua_pushnumber(L, v);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

// Runs protected: the standard libraries, the functions, then the globals.
int set_up_state(lua_State* L) {
  const ScriptFilterArgs& a = *static_cast<const ScriptFilterArgs*>(lua_touserdata(L, 1));
  const ScriptPixels& px = g_script_pixels;
  lua_settop(L, 0);
  luaL_openlibs(L);
  restrict_libraries(L);
  for (auto table : {pixel_functions(), paint_functions(), debug_functions()})
    for (const ScriptFunction& f : table) {
      lua_pushcfunction(L, f.fn);
      lua_setfield(L, LUA_GLOBALSINDEX, f.name);
    }
  // The working bounds always cover the whole page.
  set_number(L, "width", px.width);
  set_number(L, "height", px.height);
  set_number(L, "bound_x0", 0);
  set_number(L, "bound_y0", 0);
  set_number(L, "bound_x1", px.width - 1);
  set_number(L, "bound_y1", px.height - 1);
  set_number(L, "variantVal", a.variant);
  char name[16];
  // Sliders reach the script as 0.0 .. 1.0, styles counted from 1.
  for (int i = 0; i < 6; ++i) {
    std::snprintf(name, sizeof name, "sliderVal%d", i + 1);
    set_number(L, name, a.slider[i] * 0.001);
  }
  for (int i = 0; i < 6; ++i) {
    std::snprintf(name, sizeof name, "flagVal%d", i + 1);
    lua_pushboolean(L, flag_on(a.flag[i]));
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  }
  set_number(L, "styleVal1", static_cast<double>(a.style1) + 1);
  set_number(L, "styleVal2", static_cast<double>(a.style2) + 1);
  for (int code = 0; code < static_cast<int>(std::size(kMergeConstants)); ++code)
    set_number(L, kMergeConstants[code], code);
  return 0;
}

// 0 with the chunk on the stack, or non-zero with the error text there.
int load_script(lua_State* L, const char* path) {
  if (!path) {
    lua_pushliteral(L, "cannot open the script: no path given");
    return LUA_ERRFILE;
  }
  return load_source_file(L, path);
}

// What every run does at its end, also when it is left early: the source
// follows the destination in single-buffer mode, a recorded script still
// open is closed (without "ScriptEnd"), the interpreter is closed.
struct RunEnd {
  StatePtr& state;
  ~RunEnd() {
    ScriptPixels& px = g_script_pixels;
    if (px.single_buffer) std::memcpy(px.source, px.destination, pixel_count(px.width, px.height) * 4u);
    close_recorded_script();
    state.reset();
    // Whatever the close ran, the file does not outlive the run.
    close_recorded_script();
    px = ScriptPixels{};
  }
};

}  // namespace

bool run_script_filter(const ScriptFilterArgs& args) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return false;
  const PageSize page = page_size();
  g_script_pixels = ScriptPixels{src, dst, page.w, page.h, 0};
  std::memcpy(dst, src, pixel_count(page.w, page.h) * 4u);

  const ScriptLimits limits = script_limits();
  ScriptBudget budget;
  budget.step_limit = script_step_budget(limits, page.w, page.h);
  budget.memory_limit = limits.memory_bytes;
  StatePtr state(new_budgeted_state(budget));
  RunEnd end{state};
  lua_State* L = state.get();
  if (!L) {
    report("not enough memory");
    return false;
  }
  lua_atpanic(L, on_panic);
  if (lua_cpcall(L, set_up_state, const_cast<ScriptFilterArgs*>(&args)) != 0) {
    report(error_text(L));
    return false;
  }
  if (load_script(L, args.path) != 0) {
    report(error_text(L));
    lua_settop(L, -2);
    return false;
  }
  // One result, ignored.
  if (lua_pcall(L, 0, 1, 0) != 0) {
    report(budget.spent ? kScriptOutOfTime : error_text(L));
    return false;
  }
  MRL_LoadRGBA32(dst, page.w * 4, 1);
  return true;
}

// The script block runs scripts through the host.
const bool g_script_block_registered = (set_script_filter_run(run_script_filter), true);

void reset_script_host() {
  close_recorded_script();
  g_script_pixels = ScriptPixels{};
  reset_script_limits();
}

}  // namespace mrl

extern "C" {

void MRL_LuaFilterRun(const char* path, int32_t variant, int32_t slider1, int32_t slider2,
                      int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6,
                      int32_t style1, int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3,
                      int32_t flag4, int32_t flag5, int32_t flag6) {
  const mrl::ScriptFilterArgs a{mrl::dialog_values(variant, slider1, slider2, slider3, slider4,
                                                    slider5, slider6, style1, style2, flag1, flag2,
                                                    flag3, flag4, flag5, flag6),
                                path};
  mrl::guarded_void("LuaFilterRun Excpt", [&] { mrl::run_script_filter(a); });
}

// The host's handlers have the script services' own signatures.
static_assert(std::is_same_v<MRL_ScriptMessageBoxHandler, ShostMessageBoxFn>);
static_assert(std::is_same_v<MRL_ScriptDebugOutputHandler, ShostDebugOutputFn>);

void MRL_SetScriptMessageBoxHandler(MRL_ScriptMessageBoxHandler handler, void* context) {
  shost_set_message_box_handler(handler, context);
}

void MRL_SetScriptDebugOutputHandler(MRL_ScriptDebugOutputHandler handler, void* context) {
  shost_set_debug_output_handler(handler, context);
}

}  // extern "C"
