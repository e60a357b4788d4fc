// Geometry blocks: zoom, reduce, mirrors, rotation, tilt and the seamless
// tile of the layer.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockZoom(FilterRun& run);
void BlockReduce(FilterRun& run);
void BlockHorizontalFlip(FilterRun& run);
void BlockVerticalFlip(FilterRun& run);
void BlockRotate(FilterRun& run);
void BlockTilt(FilterRun& run);
void BlockSeamless(FilterRun& run);

// Sliders are percentages; "x 20 - 1000" is what the block makes of the
// percentage.
inline constexpr const char* kZoomOffsetMeaning =
    "-1000..1000 pixels (percent x 20 - 1000; 0 at slider 500): the middle shows the picture from that far off "
    "centre";

inline constexpr ControlInfo kZoomControls[] = {
    {Control::slider1, "Zoom", 0, 1000, Scaling::pct,
     "1..1001 % (percent x 10 + 1) about the centre, below 100 shrinking (the rest transparent); no slider "
     "gives 100 % exactly: 99 gives 99 %, 100 gives 101 %"},
    {Control::slider2, "X offset", 0, 1000, Scaling::pct, kZoomOffsetMeaning},
    {Control::slider3, "Y offset", 0, 1000, Scaling::pct, kZoomOffsetMeaning},
    {Control::flag1, "Antialiasing", 0, 1, Scaling::raw,
     "on: smooth samples, averaged when shrinking; off: the nearest pixel"},
};
inline constexpr ControlInfo kReduceControls[] = {
    {Control::slider1, "Size reduction", 0, 1000, Scaling::pct,
     "each side shrinks by 0..100 % (each at least one pixel; 0 resamples at full size); the rest of the "
     "page becomes transparent"},
    {Control::style1, "Horizontal position", 0, 2, Scaling::raw,
     "0 left, 1 centre, 2 (or any other value) right"},
    {Control::style2, "Vertical position", 0, 2, Scaling::raw,
     "0 top, 1 centre, 2 (or any other value) bottom"},
};
inline constexpr ControlInfo kRotateControls[] = {
    {Control::slider1, "Angle", 0, 1000, Scaling::pct,
     "-360..360 degrees (percent x 7.2 - 360) counter-clockwise about the centre; 0 at slider 500"},
    {Control::slider2, "Scale", 0, 1000, Scaling::pct,
     "0..1000 % (percent x 10) about the centre: 100 % (slider 100) keeps the size, and so does 0"},
};
inline constexpr ControlInfo kTiltControls[] = {
    {Control::slider1, "Horizontal tilt", 0, 1000, Scaling::pct,
     "-1000..1000 pixels (percent x 20 - 1000): the bottom edge that much wider than the top, in perspective "
     "(below 0 narrower; 0 at slider 500); at most the width"},
    {Control::slider2, "Vertical tilt", 0, 1000, Scaling::pct,
     "-1000..1000 pixels (percent x 20 - 1000): the right edge that much taller than the left (0 at slider "
     "500); at most the height, and the two together at most one side's full tilt"},
};
inline constexpr ControlInfo kSeamlessControls[] = {
    {Control::slider1, "Blend width", 0, 1000, Scaling::pct,
     "a band of 0..300 pixels (percent x 3, at most half the side) along every edge is cross-faded with the "
     "picture shifted by half its size, so that copies join; 0 none"},
};

}  // namespace mrl
