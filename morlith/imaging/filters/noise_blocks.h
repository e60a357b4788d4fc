// Noise blocks: removal (enhance, despeckle, dust and scratches) and the four
// noise adders, whose result is merged by blend mode.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockDenoise(FilterRun& run);
void BlockDespeckle(FilterRun& run);
void BlockDustAndScratches(FilterRun& run);
void BlockAddGaussianNoise(FilterRun& run);
void BlockAddNegativeExponentialNoise(FilterRun& run);
void BlockAddRayleighNoise(FilterRun& run);
void BlockAddUniformNoise(FilterRun& run);

inline constexpr ControlInfo kDustAndScratchesControls[] = {
    {Control::slider1, "Size"},
    {Control::slider2, "Threshold"},
    {Control::slider3, "Amount"},
};
inline constexpr ControlInfo kAddNoiseControls[] = {
    {Control::slider1, "Variance"},
    {Control::slider2, "Opacity"},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
    {Control::flag1, "Monochrome", 0, 1, Scaling::raw},
};

}  // namespace mrl
