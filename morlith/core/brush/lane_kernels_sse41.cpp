// The lane kernels compiled for SSE4.1: the dab rows and the blend-buffer mix
// rows of every mix code over the SSE4.1 lane type. Nothing here runs unless
// the processor has SSE4.1 (lane_isa.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/brush/lanes_sse41.h"
#include "morlith/core/brush/mix_codes.h"

#pragma GCC push_options
#pragma GCC target("sse4.1")

#include "morlith/core/brush/mix_lanes.h"
#include "morlith/core/brush/lane_rows.h"

namespace mrl {

const LaneKernelTable& lane_kernels_sse41() {
  static constexpr LaneKernelTable table = lanes::kernel_table<sse41::U>();
  return table;
}

}  // namespace mrl

#pragma GCC pop_options
