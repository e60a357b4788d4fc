// Mask filter blocks: filters that write the page's selection mask from the
// current layer or the source buffer and leave the layer as it is.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockMaskGenerateHSL(FilterRun& run);
void BlockMaskDetail(FilterRun& run);
void BlockMaskHighLow(FilterRun& run);

inline constexpr ControlInfo kMaskGenerateHSLControls[] = {
    {Control::slider1, "Hue"},
    {Control::slider2, "Hue Tolerance"},
    {Control::slider3, "Saturation"},
    {Control::slider4, "Saturation Tolerance"},
    {Control::slider5, "Luminance"},
    {Control::slider6, "Luminance Tolerance"},
    {Control::style1, "Masking Mode", 0, 1, Scaling::raw},
    {Control::flag1, "Clear Mask First", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kMaskDetailControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction},
    {Control::slider2, "Mask Level", 0, 1000, Scaling::fraction},
    {Control::flag1, "Clear Mask First", 0, 1, Scaling::raw},
    {Control::flag2, "Pixel Isolation Mode", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kMaskHighLowControls[] = {
    {Control::slider1, "High Threshold", 0, 1000, Scaling::fraction},
    {Control::slider2, "Low Threshold", 0, 1000, Scaling::fraction},
    {Control::flag1, "Clear Mask First", 0, 1, Scaling::raw},
};

}  // namespace mrl
