// The engine frame's module-wide values and the last-error text.
#include "morlith/core/page/frame.h"

#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"

namespace mrl {

PageGeometry g_page;
EngineFrame g_frame;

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
