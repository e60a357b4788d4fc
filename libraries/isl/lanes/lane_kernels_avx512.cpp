// The row kernels in 512-bit lanes. Nothing here runs unless the processor
// has AVX-512 BW and VNNI (lane_level.cpp).
//
// GCC 12's AVX-512 headers start some results from a self-initialised
// "undefined" register, which its own uninitialised-use warning reports.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#include "libraries/isl/drawing/fill_rows.h"
#include "libraries/isl/effects/gaussian_fir.h"
#include "libraries/isl/geometry/geometry_rows.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/statistics/neighbourhood_rows.h"
#include "libraries/isl/geometry/resample_rows.h"
#include "libraries/isl/geometry/warp_rows.h"
#include "libraries/isl/effects/sharpen_rows.h"

#pragma GCC push_options
#pragma GCC target("avx512bw,avx512vl,avx512vnni")

#include "libraries/isl/lanes_avx512.h"
#include "libraries/isl/drawing/fill_lanes.h"
#include "libraries/isl/effects/gaussian_fir_lanes.h"
#include "libraries/isl/geometry/geometry_lanes.h"
#include "libraries/isl/statistics/neighbourhood_lanes.h"
#include "libraries/isl/geometry/radial_math.h"
#include "libraries/isl/geometry/radial_lanes.h"
#include "libraries/isl/geometry/resample_lanes.h"
#include "libraries/isl/geometry/warp_lanes.h"
#include "libraries/isl/effects/sharpen_lanes.h"

namespace isl {

// The 8 x 8 turn is the 256-bit one (a 16 x 16 block gains nothing: the
// turn waits on memory).
void turn_block8_avx2(const uint8_t* src, int64_t src_row, uint8_t* dst, int64_t dst_row, bool upward);

const LaneKernels& avx512_kernels() {
  static constexpr LaneKernels table = {
      FirLanes<Avx512>::across,
      FirLanes<Avx512>::down,
      FirLanes<Avx512>::widen,
      ExtremeLanes<Avx512, false>::down,
      ExtremeLanes<Avx512, true>::down,
      ExtremeLanes<Avx512, false>::pairs,
      ExtremeLanes<Avx512, true>::pairs,
      MedianLanes<Avx512>::average_up,
      MedianLanes<Avx512>::median3,
      MedianLanes<Avx512>::median5,
      MedianLanes<Avx512>::median_count,
      SharpenLanes<Avx512>::unsharp,
      GeometryLanes<Avx512>::flip_row,
      turn_block8_avx2,
      ResampleLanes<Avx512>::across,
      ResampleLanes<Avx512>::down,
      ResampleLanes<Avx512>::tent_down,
      ResampleLanes<Avx512>::tent_across,
      ResampleLanes<Avx512>::tent_half_fused,
      ResampleLanes<Avx512>::tent_double_fused,
      WarpLanes<Avx512>::row,
      WarpLanes<Avx512>::sample4,
      WarpLanes<Avx512>::sample_points4,
      RadialLanes<Avx512>::spin,
      RadialLanes<Avx512>::ripple,
      FillLanes<Avx512>::match_bits,
      FillLanes<Avx512>::paint,
      FillLanes<Avx512>::replace,
  };
  return table;
}

}  // namespace isl

#pragma GCC pop_options
