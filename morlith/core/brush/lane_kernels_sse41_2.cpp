// Part 2 of the SSE4.1 lane kernels (kernel_parts.h). Nothing here runs
// unless the processor has SSE4.1 (lane_isa.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/kernel_parts.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/pixels/target_region.h"
#include "morlith/core/brush/lanes_sse41.h"
#include "morlith/core/brush/mix_codes.h"

MORLITH_TARGET_BEGIN("sse4.1")

#include "morlith/core/brush/mix_lanes.h"
#include "morlith/core/brush/lane_rows.h"

namespace mrl {

void lane_part_sse41_2(LaneKernelTable& t) { lanes::fill_part<sse41::U, 2>(t); }

}  // namespace mrl

MORLITH_TARGET_END
