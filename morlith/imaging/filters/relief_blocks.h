// Relief and texture blocks of the stylize family: the bevel, the four
// embosses, crackle, fingerprint ridges, gauze and scribble over the imaging
// layer, and the effect-script edges, bump, maximum and minimum.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockBevel(FilterRun& run);
void BlockCrackle(FilterRun& run);
void BlockEmboss(FilterRun& run);
void BlockFingerprint(FilterRun& run);
void BlockGausy(FilterRun& run);
void BlockScribble(FilterRun& run);
void BlockEdge(FilterRun& run);
void BlockBump(FilterRun& run);
void BlockEmboss2(FilterRun& run);
void BlockEmboss3(FilterRun& run);
void BlockEmboss4(FilterRun& run);
void BlockMaximum(FilterRun& run);
void BlockMinimum(FilterRun& run);

inline constexpr ControlInfo kBevelControls[] = {
    {Control::slider1, "Size"},
    {Control::slider2, "Left Brightness"},
    {Control::slider3, "Top Brightness"},
    {Control::slider4, "Right Brightness"},
    {Control::slider5, "Bottom Brightness"},
    {Control::slider6, "Smoothness"},
    {Control::flag1, "Size Relative to Page", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kCrackleControls[] = {
    {Control::slider1, "Strength"},
    // "Fine", "Medium", "Coarse"
    {Control::style1, "Size", 0, 2, Scaling::raw},
    {Control::flag1, "Relief", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kEmbossControls[] = {
    {Control::slider1, "Angle"},
    {Control::slider2, "Elevation"},
    {Control::slider3, "Depth"},
};
inline constexpr ControlInfo kFingerprintControls[] = {
    {Control::slider1, "Density"},
    {Control::slider2, "Smoothness"},
    {Control::flag1, "Hard Ridges", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kGausyControls[] = {
    {Control::slider1, "Blur"},
    {Control::slider2, "Sharpness"},
    {Control::slider3, "Clarity"},
    // "Glow", "Shade", "Soft Focus"
    {Control::style1, "Mode", 0, 2, Scaling::raw},
};
inline constexpr ControlInfo kScribbleControls[] = {
    {Control::slider1, "Line Darkness"},
    // "Contours", "Horizontal", "Vertical", "Cross-hatch"
    {Control::style1, "Mode", 0, 3, Scaling::raw},
    {Control::flag1, "Filter First", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kEdgeControls[] = {
    {Control::slider1, "Threshold"},
    {Control::slider2, "Amount"},
    {Control::slider3, "Gain"},
};
inline constexpr ControlInfo kBumpControls[] = {
    {Control::slider1, "Brightness"},
    {Control::slider2, "Contrast"},
    {Control::slider3, "Depth"},
};
inline constexpr ControlInfo kEmboss2Controls[] = {
    {Control::slider1, "Contrast"},
    {Control::slider2, "Angle"},
    {Control::slider3, "Elevation"},
    {Control::slider4, "Distance"},
};
inline constexpr ControlInfo kEmboss3Controls[] = {
    {Control::slider1, "Contrast"},
    {Control::slider2, "Angle"},
};
inline constexpr ControlInfo kEmboss4Controls[] = {
    {Control::slider1, "Azimuth"},
    {Control::slider2, "Elevation"},
};

}  // namespace mrl
