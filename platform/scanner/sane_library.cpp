/*
 * Looks up SANE's interface calls by name through one run-time library object and caches them as a
 * single table once every lookup has succeeded. sane_release clears that table and the bound flag,
 * so the next sane_calls looks all of them up again. sane_backend_folder works out the backend
 * folder from the path the dynamic loader recorded for the opened library.
 */
#include "platform/scanner/sane_library.h"

#include <dlfcn.h>
#include <link.h>

#include "platform/system/run_time_library.h"

namespace scan {
namespace {

enum SaneCall {
  kInit, kExit, kOpen, kClose, kGetOptionDescriptor, kControlOption, kGetParameters, kStart, kRead,
  kCancel, kCallCount
};
// Indexed by SaneCall, so these names must stay in the enum's order.
constexpr const char* kCallNames[kCallCount] = {
    "sane_init", "sane_exit", "sane_open", "sane_close", "sane_get_option_descriptor",
    "sane_control_option", "sane_get_parameters", "sane_start", "sane_read", "sane_cancel"};

syslib::RunTimeLibrary g_library(kSaneLibrarySetting, kSaneLibraryDefault, kCallNames, kCallCount,
                                 /*kept_loaded=*/true);
SaneCalls g_calls{};
bool g_bound = false;

template <class Fn>
bool bind(Fn& out, SaneCall call) {
  out = g_library.call_as<Fn>(call);
  return out != nullptr;
}

}  // namespace

const SaneCalls* sane_calls() {
  if (g_bound) return &g_calls;
  SaneCalls c{};
  // Binds into a local table, and the && chain stops at the first missing call, so g_calls is
  // never left half filled; on failure g_bound stays false and the next call tries again.
  const bool all = bind(c.init, kInit) && bind(c.exit, kExit) && bind(c.open, kOpen) &&
                   bind(c.close, kClose) && bind(c.get_option_descriptor, kGetOptionDescriptor) &&
                   bind(c.control_option, kControlOption) && bind(c.get_parameters, kGetParameters) &&
                   bind(c.start, kStart) && bind(c.read, kRead) && bind(c.cancel, kCancel);
  if (!all) return nullptr;
  g_calls = c;
  g_bound = true;
  return &g_calls;
}

std::string sane_backend_folder() {
  link_map* map = nullptr;
  if (!g_library.handle() || dlinfo(g_library.handle(), RTLD_DI_LINKMAP, &map) != 0 || !map ||
      !map->l_name)
    return {};
  const std::string path = map->l_name;
  const size_t slash = path.rfind('/');
  // For example "/usr/lib/libsane.so.1" gives "/usr/lib/sane"; a recorded name without a slash
  // gives the relative "sane".
  return slash == std::string::npos ? std::string("sane") : path.substr(0, slash + 1) + "sane";
}

void sane_release() {
  g_library.release();
  g_calls = SaneCalls{};
  g_bound = false;
}

}  // namespace scan
