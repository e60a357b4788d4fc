// System facts for the application's own layout and statistics: the two
// window colours, caption and frame sizes, memory figures in MB, desktop
// composition, and the placement of the main window.
#include <cstdint>

#include "morlith.h"
#include "morlith/core/page/frame.h"
#include "platform/system/memory_status.h"
#include "platform/window/system_parameters.h"
#include "platform/window/window_services.h"

namespace mrl {

namespace {

// A metric plus the padded border on systems of major version 6 and later,
// where frames carry that extra border.
int32_t frame_metric(int32_t index) {
  // The version is queried on every call; when that query fails, the plain metric comes back
  // without the padded border.
  int32_t v = sw_get_system_metrics(index);
  SwVersionInfo ver{};
  ver.size = sizeof ver;
  if (sw_get_version(&ver) && ver.major >= 6) v += sw_get_system_metrics(SW_SM_CXPADDEDBORDER);
  return v;
}

// The enumerator order indexes the bytes array in memory_mb, so the two lists must stay in the
// same order.
enum class MemoryFigure { TotalPhys, AvailPhys, TotalPage, AvailPage, TotalVirtual, AvailVirtual };

// A figure in MB (bytes >> 20); 0 when the status cannot be read.
int32_t memory_mb(MemoryFigure which) {
  SysMemoryStatus st{};
  if (!sys_global_memory_status(&st)) return 0;
  const uint64_t bytes[] = {st.total_phys,      st.avail_phys,    st.total_page_file,
                            st.avail_page_file, st.total_virtual, st.avail_virtual};
  // Shifting by 20 divides by 1024 * 1024, so 8589934592 bytes gives 8192; anything above
  // INT32_MAX MB is reported as INT32_MAX.
  const uint64_t mb = bytes[static_cast<int>(which)] >> 20;
  return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

bool composition_enabled() {
  // The library is loaded by name on each call; where it cannot be loaded, composition counts as
  // off.
  SwLibrary* lib = sw_load_library("dwmapi.dll");
  if (!lib) return false;
  bool on = false;
  if (SwProc proc = sw_get_proc_address(lib, "DwmIsCompositionEnabled")) {
    int32_t enabled = 0;
    // Composition counts as on only when the call returns 0 and also sets the flag to a nonzero
    // value.
    on = reinterpret_cast<SwDwmIsCompositionEnabled>(proc)(&enabled) == 0 && enabled != 0;
  }
  // The library is released whether or not the entry point was found.
  sw_free_library(lib);
  return on;
}

// Only the normal rectangle of the placement is replaced; every other field is written back as it
// was read.
int32_t set_window_base_pos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto* window = static_cast<SwWindow*>(g_page.window);
  SwWindowPlacement wp{};
  wp.length = sizeof wp;
  // When the placement cannot be read, nothing changes and 0 is returned.
  if (!sw_get_window_placement(window, &wp)) return 0;
  wp.normal.left = left;
  wp.normal.top = top;
  // Right and bottom are stored one less than given, so 800 becomes 799; the subtraction is done
  // in 64 bits before narrowing.
  wp.normal.right = static_cast<int32_t>(int64_t{right} - 1);
  wp.normal.bottom = static_cast<int32_t>(int64_t{bottom} - 1);
  return sw_set_window_placement(window, &wp);
}

}  // namespace

}  // namespace mrl

extern "C" {

MRL_API uint32_t MRL_GetWindowBackgroundColor(void) { return sw_get_sys_color(SW_COLOR_BTNFACE); }
MRL_API uint32_t MRL_GetWindowTextColor(void) { return sw_get_sys_color(SW_COLOR_BTNTEXT); }
MRL_API int32_t MRL_GetWindowCaptionSize(void) { return mrl::frame_metric(SW_SM_CYCAPTION); }
MRL_API int32_t MRL_GetWindowSmallCaptionSize(void) { return mrl::frame_metric(SW_SM_CYSMCAPTION); }
MRL_API int32_t MRL_GetWindowFixedFrameSize(void) { return mrl::frame_metric(SW_SM_CYFIXEDFRAME); }
MRL_API int32_t MRL_GetWindowSizedFrameSize(void) { return mrl::frame_metric(SW_SM_CXSIZEFRAME); }

// These six figures are in MB, and each is 0 when the memory status cannot be read.
MRL_API int32_t MRL_GetTotalPhyMemory(void) { return mrl::memory_mb(mrl::MemoryFigure::TotalPhys); }
MRL_API int32_t MRL_GetAvailPhyMemory(void) { return mrl::memory_mb(mrl::MemoryFigure::AvailPhys); }
MRL_API int32_t MRL_GetTotalPgMemory(void) { return mrl::memory_mb(mrl::MemoryFigure::TotalPage); }
MRL_API int32_t MRL_GetAvailPgMemory(void) { return mrl::memory_mb(mrl::MemoryFigure::AvailPage); }
MRL_API int32_t MRL_GetTotalVirMemory(void) { return mrl::memory_mb(mrl::MemoryFigure::TotalVirtual); }
MRL_API int32_t MRL_GetAvailVirMemory(void) { return mrl::memory_mb(mrl::MemoryFigure::AvailVirtual); }

// Returns 1 or 0 as the result of composition_enabled.
MRL_API int32_t MRL_IsCompositionEnabled(void) { return mrl::composition_enabled() ? 1 : 0; }

MRL_API int32_t MRL_SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return mrl::set_window_base_pos(left, top, right, bottom);
}

}  // extern "C"
