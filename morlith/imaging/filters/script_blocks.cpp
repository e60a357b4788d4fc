/*
 * Keeps the runner that the script host registers in a file-level pointer, and calls it for the
 * Lua filter block after refilling the 32-bit source from the layer. A missing runner or a false
 * return notes one failure on the run.
 */
#include "morlith/imaging/filters/script_blocks.h"

#include "morlith/core/page/engine_state.h"
#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

namespace {

// Set once when the library loads; kept for the process.
ScriptFilterRun g_script_run = nullptr;
const bool g_script_run_registered =
    own_state("script block", StateLayer::imaging, 90, nullptr, {held(g_script_run)});

}  // namespace

void set_script_filter_run(ScriptFilterRun run) { g_script_run = run; }

void BlockLuaFilter(FilterRun& run) {
  const FilterSettings& s = run.s;
  refill_src32();
  const ScriptFilterArgs args{dialog_values_of(s), s.path};
  if (!g_script_run || !g_script_run(args)) run.note_failure("Lua script failed");
}

}  // namespace mrl
