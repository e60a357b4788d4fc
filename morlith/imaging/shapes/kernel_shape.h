// The kernel block: one in-house kernel run on the filter buffers with every
// setting of the run forwarded, bound to its kernel at compile time so a
// dispatcher row points straight at it:
//   {"Anti Alias", kernel_block<FilterAntiAlias, Premultiply::yes>}
#pragma once

#include <cstdint>
#include <initializer_list>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

// Refill; [premultiply the source]; the kernel on source -> destination;
// [un-premultiply the destination]; load it.
void run_kernel_block(FilterRun& run, InHouseFilterFn kernel, Premultiply pre);

template <InHouseFilterFn Kernel, Premultiply Pre>
void kernel_block(FilterRun& run) {
  run_kernel_block(run, Kernel, Pre);
}

// One kernel as a step of a chain on the filter buffers (in place 0: the
// destination first set to a copy of the source; 1: the kernel rewrites the
// destination), with the given sliders from slider1 on and style1; every other
// value 0.
void kernel_step(InHouseFilterFn kernel, int32_t in_place, std::initializer_list<int32_t> sliders = {},
                 int32_t style1 = 0);

}  // namespace mrl
