// The kernel block: one in-house kernel run on the filter buffers with every
// setting of the run forwarded, bound to its kernel at compile time so a
// dispatcher row points straight at it:
//   {"Anti Alias", kernel_block<FilterAntiAlias, Premultiply::yes>}
#pragma once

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

}  // namespace mrl
