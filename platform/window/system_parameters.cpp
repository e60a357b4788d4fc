/*
 * Keeps one process-wide set of desktop figures in a function-local static guarded by g_lock, and
 * answers the extern "C" desktop-shaped calls from it: colours, metrics, version, composition
 * behaviour and the load count of the single known library. The setters and
 * sw_reset_system_parameters change what later calls see. A library must be loaded before
 * sw_get_proc_address or sw_free_library accept its handle, because both check the load count.
 */
#include "platform/window/system_parameters.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

// The only instance is SystemParameters::dwm. Every successful load returns that same object, and
// loaded counts loads minus frees.
struct SwLibrary {
  int32_t loaded = 0;
};

namespace {

// Packs the channels as 0x00BBGGRR with red in the low byte: rgb(240, 240, 240) is 0x00F0F0F0.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct SystemParameters {
  uint32_t colors[SW_COLOR_COUNT] = {};
  int32_t metrics[SW_SM_COUNT] = {};
  uint32_t major = 6, minor = 2;
  bool composition_fixed = false;
  SwCompositionState composition{};
  SwLibrary dwm;

  SystemParameters() { reset(); }

  // Zeroes every colour and metric before setting the defaults. It also drops the load count to 0,
  // so a handle loaded before the reset is refused until it is loaded again.
  void reset() {
    for (uint32_t& c : colors) c = 0;
    for (int32_t& m : metrics) m = 0;
    colors[SW_COLOR_BTNFACE] = rgb(240, 240, 240);
    colors[SW_COLOR_BTNTEXT] = rgb(0, 0, 0);
    metrics[SW_SM_CYCAPTION] = 23;
    metrics[SW_SM_CYSMCAPTION] = 22;
    metrics[SW_SM_CYFIXEDFRAME] = 3;
    metrics[SW_SM_CXSIZEFRAME] = 4;
    metrics[SW_SM_CXPADDEDBORDER] = 4;
    major = 6;
    minor = 2;
    composition_fixed = false;
    composition = SwCompositionState{};
    dwm.loaded = 0;
  }

  // Without a fixed state the answer is built on every call: library and function present, a 0
  // result, and enabled only while WAYLAND_DISPLAY is set and non-empty.
  SwCompositionState current_composition() const {
    if (composition_fixed) return composition;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return SwCompositionState{1, 1, 0, (wayland && *wayland) ? 1 : 0};
  }
};

std::mutex g_lock;

SystemParameters& params() {
  static SystemParameters p;
  return p;
}

int32_t dwm_is_composition_enabled(int32_t* enabled) {
  SwCompositionState st;
  {
    std::lock_guard<std::mutex> g(g_lock);
    st = params().current_composition();
  }
  // A nonzero call_result is returned before the pointer is checked, so a fixed failing state
  // fails even for a null enabled.
  if (st.call_result != 0) return st.call_result;
  if (!enabled) return -2147024809;  // invalid argument
  *enabled = st.enabled ? 1 : 0;
  return 0;
}

}  // namespace

extern "C" {

uint32_t sw_get_sys_color(int32_t index) {
  std::lock_guard<std::mutex> g(g_lock);
  return (index >= 0 && index < SW_COLOR_COUNT) ? params().colors[index] : 0u;
}

int32_t sw_set_sys_color(int32_t index, uint32_t color) {
  std::lock_guard<std::mutex> g(g_lock);
  if (index < 0 || index >= SW_COLOR_COUNT) return 0;
  // Only the low 24 bits are kept: 0xFF123456 is stored as 0x00123456.
  params().colors[index] = color & 0x00FFFFFFu;
  return 1;
}

int32_t sw_get_system_metrics(int32_t index) {
  std::lock_guard<std::mutex> g(g_lock);
  return (index >= 0 && index < SW_SM_COUNT) ? params().metrics[index] : 0;
}

int32_t sw_set_system_metrics(int32_t index, int32_t value) {
  std::lock_guard<std::mutex> g(g_lock);
  if (index < 0 || index >= SW_SM_COUNT) return 0;
  params().metrics[index] = value;
  return 1;
}

int32_t sw_get_version(SwVersionInfo* v) {
  // Only major and minor follow sw_set_version; build and platform are constant.
  if (!v || v->size != sizeof(SwVersionInfo)) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  v->major = params().major;
  v->minor = params().minor;
  v->build = 9200;
  v->platform = 2;
  return 1;
}

void sw_set_version(uint32_t major, uint32_t minor) {
  std::lock_guard<std::mutex> g(g_lock);
  params().major = major;
  params().minor = minor;
}

SwLibrary* sw_load_library(const char* name) {
  if (!name || strcasecmp(name, "dwmapi.dll") != 0) return nullptr;
  std::lock_guard<std::mutex> g(g_lock);
  SystemParameters& p = params();
  // The composition state is read on every load, so a fixed state with library_present 0 makes
  // each load fail without counting.
  if (!p.current_composition().library_present) return nullptr;
  ++p.dwm.loaded;
  return &p.dwm;
}

SwProc sw_get_proc_address(SwLibrary* lib, const char* name) {
  std::lock_guard<std::mutex> g(g_lock);
  SystemParameters& p = params();
  if (lib != &p.dwm || p.dwm.loaded <= 0 || !name) return nullptr;
  // The function name compares with case, unlike the library name.
  if (std::strcmp(name, "DwmIsCompositionEnabled") != 0) return nullptr;
  if (!p.current_composition().function_present) return nullptr;
  return reinterpret_cast<SwProc>(&dwm_is_composition_enabled);
}

int32_t sw_free_library(SwLibrary* lib) {
  std::lock_guard<std::mutex> g(g_lock);
  SystemParameters& p = params();
  // Refusing at a count of 0 keeps the count from going below 0.
  if (lib != &p.dwm || p.dwm.loaded <= 0) return 0;
  --p.dwm.loaded;
  return 1;
}

int32_t sw_loaded_library_count(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return params().dwm.loaded;
}

void sw_set_composition_state(const SwCompositionState* state) {
  std::lock_guard<std::mutex> g(g_lock);
  SystemParameters& p = params();
  // A null state clears the fixed flag and zeroes the stored state, so answers follow the
  // environment again.
  p.composition_fixed = state != nullptr;
  p.composition = state ? *state : SwCompositionState{};
}

void sw_reset_system_parameters(void) {
  std::lock_guard<std::mutex> g(g_lock);
  params().reset();
}

}  // extern "C"
