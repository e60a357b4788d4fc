// The pattern distortions, each an alpha-separated effect with its values.
#include "morlith/imaging/filters/surface_distort_blocks.h"

#include "morlith/imaging/shapes/effect_shape.h"

namespace mrl {

namespace {

double pct(const FilterSettings& s, int32_t n) { return static_cast<double>(s.slider_pct(n)); }

}  // namespace

void BlockScratch(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, 56,
                            {{3, s.variant},
                             {4, trunc_i32(pct(s, 1))},
                             {5, trunc_i32(pct(s, 2) * 4)},
                             {6, trunc_i32(pct(s, 3) * 3.6)},
                             {7, s.flag_low(1)},
                             {9, s.flag_low(2)}},
                            Premultiply::no);
}

void BlockWaves(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, 16,
                            {{3, trunc_i32(pct(s, 1) * 10)},
                             {4, trunc_i32(pct(s, 2) * 5)},
                             {6, trunc_i32(pct(s, 3) * 3.6)},
                             {5, s.flag_low(1)}},
                            Premultiply::yes);
}

void BlockDivider(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, 17, {{3, trunc_i32(pct(s, 1))}, {4, trunc_i32(pct(s, 2))}}, Premultiply::no);
}

void BlockCarpet(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, 18, {{3, trunc_i32(pct(s, 1) * 5)}, {4, trunc_i32(pct(s, 2) * 5)}},
                            Premultiply::no);
}

void BlockGlass(FilterRun& run) {
  const FilterSettings& s = run.s;
  alpha_separated_vxl_block(run, 39,
                            {{3, s.variant}, {4, trunc_i32(pct(s, 1) * 10)}, {5, trunc_i32(pct(s, 2) * 0.25)}},
                            Premultiply::no);
}

void BlockVoxel(FilterRun& run) {
  alpha_separated_vxl_block(run, 22, {{3, trunc_i32(pct(run.s, 1) + 4)}}, Premultiply::no);
}

}  // namespace mrl
