// Glow and sharpening blocks: the two radiant glows, the sharpeners and the
// detail enhancement.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockRadiant(FilterRun& run);
void BlockRadiant2(FilterRun& run);
void BlockSharpen(FilterRun& run);
void BlockSharpenMore(FilterRun& run);
void BlockUnsharpMask(FilterRun& run);
void BlockAdaptiveUnsharpMask(FilterRun& run);
void BlockAdaptiveSharpen(FilterRun& run);
void BlockEnhanceDetail(FilterRun& run);

inline constexpr ControlInfo kRadiantControls[] = {
    {Control::slider1, "Softness"},
    {Control::slider2, "Strength"},
};
inline constexpr ControlInfo kRadiant2Controls[] = {{Control::slider1, "Strength"}};
inline constexpr ControlInfo kSharpenControls[] = {{Control::slider1, "Strength"}};
inline constexpr ControlInfo kSharpenMoreControls[] = {
    {Control::slider1, "Radius"},
    {Control::slider2, "Amount"},
};
inline constexpr ControlInfo kUnsharpMaskControls[] = {
    {Control::slider1, "Threshold"},
    {Control::slider2, "Amount"},
    {Control::slider3, "Radius"},
    {Control::slider4, "Passes"},
};
inline constexpr ControlInfo kAdaptiveUnsharpMaskControls[] = {
    {Control::slider1, "Sensitivity"},
    {Control::slider2, "Amount"},
};
inline constexpr ControlInfo kAdaptiveSharpenControls[] = {
    {Control::slider1, "Radius"},
    {Control::slider2, "Sigma"},
};
inline constexpr ControlInfo kEnhanceDetailControls[] = {
    {Control::slider1, "Strength"},
    {Control::slider2, "Smoothing"},
};

}  // namespace mrl
