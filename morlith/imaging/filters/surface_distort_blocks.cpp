// The pattern distortions, each an alpha-separated effect with its values.
#include "morlith/imaging/filters/surface_distort_blocks.h"

#include "morlith/imaging/shapes/effect_shape.h"
#include "libraries/vxl/vxl.h"

namespace mrl {

namespace {

}  // namespace

// The seed is the run's stored variant, not a slider. Angle 50 passes trunc(50 x 3.6) = 180 and
// Length 25 passes 100, and both flags are read by their low byte only.
void BlockScratch(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, VXL_EFFECT_SCRATCHES,
                            {{VXL_SCRATCHES_SEED, s.variant},
                             {VXL_SCRATCHES_FULLNESS, trunc_i32(pct(s, 1))},
                             {VXL_SCRATCHES_LENGTH, trunc_i32(pct(s, 2) * 4)},
                             {VXL_SCRATCHES_ANGLE, trunc_i32(pct(s, 3) * 3.6)},
                             {VXL_SCRATCHES_BLEND, s.flag_low(1)},
                             {VXL_SCRATCHES_FIXED_ANGLE, s.flag_low(2)}},
                            Premultiply::no);
}

// Waves is the only block in this file that premultiplies before the effect. Amplitude 25 passes
// trunc(25 x 10) = 250, and Length 25 passes 125.
void BlockWaves(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, VXL_EFFECT_WAVES,
                            {{VXL_WAVES_AMPLITUDE, trunc_i32(pct(s, 1) * 10)},
                             {VXL_WAVES_LENGTH, trunc_i32(pct(s, 2) * 5)},
                             {VXL_WAVES_DIRECTION, trunc_i32(pct(s, 3) * 3.6)},
                             {VXL_WAVES_WRAP, s.flag_low(1)}},
                            Premultiply::yes);
}

// Columns and rows each go through as trunc(pct), so 3.9 gives 3 cells.
void BlockDivider(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(
      run, VXL_EFFECT_DIVIDER,
      {{VXL_DIVIDER_COLUMNS, trunc_i32(pct(s, 1))}, {VXL_DIVIDER_ROWS, trunc_i32(pct(s, 2))}},
      Premultiply::no);
}

// Width 20 passes trunc(20 x 5) = 100 as the cell width; the height is taken from slider2 the same
// way.
void BlockCarpet(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(
      run, VXL_EFFECT_CARPET,
      {{VXL_CARPET_WIDTH, trunc_i32(pct(s, 1) * 5)}, {VXL_CARPET_HEIGHT, trunc_i32(pct(s, 2) * 5)}},
      Premultiply::no);
}

// Smoothness 50 passes trunc(50 x 0.25) = 12. Distortion is scaled by 10, as the waves' amplitude
// is, and the seed is again the run's variant.
void BlockGlass(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, VXL_EFFECT_GLASS,
                            {{VXL_GLASS_SEED, s.variant},
                             {VXL_GLASS_DISTANCE, trunc_i32(pct(s, 1) * 10)},
                             {VXL_GLASS_SMOOTHNESS, trunc_i32(pct(s, 2) * 0.25)}},
                            Premultiply::no);
}

// The 4 is added before truncating, so pct 37.5 gives trunc(41.5) = 41, and 0 still gives 4.
void BlockVoxel(FilterRun& run) {
  alpha_separated_vxl_block(run, VXL_EFFECT_VOXEL, {{VXL_VOXEL_SIZE, trunc_i32(pct(run.s, 1) + 4)}},
                            Premultiply::no);
}

}  // namespace mrl
