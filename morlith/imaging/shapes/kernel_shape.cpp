/*
 * Runs in-house kernels on the filter buffers, either as a page step with every setting of the run
 * or as a chain step with a few sliders and style1.
 */
#include "morlith/imaging/shapes/kernel_shape.h"

namespace mrl {

void run_kernel_block(FilterRun& run, InHouseFilterFn kernel, Premultiply pre) {
  note_controls_forwarded();  // the kernel's record takes every value
  run_page_step(run, "in-house kernel did not run", {.premultiply = pre},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
                  // A nonzero return from the kernel counts as success for the page step.
                  return RunInHouseKernelOn(kernel, src, dst, w, h, 0, run.s) != 0;
                });
}

void kernel_step(InHouseFilterFn kernel, int32_t in_place, std::initializer_list<int32_t> sliders,
                 int32_t style1) {
  FilterValues v;
  int32_t n = 0;
  // Only the first six sliders are kept: {1,2,3,4,5,6,7} fills slider 0 to 5 with 1 to 6 and drops
  // the 7.
  for (const int32_t s : sliders)
    if (n < 6) v.slider[n++] = s;
  v.style1 = style1;
  RunInHouseKernel(kernel, in_place, v);
}

}  // namespace mrl
