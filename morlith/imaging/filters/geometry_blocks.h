// Geometry blocks: zoom, reduce, mirrors, rotation, tilt and the seamless
// tile of the layer.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// slider_pct(1) of 50 gives a zoom of trunc(50 x 10 + 1) = 501 percent; offsets at 50 give
// trunc(50 x 20 - 1000) = 0.
void BlockZoom(FilterRun& run);
// slider_pct(1) of 25 on an 800 x 600 page gives 600 x 450; centred it lands at x = 400 - 300 =
// 100.
void BlockReduce(FilterRun& run);
void BlockHorizontalFlip(FilterRun& run);
void BlockVerticalFlip(FilterRun& run);
// slider_pct(1) of 50 gives angle 0 degrees; slider_pct(2) of 10 gives scale 100.
void BlockRotate(FilterRun& run);
void BlockTilt(FilterRun& run);
void BlockSeamless(FilterRun& run);

inline constexpr ControlInfo kZoomControls[] = {
    {Control::slider1, "Zoom"},
    {Control::slider2, "X offset"},
    {Control::slider3, "Y offset"},
    {Control::flag1, "Antialiasing", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kReduceControls[] = {
    {Control::slider1, "Size reduction"},
    {Control::style1, "Horizontal position", 0, 2, Scaling::raw, "0 left, 1 centre, 2 right"},
    {Control::style2, "Vertical position", 0, 2, Scaling::raw, "0 top, 1 centre, 2 bottom"},
};
inline constexpr ControlInfo kRotateControls[] = {
    {Control::slider1, "Angle"},
    {Control::slider2, "Scale"},
};
inline constexpr ControlInfo kTiltControls[] = {
    {Control::slider1, "Horizontal tilt"},
    {Control::slider2, "Vertical tilt"},
};
inline constexpr ControlInfo kSeamlessControls[] = {{Control::slider1, "Blend width"}};

}  // namespace mrl
