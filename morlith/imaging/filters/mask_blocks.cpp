// Mask filter blocks.
#include "morlith/imaging/filters/mask_blocks.h"

#include "morlith/core/mask/mask.h"
#include "morlith/imaging/shapes/kernel_shape.h"

namespace mrl {

namespace {

// "Clear Mask First" (flag1 at 1) makes the whole mask paintable before the
// kernel marks it; otherwise the kernel's values go over the mask as it is.
template <InHouseFilterFn Kernel>
void mask_kernel_block(FilterRun& run) {
  if (run.s.flag_set(1)) clear_mask(0, 0, 0);
  kernel_block<Kernel, Premultiply::no>(run);
}

}  // namespace

void BlockMaskDetail(FilterRun& run) { mask_kernel_block<FilterMaskDetail>(run); }
void BlockMaskHighLow(FilterRun& run) { mask_kernel_block<FilterMaskHighLow>(run); }

}  // namespace mrl
