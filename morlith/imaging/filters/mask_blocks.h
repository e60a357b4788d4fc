// Mask filter blocks: filters that write the page's selection mask from the
// current layer and leave the layer as it is.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockMaskDetail(FilterRun& run);
void BlockMaskHighLow(FilterRun& run);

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
