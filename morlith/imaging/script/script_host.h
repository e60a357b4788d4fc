// The script filter host: runs a filter written as a Lua 5.1 script on the
// page through the filter buffers. The script reads IPLSrcBuffer32 (the
// current layer as RGBA32) and writes IPLDstBuffer32, which starts as a copy
// of it; when the script ends without an error the destination becomes the
// current layer (with the texture-and-mask coverage). Errors are reported in
// one "Lua Script Error" message box; nothing of a script outlives its run
// but the buffers, the layer, the mask and the files it wrote.
#pragma once

#include <cstdint>

namespace mrl {

// The settings as the dispatcher passes them: sliders 0..1000, style indices
// from 0, flags whole (only the low byte counts).
struct ScriptFilterArgs {
  const char* path = nullptr;  // null: the script cannot be loaded
  int32_t variant = 0;
  int32_t slider[6] = {};
  int32_t style1 = 0, style2 = 0;
  int32_t flag[6] = {};
};

// One run: a fresh interpreter with the standard libraries, the engine's
// functions and globals; nothing when a filter buffer is missing. True when
// the script ran to its end (false also without the buffers).
bool run_script_filter(const ScriptFilterArgs& args);

// The recorded painting script a run's painting functions write, at most one
// open per process. Closing here writes no "ScriptEnd" line.
bool recorded_script_open();
void close_recorded_script();

// Module-wide state back to its start: no recorded script open, no run, the
// engine's script limits.
void reset_script_host();

}  // namespace mrl
