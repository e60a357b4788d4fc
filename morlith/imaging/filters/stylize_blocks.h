// Stylize and edge blocks: shadows, glows, feathering, local enhancement,
// frosting and deinterlacing; edge detection and outlines; the neighbourhood
// statistics.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockDropShadow(FilterRun& run);
void BlockFrostedGlass(FilterRun& run);
void BlockGlow(FilterRun& run);
void BlockGlowInner(FilterRun& run);
void BlockGlowOuter(FilterRun& run);
void BlockFeather(FilterRun& run);
void BlockHDRI(FilterRun& run);
void BlockEdge2(FilterRun& run);
void BlockEdge3(FilterRun& run);
void BlockArithmeticMean(FilterRun& run);
void BlockGeometricMean(FilterRun& run);
void BlockHarmonicMean(FilterRun& run);
void BlockMaximum2(FilterRun& run);
void BlockMinimum2(FilterRun& run);
void BlockMidpoint(FilterRun& run);
void BlockMedian(FilterRun& run);
void BlockDeinterlace(FilterRun& run);
void BlockHighPass(FilterRun& run);
void BlockOutliner1(FilterRun& run);
void BlockOutliner2(FilterRun& run);

inline constexpr ControlInfo kDropShadowControls[] = {
    {Control::slider1, "Horizontal Offset"},
    {Control::slider2, "Vertical Offset"},
    {Control::slider3, "Softness"},
    {Control::slider4, "Opacity"},
};
inline constexpr ControlInfo kFrostedGlassControls[] = {{Control::slider1, "Amount"}};
inline constexpr ControlInfo kGlowControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::raw},
    {Control::flag1, "Burn", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kGlowEdgeControls[] = {
    {Control::slider1, "Red"},
    {Control::slider2, "Green"},
    {Control::slider3, "Blue"},
    {Control::slider4, "Size"},
    {Control::slider5, "Opacity"},
    {Control::flag1, "Use brush colour", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kFeatherControls[] = {{Control::slider1, "Feather size"}};
inline constexpr ControlInfo kHDRIControls[] = {
    {Control::slider1, "Mean limit"},
    {Control::slider2, "Lowest contrast"},
    {Control::slider3, "Highest contrast"},
    {Control::slider4, "Gain"},
};
inline constexpr ControlInfo kEdge2Controls[] = {
    {Control::slider1, "Smoothing"},
    {Control::slider2, "Edge threshold"},
    {Control::slider3, "Continuation threshold"},
};
inline constexpr ControlInfo kEdge3Controls[] = {
    {Control::slider1, "Softness", 0, 1000, Scaling::raw},
    {Control::slider2, "Strength", 0, 1000, Scaling::raw},
};
inline constexpr ControlInfo kStatisticControls[] = {{Control::slider1, "Size"}};
inline constexpr ControlInfo kDeinterlaceControls[] = {{Control::flag1, "Retain even lines", 0, 1, Scaling::raw}};
inline constexpr ControlInfo kHighPassControls[] = {{Control::slider1, "Radius", 0, 1000, Scaling::raw}};
inline constexpr ControlInfo kOutliner1Controls[] = {{Control::slider1, "Outline strength", 0, 1000, Scaling::raw}};
inline constexpr ControlInfo kOutliner2Controls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw},
    {Control::slider2, "Saturation"},
    {Control::slider3, "Outline strength", 0, 1000, Scaling::raw},
    {Control::flag1, "Super contrast", 0, 1, Scaling::raw},
};

}  // namespace mrl
