// Artistic blocks: charcoal, pencil, crayon, pointillism, oil paint, stipple
// and watercolour with ink, chains of in-house kernels, imaging-layer effects,
// an effect-script relief and blend-mode endings.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockCharcoal(FilterRun& run);
void BlockCharcoal2(FilterRun& run);
void BlockColorPencil(FilterRun& run);
void BlockColorPencil2(FilterRun& run);
void BlockCrayon(FilterRun& run);
void BlockPointillism(FilterRun& run);
void BlockOilPaint(FilterRun& run);
void BlockStipple(FilterRun& run);
void BlockWatercolorAndInk(FilterRun& run);

inline constexpr ControlInfo kCharcoalControls[] = {
    {Control::slider1, "Lightness", 0, 1000, Scaling::raw},
    {Control::slider2, "Darkness", 0, 1000, Scaling::raw},
};
inline constexpr ControlInfo kCharcoal2Controls[] = {
    {Control::slider1, "Radius"},
    {Control::slider2, "Sigma"},
};
inline constexpr ControlInfo kColorPencilControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw},
    {Control::slider2, "Saturation"},
    {Control::style1, "Mode", 0, 2, Scaling::raw},
};
inline constexpr ControlInfo kColorPencil2Controls[] = {{Control::slider1, "Contrast"}};
inline constexpr ControlInfo kCrayonControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw},
    {Control::slider2, "Saturation"},
    {Control::slider3, "Size", 0, 1000, Scaling::raw},
    {Control::style1, "Mode", 0, 2, Scaling::raw},
};
inline constexpr ControlInfo kPointillismControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw},
    {Control::slider2, "Saturation"},
    {Control::slider3, "Size", 0, 1000, Scaling::raw},
    {Control::slider4, "Density"},
    {Control::style1, "Mode", 0, 2, Scaling::raw},
};
inline constexpr ControlInfo kOilPaintControls[] = {
    {Control::slider1, "Brush Width"},
    {Control::slider2, "Density"},
    {Control::flag1, "Blend edges", 0, 1, Scaling::raw},
    {Control::flag2, "Enhance contrast", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kStippleControls[] = {
    {Control::slider1, "Size"},
    {Control::style1, "Blur type", 0, 4, Scaling::raw},
    {Control::style2, "Mode", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kWatercolorAndInkControls[] = {
    {Control::slider1, "Contrast1", 0, 1000, Scaling::raw},
    {Control::slider2, "Saturation"},
    {Control::slider3, "Outline Strength", 0, 1000, Scaling::raw},
    {Control::flag1, "Super Contrast", 0, 1, Scaling::raw},
    {Control::flag2, "Fewer Lines", 0, 1, Scaling::raw},
};

}  // namespace mrl
