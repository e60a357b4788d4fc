// The script filter host: runs a filter written as a Lua 5.1 script on the
// page through the filter buffers. The script reads IPLSrcBuffer32 (the
// current layer as RGBA32) and writes IPLDstBuffer32, which starts as a copy
// of it; when the script ends without an error the destination becomes the
// current layer (with the texture-and-mask coverage). Errors are reported in
// one "Lua Script Error" message box; nothing of a script outlives its run
// but the buffers, the layer, the mask and the files it wrote.
#pragma once

#include "morlith/imaging/filters/script_blocks.h"

namespace mrl {

// One run: a fresh interpreter with the standard libraries, the engine's
// functions and globals; nothing when a filter buffer is missing. True when
// the script ran to its end (false also without the buffers). The script
// block reaches it through set_script_filter_run.
bool run_script_filter(const ScriptFilterArgs& args);

// The recorded painting script a run's painting functions write, at most one
// open per process. Closing here writes no "ScriptEnd" line.
bool recorded_script_open();
void close_recorded_script();

// Module-wide state back to its start: no recorded script open, no run, the
// engine's script limits.
void reset_script_host();

}  // namespace mrl
