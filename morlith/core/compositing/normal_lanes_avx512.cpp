// The Normal merge in 512-bit lanes. Nothing here runs unless the processor
// has AVX-512 BW and VNNI (the imaging layer's lane level).
//
// GCC 12's AVX-512 headers start some results from a self-initialised
// "undefined" register, which its own uninitialised-use warning reports.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#include "morlith/core/compositing/blend_modes.h"

#pragma GCC push_options
#pragma GCC target("avx512bw,avx512vl,avx512vnni")

#include "libraries/isl/lanes_avx512.h"
#include "morlith/core/compositing/normal_lanes.h"

namespace mrl {

MergeRowFn merge_normal_row_avx512() { return NormalLanes<isl::Avx512>::row; }

}  // namespace mrl

#pragma GCC pop_options
