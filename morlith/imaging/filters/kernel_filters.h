// What the dialog's controls mean to the filters that run one in-house kernel
// (their rows bind the kernel with kernel_block<...>). The kernels read the
// sliders as slider x 0.001.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

inline constexpr ControlInfo kBoxBlurControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::fraction},
    {Control::flag1, "Seamless", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kAntiAliasControls[] = {
    {Control::slider1, "Light Detail", 0, 1000, Scaling::fraction},
    {Control::slider2, "Dark Detail", 0, 1000, Scaling::fraction},
    {Control::slider3, "Light Threshold", 0, 1000, Scaling::fraction},
    {Control::slider4, "Dark Threshold", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kSmartBlurControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::fraction},
    {Control::slider2, "Threshold", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kNoiseReductionControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::fraction},
    {Control::slider2, "Threshold", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kNoiseReductionRGBControls[] = {
    {Control::slider1, "Red Amount", 0, 1000, Scaling::fraction},
    {Control::slider2, "Red Threshold", 0, 1000, Scaling::fraction},
    {Control::slider3, "Green Amount", 0, 1000, Scaling::fraction},
    {Control::slider4, "Green Threshold", 0, 1000, Scaling::fraction},
    {Control::slider5, "Blue Amount", 0, 1000, Scaling::fraction},
    {Control::slider6, "Blue Threshold", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kBasReliefControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::fraction},
    {Control::style1, "Mode", 0, 2, Scaling::raw},
};
inline constexpr ControlInfo kAdaptiveBlurControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction},
    {Control::slider2, "Light Detail", 0, 1000, Scaling::fraction},
    {Control::slider3, "Dark Detail", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kDetailBlurControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kValueBlurControls[] = {
    {Control::slider1, "Light Detail", 0, 1000, Scaling::fraction},
    {Control::slider2, "Dark Detail", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kHyperContrastControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kAdjustLabControls[] = {
    {Control::slider1, "Lightness", 0, 1000, Scaling::fraction},
    {Control::slider2, "a", 0, 1000, Scaling::fraction},
    {Control::slider3, "b", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kBasicThresholdControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kAlphaEdgeColorControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::fraction},
    {Control::slider2, "Green", 0, 1000, Scaling::fraction},
    {Control::slider3, "Blue", 0, 1000, Scaling::fraction},
    {Control::slider4, "Lower Clip", 0, 1000, Scaling::fraction},
    {Control::slider5, "Upper Clip", 0, 1000, Scaling::fraction},
    {Control::flag1, "Solid Egde", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kLineArtCleanerControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction},
    {Control::slider2, "Detail", 0, 1000, Scaling::fraction},
};

inline constexpr ControlInfo kChannelControls[] = {
    {Control::flag1, "Red", 0, 1, Scaling::raw},
    {Control::flag2, "Green", 0, 1, Scaling::raw},
    {Control::flag3, "Blue", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kFaderControls[] = {
    {Control::slider1, "Top Strength", 0, 1000, Scaling::fraction},
    {Control::slider2, "Bottom Strength", 0, 1000, Scaling::fraction},
    {Control::slider3, "Left Strength", 0, 1000, Scaling::fraction},
    {Control::slider4, "Right Strength", 0, 1000, Scaling::fraction},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw},
    {Control::flag2, "Saturation", 0, 1, Scaling::raw},
    {Control::flag3, "Luminance", 0, 1, Scaling::raw},
    {Control::flag4, "Alpha", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kAdjustRGBAControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::fraction},
    {Control::slider2, "Green", 0, 1000, Scaling::fraction},
    {Control::slider3, "Blue", 0, 1000, Scaling::fraction},
    {Control::slider4, "Alpha", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kClampControls[] = {
    {Control::slider1, "Low Threshold", 0, 1000, Scaling::fraction},
    {Control::slider2, "Low Value", 0, 1000, Scaling::fraction},
    {Control::slider3, "High Threshold", 0, 1000, Scaling::fraction},
    {Control::slider4, "High Value", 0, 1000, Scaling::fraction},
    {Control::flag1, "Red", 0, 1, Scaling::raw},
    {Control::flag2, "Green", 0, 1, Scaling::raw},
    {Control::flag3, "Blue", 0, 1, Scaling::raw},
    {Control::flag4, "Alpha", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kVignetteControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::fraction},
    {Control::slider2, "Green", 0, 1000, Scaling::fraction},
    {Control::slider3, "Blue", 0, 1000, Scaling::fraction},
    {Control::slider4, "Blur", 0, 1000, Scaling::fraction},
    {Control::slider5, "Size", 0, 1000, Scaling::fraction},
    {Control::slider6, "Strength", 0, 1000, Scaling::fraction},
    {Control::flag1, "Color border", 0, 1, Scaling::raw},
    {Control::flag2, "Transparent border", 0, 1, Scaling::raw},
    {Control::flag3, "Invert", 0, 1, Scaling::raw},
    {Control::flag4, "Rectangle", 0, 1, Scaling::raw},
    {Control::flag5, "Fixed Size Edges", 0, 1, Scaling::raw},
    {Control::flag6, "Current Color", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kBorderizeControls[] = {
    {Control::slider1, "Source", 0, 1000, Scaling::fraction},
    {Control::slider2, "Size", 0, 1000, Scaling::fraction},
};
inline constexpr ControlInfo kReflectionControls[] = {
    {Control::slider1, "Base Position", 0, 1000, Scaling::fraction},
    {Control::slider2, "Reflectivity", 0, 1000, Scaling::fraction},
    {Control::slider3, "Falloff", 0, 1000, Scaling::fraction},
    {Control::slider4, "POV", 0, 1000, Scaling::fraction},
    {Control::flag1, "Auto find base position", 0, 1, Scaling::raw},
    {Control::flag2, "Fixed based position", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kMirrorControls[] = {
    {Control::slider1, "Top to Bottom", 0, 1000, Scaling::fraction},
    {Control::slider2, "Bottom to Top", 0, 1000, Scaling::fraction},
    {Control::slider3, "Left to Right", 0, 1000, Scaling::fraction},
    {Control::slider4, "Right to Left", 0, 1000, Scaling::fraction},
};

}  // namespace mrl
