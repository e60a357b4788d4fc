// The script-filter block: a filter written as a Lua script, run by the
// script filter host.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

// The settings as the dispatcher passes them: sliders 0..1000, style indices
// from 0, flags whole (only the low byte counts).
struct ScriptFilterArgs : DialogValues {
  const char* path = nullptr;  // null: the script cannot be loaded
};

// The script filter host registers its run when the library loads: true when
// the script ran to its end.
using ScriptFilterRun = bool (*)(const ScriptFilterArgs& args);
void set_script_filter_run(ScriptFilterRun run);

// "Lua Filter": IPLSrcBuffer32 refilled from the current layer, then the
// script at `path` with the variant, sliders, styles and flags as the
// dispatcher received them (flags whole); the host loads the script's result
// into the layer itself. The controls are the script's own, described in its
// header lines. Without a registered host the run fails as a failed script
// does.
void BlockLuaFilter(FilterRun& run);
inline constexpr ControlInfo kLuaFilterControls[] = {
    {Control::path, "Script", 0, 0, Scaling::raw,
     "the Lua filter script; it reads the variant, the sliders (x 0.001), the styles (counted from 1) "
     "and the flags as its own controls"},
};

}  // namespace mrl
