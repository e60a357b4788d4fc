// SANE's interface library (libsane.so.1), opened on the first scanner call
// instead of linked, so the engine loads where SANE is not installed; there
// every scanner call answers as when no scanner is attached. The setting
// MORLITH_SANE_LIBRARY names another library (tests name one that cannot be
// found). Inside the scanner layer.
#pragma once

#include <sane/sane.h>

#include <string>

namespace scan {

inline constexpr const char* kSaneLibrarySetting = "MORLITH_SANE_LIBRARY";
inline constexpr const char* kSaneLibraryDefault = "libsane.so.1";

// The calls of SANE's interface the scanner layer makes.
struct SaneCalls {
  decltype(&::sane_init) init;
  decltype(&::sane_exit) exit;
  decltype(&::sane_open) open;
  decltype(&::sane_close) close;
  decltype(&::sane_get_option_descriptor) get_option_descriptor;
  decltype(&::sane_control_option) control_option;
  decltype(&::sane_get_parameters) get_parameters;
  decltype(&::sane_start) start;
  decltype(&::sane_read) read;
  decltype(&::sane_cancel) cancel;
};

// The calls, opening the library first; null when it cannot be opened or
// lacks one of them (tried again on the next call).
const SaneCalls* sane_calls();

// The folder of SANE's backends: "sane" beside the interface library, where
// SANE itself looks for them. "" when the library is not open.
std::string sane_backend_folder();

// Forgets the library; the next call opens it again under the setting's
// value then. The library stays mapped: its device threads may outlive it.
void sane_release();

}  // namespace scan
