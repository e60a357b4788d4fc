// The script-filter block: a filter written as a Lua script, run by the
// script filter host.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// "Lua Filter": IPLSrcBuffer32 refilled from the current layer, then the
// script at `path` with the variant, sliders, styles and flags as the
// dispatcher received them (flags whole); the host loads the script's result
// into the layer itself. The controls are the script's own, described in its
// header lines.
void BlockLuaFilter(FilterRun& run);

}  // namespace mrl
