// Artistic blocks: charcoal, pencil, crayon, pointillism, oil paint, stipple
// and watercolour with ink, chains of in-house kernels, imaging-layer effects,
// an effect-script relief and blend-mode endings.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockCharcoal(FilterRun& run);
// The radius and sigma are pct x 0.04, clamped to 0..4. Example: slider 500 gives pct 50 and so
// 2.0.
void BlockCharcoal2(FilterRun& run);
void BlockColorPencil(FilterRun& run);
// The relief depth is trunc(pct1 x 2.55 + 1). Slider 0 gives 1 and slider 1000 gives 256.
void BlockColorPencil2(FilterRun& run);
// Runs the pencil steps, then "Value Blur" with slider3 raw in both of its parameters.
void BlockCrayon(FilterRun& run);
// After the crayon, noise of variance trunc(pct4 x 200) is added. Slider 1000 gives 20000, a
// deviation of about 141. flag1's low byte goes to the noise call.
void BlockPointillism(FilterRun& run);
// The radius is trunc(pct1 x 0.1 + 2), so slider 0 gives 2 and slider 1000 gives 12. The levels
// are trunc(pct2 x 2.55), so slider 500 gives 127. The options word is 1 for flag1 plus 2 for
// flag2, each set only when its low byte is exactly 1.
void BlockOilPaint(FilterRun& run);
// The size passed to ISE3Stipple is trunc(pct1). style1 and style2 are passed unchanged.
void BlockStipple(FilterRun& run);
void BlockWatercolorAndInk(FilterRun& run);

// Meanings the blocks' controls share.
inline constexpr const char* kPencilModeMeaning =
    "the direction of the relief: 0 \"Horizontal\" (against the pixel on the left), 1 \"Vertical\" (the "
    "one above), 2 \"Mixed\" (the one above-left); other values no relief";

// Raw scaling, because the block hands slider_raw(1) and slider_raw(2) straight to "Value Blur".
inline constexpr ControlInfo kCharcoalControls[] = {
    {Control::slider1, "Lightness", 0, 1000, Scaling::raw,
     "how far the light parts of the inverted grey spread over darker neighbours before the dodge: most "
     "at 1, less as the value rises; 0 not at all"},
    {Control::slider2, "Darkness", 0, 1000, Scaling::raw,
     "how far the dark parts of the inverted grey spread over lighter neighbours: most at 1, less as "
     "the value rises; 0 not at all"},
};
inline constexpr ControlInfo kCharcoal2Controls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct,
     "the radius of the edge detector, value x 0.04 pixels (0..4)"},
    {Control::slider2, "Sigma", 0, 1000, Scaling::pct,
     "the blur of the edges, a Gaussian of value x 0.04 pixels (0..4)"},
};
// style1 reaches only the first relief kernel of the pencil steps. Slider1 goes raw to "Hyper
// Contrast" and slider2 as a percentage to saturation_factor.
inline constexpr ControlInfo kColorPencilControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw, kContrastCurveMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::style1, "Mode", 0, 2, Scaling::raw, kPencilModeMeaning},
};
inline constexpr ControlInfo kColorPencil2Controls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::pct,
     "the depth of the relief lit from straight above, value x 2.55 + 1 (1..256: steep at 100)"}};
// The first two sliders and the mode match the colour pencil's, since the crayon runs the same
// pencil steps first.
inline constexpr ControlInfo kCrayonControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw, kContrastCurveMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::slider3, "Size", 0, 1000, Scaling::raw,
     "how far the colours are smeared: most at 1, less as the value rises; 0 not at all"},
    {Control::style1, "Mode", 0, 2, Scaling::raw, kPencilModeMeaning},
};
// Pointillism repeats the crayon's rows, then adds slider4, which is read only for the noise after
// the crayon steps.
inline constexpr ControlInfo kPointillismControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw, kContrastCurveMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::slider3, "Size", 0, 1000, Scaling::raw,
     "how far the colours are smeared: most at 1, less as the value rises; 0 not at all"},
    {Control::slider4, "Density", 0, 1000, Scaling::pct,
     "the variance of the Gaussian noise of the dots, trunc(value x 200) (a deviation of up to about 141 "
     "levels); 0 none"},
    {Control::style1, "Mode", 0, 2, Scaling::raw, kPencilModeMeaning},
};
inline constexpr ControlInfo kOilPaintControls[] = {
    {Control::slider1, "Brush Width", 0, 1000, Scaling::pct,
     "the radius of the square each pixel paints from, trunc(value / 10 + 2) pixels (2..12)"},
    {Control::slider2, "Density", 0, 1000, Scaling::pct,
     "the number of brightness bins the square is sorted into, trunc(value x 2.55), at least 1: the "
     "pixel takes the mean colour of the fullest bin; fewer bins blend more"},
    {Control::flag1, "Blend edges", 0, 1, Scaling::raw,
     "on: the mean of the fullest bin and its two neighbours, which softens the strokes' borders"},
    {Control::flag2, "Enhance contrast", 0, 1, Scaling::raw,
     "on: each channel then moves a quarter further from the square's mean"},
};
inline constexpr ControlInfo kStippleControls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the filter's square, 2 x trunc(value / 10) + 1 pixels a side; below 10 no filter, only the dots"},
    {Control::style1, "Blur type", 0, 4, Scaling::raw,
     "the filter: 0 \"Arithmetric mean\", 1 \"Minimum\", 2 \"Maximum\", 3 \"Geometric mean\", 4 \"Yp "
     "Mean\" (the quadratic mean); other values change nothing"},
    {Control::style2, "Mode", 0, 1, Scaling::raw,
     "0 \"Noise first\": dots then filter; 1 \"Filter first\"; other values dots first. Dark areas keep "
     "dense dots, light ones scatter to white"},
};
// "Value Blur" receives trunc(1000 - slider3), so slider 1000 gives 0. flag1 is passed whole to
// the photo-pop chain, and flag2's low byte goes to the scribble.
inline constexpr ControlInfo kWatercolorAndInkControls[] = {
    {Control::slider1, "Contrast1", 0, 1000, Scaling::raw, kContrastCurveMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::slider3, "Outline Strength", 0, 1000, Scaling::raw,
     "how far the ink lines are smeared before they are laid over the wash: more as the value rises, "
     "most at 999; 1000 not at all"},
    {Control::flag1, "Super Contrast", 0, 1, Scaling::raw, kSuperContrastMeaning},
    {Control::flag2, "Fewer Lines", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the picture is smoothed over 5 x 5 squares before the ink lines are "
     "drawn, so fewer edges get lines"},
};

}  // namespace mrl
