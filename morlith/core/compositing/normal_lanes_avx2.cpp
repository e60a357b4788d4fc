// The Normal merge in 256-bit lanes. Nothing here runs unless the processor
// has AVX2 (the imaging layer's lane level).
#include <immintrin.h>

#include <cstdint>

#include "morlith/core/compositing/blend_modes.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "libraries/isl/lanes_avx2.h"
#include "morlith/core/compositing/normal_lanes.h"

namespace mrl {

MergeRowFn merge_normal_row_avx2() { return NormalLanes<isl::Avx2>::row; }

}  // namespace mrl

#pragma GCC pop_options
