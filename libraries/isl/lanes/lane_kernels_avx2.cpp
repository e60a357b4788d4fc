// The row kernels in 256-bit lanes. Nothing here runs unless the processor
// has AVX2 (lane_level.cpp).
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
#pragma GCC target("avx2")

#include "libraries/isl/lanes_avx2.h"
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

// Eight rows of eight pixels loaded (the last first when upward) and
// transposed into eight rows.
void turn_block8_avx2(const uint8_t* src, int64_t src_row, uint8_t* dst, int64_t dst_row, bool upward) {
  // Each 32-byte register holds one source row of eight 32-bit values, so the block is eight
  // values square. src_row and dst_row are byte strides.
  __m256i r[8];
  // With upward set, source row 7 lands in r[0]. After the transpose, destination row 0 therefore
  // reads column 0 from source row 7 up to row 0, which gives a turn the other way.
  for (int i = 0; i < 8; ++i) r[i] = Avx2::load(src + (upward ? 7 - i : i) * src_row);
  // Afterwards r[j] holds value j of each loaded row, in load order.
  Avx2::transpose8x32(r);
  // Loads and stores are unaligned, so neither pointer nor stride needs 32-byte alignment. Each
  // store writes exactly 32 bytes.
  for (int j = 0; j < 8; ++j) Avx2::store(dst + j * dst_row, r[j]);
}

const LaneKernels& avx2_kernels() {
  // Positional, in LaneKernels field order. tent_double is null at this level, so callers must
  // test it before calling and fall back to the general path. The 8 x 8 turn is shared with the
  // 512-bit table.
  static constexpr LaneKernels table = {
      FirLanes<Avx2>::across,
      FirLanes<Avx2>::down,
      FirLanes<Avx2>::widen,
      ExtremeLanes<Avx2, false>::down,
      ExtremeLanes<Avx2, true>::down,
      ExtremeLanes<Avx2, false>::pairs,
      ExtremeLanes<Avx2, true>::pairs,
      MedianLanes<Avx2>::average_up,
      MedianLanes<Avx2>::median3,
      MedianLanes<Avx2>::median5,
      MedianLanes<Avx2>::median_count,
      SharpenLanes<Avx2>::unsharp,
      GeometryLanes<Avx2>::flip_row,
      turn_block8_avx2,
      ResampleLanes<Avx2>::across,
      ResampleLanes<Avx2>::down,
      ResampleLanes<Avx2>::tent_down,
      ResampleLanes<Avx2>::tent_across,
      ResampleLanes<Avx2>::tent_half,
      nullptr,
      WarpLanes<Avx2>::row,
      WarpLanes<Avx2>::sample4,
      WarpLanes<Avx2>::sample_points4,
      RadialLanes<Avx2>::spin,
      RadialLanes<Avx2>::ripple,
      FillLanes<Avx2>::match_bits,
      FillLanes<Avx2>::paint,
      FillLanes<Avx2>::replace,
  };
  return table;
}

}  // namespace isl

#pragma GCC pop_options
