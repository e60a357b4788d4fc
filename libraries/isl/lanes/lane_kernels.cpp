/*
 * Picks the row-kernel table for the lane level in force. The plain table is built here from the
 * one-value-at-a-time kernels. lanes() reads lane_level() on every call, so a caller that keeps
 * the returned reference stays on the old level after set_lane_level.
 */
#include "libraries/isl/lanes/lane_kernels.h"

#include "libraries/isl/drawing/fill_rows.h"
#include "libraries/isl/effects/gaussian_fir.h"
#include "libraries/isl/geometry/geometry_rows.h"
#include "libraries/isl/lane_level.h"
#include "libraries/isl/statistics/neighbourhood_rows.h"
#include "libraries/isl/geometry/radial_math.h"
#include "libraries/isl/geometry/resample_rows.h"
#include "libraries/isl/geometry/warp_rows.h"
#include "libraries/isl/effects/sharpen_rows.h"

namespace isl {

const LaneKernels& plain_kernels() {
  // The entries are positional and must follow the field order of LaneKernels, since several
  // fields share a signature and a swapped pair would still compile.
  static constexpr LaneKernels table = {
      fir_across_plain, fir_down_plain,          widen_plain,           min_down_plain,
      max_down_plain,   min_pairs_plain,         max_pairs_plain,       average_up_plain,
      median3_plain,    median5_plain,           median_count_plain,    unsharp_row_plain,
      flip_row_plain,   turn_block8_plain,       resample_across_plain, resample_down_plain,
      tent_down_plain,  tent_across_plain,       tent_half_plain,       tent_double_plain,
      warp_row_plain,   warp_sample4_plain,      sample_points4_plain,  spin_map_plain,
      ripple_map_plain, match_colour_bits_plain, paint_colour_plain,    replace_colour_plain,
  };
  return table;
}

const LaneKernels& lanes() {
  switch (lane_level()) {
    case LaneLevel::avx512: return avx512_kernels();
    case LaneLevel::avx2: return avx2_kernels();
    default: return plain_kernels();
  }
}

}  // namespace isl
