// The lane kernels compiled for AVX2: the dab rows and the blend-buffer mix
// rows of every mix code over the AVX2 lane type. Nothing here runs unless
// the processor has AVX2 (lane_isa.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/brush/lanes_avx2.h"
#include "morlith/core/brush/mix_codes.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "morlith/core/brush/mix_lanes.h"
#include "morlith/core/brush/lane_rows.h"

namespace mrl {

const LaneKernelTable& lane_kernels_avx2() {
  static constexpr LaneKernelTable table = lanes::kernel_table<avx2::U>();
  return table;
}

}  // namespace mrl

#pragma GCC pop_options
