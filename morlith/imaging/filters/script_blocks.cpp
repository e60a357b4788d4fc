#include "morlith/imaging/filters/script_blocks.h"

#include "morlith/imaging/script/script_host.h"
#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

void BlockLuaFilter(FilterRun& run) {
  const FilterSettings& s = run.s;
  refill_src32();
  ScriptFilterArgs args;
  args.path = s.path;
  args.variant = s.variant;
  for (int i = 0; i < 6; ++i) {
    args.slider[i] = s.slider[i];
    args.flag[i] = s.flag[i];
  }
  args.style1 = s.style1;
  args.style2 = s.style2;
  if (!run_script_filter(args)) run.note_failure("Lua script failed");
}

}  // namespace mrl
