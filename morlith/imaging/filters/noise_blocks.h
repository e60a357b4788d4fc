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
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the radius of the square whose median a value is held against, 2..100 pixels (below 2 as 2)"},
    {Control::slider2, "Threshold", 0, 1000, Scaling::pct,
     "values further than 255 - 2.559 x percent from the median are corrected: 0 % none, 100 % all"},
    {Control::slider3, "Amount", 0, 1000, Scaling::pct,
     "how far a corrected value moves to the median, 0..100 %; 0 none"},
};
// The noise is added to a copy of the layer, which is merged over it.
inline constexpr ControlInfo kAddNoiseControls[] = {
    {Control::slider1, "Variance", 0, 1000, Scaling::pct,
     "the noise's variance, 0..20000 in squared 8-bit units (percent x 200); 0 adds none"},
    {Control::slider2, "Opacity", 0, 1000, Scaling::pct, kMergeOpacityMeaning},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
    {Control::flag1, "Monochrome", 0, 1, Scaling::raw,
     "on (any non-zero low byte): grey noise, one draw for a pixel's three channels; off: each channel "
     "its own"},
};

}  // namespace mrl
