// The engine's invisible window: it watches for display-mode, settings, user
// and power changes so the application can redraw everything after one.
#include <dlfcn.h>

#include <cstdint>

#include "morlith.h"
#include "morlith/core/page/frame.h"
#include "platform/window/window_services.h"

namespace mrl {

namespace {

constexpr const char* kClassName = "Ardelle DLL window";
constexpr const char* kTitle = "QV Internal WND";

intptr_t hidden_window_proc(SwWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case SW_WM_SETTINGCHANGE:
    case SW_WM_USERCHANGED:
    case SW_WM_DISPLAYCHANGE:
      g_frame.display_changed = 1;
      break;
    case SW_WM_ACTIVATEAPP:
      if (wparam == 1) g_frame.display_changed = 1;  // the application becomes active
      break;
    case SW_WM_POWERBROADCAST:
      if (wparam == SW_PBT_APMRESUMESUSPEND) g_frame.display_changed = 1;
      break;
    case SW_WM_CLOSE:
      sw_destroy_window(w);
      return 0;
    case SW_WM_DESTROY:
      sw_post_quit_message(0);
      return 0;
    default:
      break;
  }
  return sw_def_window_proc(w, msg, wparam, lparam);
}

void* module_base() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&hidden_window_proc), &info) == 0) return nullptr;
  return info.dli_fbase;
}

// Runs when the engine is loaded into a process.
__attribute__((constructor)) void create_hidden_window_at_load() { create_hidden_window(); }

}  // namespace

void create_hidden_window() {
  if (g_frame.hidden_window) return;
  g_frame.module_instance = module_base();
  const SwWindowClass cls{kClassName, SW_CS_HREDRAW | SW_CS_VREDRAW, hidden_window_proc,
                          g_frame.module_instance, 1};
  sw_register_class(&cls);  // already registered when a second copy of the engine loads
  g_frame.hidden_window =
      sw_create_window(kClassName, kTitle, 0, 0, SW_CW_USEDEFAULT, SW_CW_USEDEFAULT,
                       SW_CW_USEDEFAULT, SW_CW_USEDEFAULT, nullptr, g_frame.module_instance);
}

bool take_display_changed() {
  if (!g_frame.display_changed) return false;
  g_frame.display_changed = 0;
  return true;
}

}  // namespace mrl

extern "C" {

int32_t MRL_IsDisplayChanged(void) { return mrl::take_display_changed() ? 1 : 0; }

}  // extern "C"
