// Part 1 of the dab's plain kernels (kernel_parts.h).
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/kernel_parts.h"

namespace mrl {

void dab_part_1(DabKernelTable& t) { dab::fill_part<1>(t); }

}  // namespace mrl
