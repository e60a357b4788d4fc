#include "morlith/imaging/shapes/kernel_shape.h"

namespace mrl {

void run_kernel_block(FilterRun& run, InHouseFilterFn kernel, Premultiply pre) {
  run_page_step(run, "in-house kernel did not run", {.premultiply = pre},
                [&](uint8_t*, uint8_t*, int32_t, int32_t) {
                  return RunInHouseKernel(kernel, 0, run.s) != 0;
                });
}

}  // namespace mrl
