// Distortion and warp blocks of the filter dispatcher, in dispatch order.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockElliptical(FilterRun& run);
void BlockLens(FilterRun& run);
void BlockMarbleOld(FilterRun& run);
void BlockMarble(FilterRun& run);
void BlockDistortByScratchLayer(FilterRun& run);
void BlockOffset(FilterRun& run);
void BlockPerspective(FilterRun& run);
void BlockWarp(FilterRun& run);
void BlockWarpEdge(FilterRun& run);
void BlockWarp3Point(FilterRun& run);
void BlockStretch(FilterRun& run);
void BlockStretchEdge(FilterRun& run);
void BlockVerticalPivot(FilterRun& run);
void BlockHorizontalPivot(FilterRun& run);
void BlockSkew(FilterRun& run);
void BlockPinch(FilterRun& run);
void BlockRipple(FilterRun& run);
void BlockSpin(FilterRun& run);
void BlockSpinWave(FilterRun& run);
void BlockWave(FilterRun& run);
void BlockWow(FilterRun& run);
void BlockZigZag(FilterRun& run);
void BlockTwirl(FilterRun& run);
void BlockSineDistortion(FilterRun& run);
void BlockKaleidoscope(FilterRun& run);

// The dialog's controls of each block.
inline constexpr ControlInfo kEllipticalControls[] = {
    {Control::slider1, "Radius X"},
    {Control::slider2, "Radius Y"},
    {Control::style1, "Compress Type", 0, 2, Scaling::raw},
};
inline constexpr ControlInfo kLensControls[] = {{Control::slider1, "Radius"}};
inline constexpr ControlInfo kMarbleControls[] = {
    {Control::slider1, "Amount"},
    {Control::slider2, "Scale Noise x"},
    {Control::slider3, "Scale Noise y"},
};
inline constexpr ControlInfo kScratchLayerControls[] = {{Control::slider1, "Amount"}};
inline constexpr ControlInfo kOffsetControls[] = {
    {Control::slider1, "Offset x"},
    {Control::slider2, "Offset y"},
    {Control::style1, "Mode", 0, 3, Scaling::raw},
};
inline constexpr ControlInfo kPerspectiveControls[] = {
    {Control::slider1, "Left"},   {Control::slider2, "Top"},
    {Control::slider3, "Right"},  {Control::slider4, "Bottom"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kWarpControls[] = {
    {Control::slider1, "Bottom Left"}, {Control::slider2, "Top Left"},
    {Control::slider3, "Top Right"},   {Control::slider4, "Bottom Right"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kWarpEdgeControls[] = {
    {Control::slider1, "Perspective"},
    {Control::slider2, "Inset"},
    {Control::slider3, "Skew"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
    {Control::style1, "Edge", 0, 3, Scaling::raw},
};
inline constexpr ControlInfo kWarp3PointControls[] = {
    {Control::slider1, "X Adjust Point 1"}, {Control::slider2, "Y Adjust Point 1"},
    {Control::slider3, "X Adjust Point 2"}, {Control::slider4, "Y Adjust Point 2"},
    {Control::slider5, "X Adjust Point 3"}, {Control::slider6, "Y Adjust Point 3"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
    {Control::flag2, "Bottom Left", 0, 1, Scaling::raw},
    {Control::flag3, "Top Left", 0, 1, Scaling::raw},
    {Control::flag4, "Top Right", 0, 1, Scaling::raw},
    {Control::flag5, "Bottom Right", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kStretchControls[] = {
    {Control::slider1, "Horizontal"},
    {Control::slider2, "Vertical"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kStretchEdgeControls[] = {
    {Control::slider1, "Top Adjust"},  {Control::slider2, "Bottom Adjust"},
    {Control::slider3, "Left Adjust"}, {Control::slider4, "Right Adjust"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kVerticalPivotControls[] = {
    {Control::slider1, "Left Adjustment"},  {Control::slider2, "Left Inset"},
    {Control::slider3, "Right Adjustment"}, {Control::slider4, "Right Inset"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kHorizontalPivotControls[] = {
    {Control::slider1, "Top Adjustment"},    {Control::slider2, "Top Inset"},
    {Control::slider3, "Bottom Adjustment"}, {Control::slider4, "Bottom Inset"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kSkewControls[] = {
    {Control::slider1, "Left"},  {Control::slider2, "Top"},
    {Control::slider3, "Right"}, {Control::slider4, "Bottom"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kPinchControls[] = {
    {Control::slider1, "Radius"},   {Control::slider2, "Amount"},
    {Control::slider3, "Offset x"}, {Control::slider4, "Offset y"},
};
inline constexpr ControlInfo kRippleControls[] = {
    {Control::slider1, "Radius"},   {Control::slider2, "Amount"}, {Control::slider3, "Period"},
    {Control::slider4, "Offset x"}, {Control::slider5, "Offset y"},
    {Control::style1, "Mode", 0, 4, Scaling::raw},
};
inline constexpr ControlInfo kSpinControls[] = {
    {Control::slider1, "Radius"},   {Control::slider2, "Angle"},
    {Control::slider3, "Offset x"}, {Control::slider4, "Offset y"},
};
inline constexpr ControlInfo kSpinWaveControls[] = {
    {Control::slider1, "Radius"},   {Control::slider2, "Angle"}, {Control::slider3, "Period"},
    {Control::slider4, "Offset x"}, {Control::slider5, "Offset y"},
};
inline constexpr ControlInfo kWaveControls[] = {
    {Control::slider1, "Distance"},
    {Control::slider2, "Period"},
    {Control::style1, "Style", 0, 3, Scaling::raw},
};
inline constexpr ControlInfo kWowControls[] = {
    {Control::slider1, "Radius"},
    {Control::style1, "Mode", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kZigZagControls[] = {
    {Control::slider1, "Distance"},
    {Control::slider2, "Period"},
    {Control::style1, "Style", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kTwirlControls[] = {
    {Control::slider1, "Angle"},
    {Control::slider2, "X Amount"},
    {Control::slider3, "Y Amount"},
    {Control::flag1, "Lock Angle", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kSineDistortionControls[] = {
    {Control::slider1, "X Amplitude"}, {Control::slider2, "Y Amplitude"},
    {Control::slider3, "Width"},       {Control::slider4, "Height"},
    {Control::slider5, "X Phase"},     {Control::slider6, "Y Phase"},
    {Control::flag1, "Wrap Around", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kKaleidoscopeControls[] = {
    {Control::slider1, "X Offset"},
    {Control::slider2, "Y Offset"},
    {Control::slider3, "Zoom"},
    {Control::style1, "Face Count", 0, 1, Scaling::raw},
};

}  // namespace mrl
