// The lane kernels compiled for AVX2: the dab rows and the blend-buffer mix
// rows of every mix code over the AVX2 lane type, in parts
// (kernel_parts.h). This file holds part 0 and the table. Nothing here
// runs unless the processor has AVX2 (lane_isa.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/kernel_parts.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/pixels/target_region.h"
#include "morlith/core/brush/lanes_avx2.h"
#include "morlith/core/brush/mix_codes.h"

MORLITH_TARGET_BEGIN("avx2")

#include "morlith/core/brush/mix_lanes.h"
#include "morlith/core/brush/lane_rows.h"

namespace mrl {

void lane_part_avx2_0(LaneKernelTable& t) { lanes::fill_part<avx2::U, 0>(t); }

}  // namespace mrl

MORLITH_TARGET_END

namespace mrl {

const LaneKernelTable& lane_kernels_avx2() {
  static const LaneKernelTable table = table_of_parts(kLanePartsAvx2);
  return table;
}

}  // namespace mrl
