// The engine frame's module-wide values and the last-error text.
#include "morlith/core/page/frame.h"

#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"

namespace mrl {

PageGeometry g_page;
EngineFrame g_frame;

namespace {

// The hidden window and the module's base are found once, when the library loads.
void reset_frame() {
  g_page = PageGeometry{};
  const EngineFrame loaded = g_frame;
  g_frame = EngineFrame{};
  g_frame.hidden_window = loaded.hidden_window;
  g_frame.module_instance = loaded.module_instance;
}

const bool g_frame_registered =
    own_state("page frame", StateLayer::core, 90, reset_frame, {held(g_page), held(g_frame)});

}  // namespace

void set_last_error(const char* text) {
  if (!text) text = "";
  std::strncpy(g_frame.last_error, text, sizeof(g_frame.last_error) - 1);
  g_frame.last_error[sizeof(g_frame.last_error) - 1] = '\0';
}

}  // namespace mrl

extern "C" {

void MRL_SetLastError(const char* text) { mrl::set_last_error(text); }

const char* MRL_GetLastError(void) { return mrl::g_frame.last_error; }

}  // extern "C"
