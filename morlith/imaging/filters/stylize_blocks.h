// Stylize and edge blocks: shadows, glows, feathering, local enhancement,
// frosting and deinterlacing; edge detection and outlines; the neighbourhood
// statistics.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// All twenty blocks share one signature that takes only the FilterRun, so anything a block reads
// (its settings, path or colour) reaches it through the run and not through extra parameters.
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

// Meanings the blocks' controls share.
inline constexpr const char* kGlowChannelMeaning =
    "this channel of the glow colour, value x 2.559 (0..255), unless \"Use brush colour\" is on";
// Both outliners point at this one string, Outliner1 from slider1 and Outliner2 from slider3, so a
// change to its wording changes both. The top value is the odd case: 1000 means no smear at all,
// while 999 gives the most.
inline constexpr const char* kOutlineStrengthMeaning =
    "how far the inverted grey is smeared before it is laid over as a texture: more as the value rises, "
    "most at 999; 1000 not at all";

// Each slider runs 0..1000 with Scaling::pct, and the offsets centre on 50. Horizontal Offset 75
// moves the shadow (75 - 50) / 50, half the page width, to the right; Softness 25 gives a Gaussian
// of 25 x 0.4 + 0.6 = 10.6 pixels.
inline constexpr ControlInfo kDropShadowControls[] = {
    {Control::slider1, "Horizontal Offset", 0, 1000, Scaling::pct,
     "moves the shadow right (above 50) or left by (value - 50) / 50 of the page width; 50 straight "
     "under"},
    {Control::slider2, "Vertical Offset", 0, 1000, Scaling::pct,
     "moves the shadow down (above 50) or up by (value - 50) / 50 of the page height; 50 straight "
     "under"},
    {Control::slider3, "Softness", 0, 1000, Scaling::pct,
     "the black shadow's blur, a Gaussian of value x 0.4 + 0.6 pixels (0.6..40.6)"},
    {Control::slider4, "Opacity", 0, 1000, Scaling::pct, "the shadow's opacity in percent; 0 none"},
};
// The one slider sets the reach: Amount 35 lets each pixel be taken from trunc(35 / 2) = 17 pixels
// each way, and any value under 2 truncates to a reach of 0, so nothing changes.
inline constexpr ControlInfo kFrostedGlassControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "how far each pixel may be taken from, trunc(value / 2) pixels each way (0..50), the same every "
     "run; below 2 nothing"}};
// Amount is raw, not percent-scaled. Burn is read from its low byte only, so a stored 256 counts
// as off.
inline constexpr ControlInfo kGlowControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::raw,
     "how far the light parts of the inverted picture spread before it is taken off the picture: more as "
     "the value rises, most at 999; 1000 not at all"},
    {Control::flag1, "Burn", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the spread inverse is burnt into the picture; off: subtracted"},
};
// The three colour sliders share kGlowChannelMeaning, so Red at 50 gives 50 x 2.559, about 128;
// with the brush-colour flag on, all three are passed over. Size 25 reaches 25 whole pixels.
inline constexpr ControlInfo kGlowEdgeControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::pct, kGlowChannelMeaning},
    {Control::slider2, "Green", 0, 1000, Scaling::pct, kGlowChannelMeaning},
    {Control::slider3, "Blue", 0, 1000, Scaling::pct, kGlowChannelMeaning},
    {Control::slider4, "Size", 0, 1000, Scaling::pct,
     "how far the glow reaches from the shape's edge (inside it for \"Glow Inner\"), in whole pixels "
     "(0..100); 0 none"},
    {Control::slider5, "Opacity", 0, 1000, Scaling::pct, "the glow's opacity in percent; 0 none"},
    {Control::flag1, "Use brush colour", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the glow takes the brush colour instead of Red, Green and Blue"},
};
// Feather size 20 erodes the alpha over a 20-pixel window and then blurs it by a Gaussian of 20 /
// 5 = 4 pixels, leaving the colour channels as they are.
inline constexpr ControlInfo kFeatherControls[] = {
    {Control::slider1, "Feather size", 0, 1000, Scaling::pct,
     "how far in the edge fades: the alpha eroded over a window of trunc(value) pixels and blurred by a Gaussian of "
     "value / 5 pixels; the colour stays; 0 nothing"}};
// Three sliders decide which pixels are raised, and a pixel must pass all three tests; the fourth
// scales those pixels. Gain 40 doubles them (40 / 20 = 2), and Lowest contrast 50 demands at least
// 0.05 of the picture's deviation.
inline constexpr ControlInfo kHDRIControls[] = {
    {Control::slider1, "Mean limit", 0, 1000, Scaling::pct,
     "only pixels whose 3 x 3 mean is at most this percent of the picture's mean are raised"},
    {Control::slider2, "Lowest contrast", 0, 1000, Scaling::pct,
     "only pixels whose 3 x 3 deviation is at least value / 1000 of the picture's (0..0.1) are raised"},
    {Control::slider3, "Highest contrast", 0, 1000, Scaling::pct,
     "only pixels whose 3 x 3 deviation is at most this percent of the picture's are raised"},
    {Control::slider4, "Gain", 0, 1000, Scaling::pct,
     "multiplies the values of the chosen pixels by value / 20 (0..5); 20 keeps them"},
};
// Smoothing 50 gives a blur of 50 x 0.018 + 0.6 = 1.5 pixels. Edge threshold 100 gives 0.5 of the
// largest gradient, and Continuation 50 gives 0.09, a lower bar that lets an edge that has begun
// carry on.
inline constexpr ControlInfo kEdge2Controls[] = {
    {Control::slider1, "Smoothing", 0, 1000, Scaling::pct,
     "the blur before the edges are found, a Gaussian of value x 0.018 + 0.6 pixels (0.6..2.4)"},
    {Control::slider2, "Edge threshold", 0, 1000, Scaling::pct,
     "the gradient that starts an edge, value x 0.003 + 0.2 of the largest (0.2..0.5)"},
    {Control::slider3, "Continuation threshold", 0, 1000, Scaling::pct,
     "the gradient an edge runs on through, value x 0.0018 of the largest (0..0.18)"},
};
// Unlike Edge2, both sliders are raw, so the whole 0..1000 range steps the spread, and 1000 turns
// the spread off instead of maximising it.
inline constexpr ControlInfo kEdge3Controls[] = {
    {Control::slider1, "Softness", 0, 1000, Scaling::raw,
     "how far the light parts of the inverted grey spread before the dodge: more as the value rises, "
     "most at 999; 1000 not at all"},
    {Control::slider2, "Strength", 0, 1000, Scaling::raw,
     "how far the dark parts of the inverted grey spread before the dodge: more as the value rises, most "
     "at 999; 1000 not at all"},
};
// Shared with "Maximum" and "Minimum", whose squares are larger.
inline constexpr ControlInfo kStatisticControls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the window's side, trunc(value / 5) pixels (0..20), alpha too; below 10 nothing; for \"Maximum\" "
     "and \"Minimum\" 2 x trunc(value / 4 + 1) - 1 pixels (1..51)"}};
// Its single flag picks the kept rows: with it off the odd rows stay, and each even row is rebuilt
// as the mean of the rows above and below it.
inline constexpr ControlInfo kDeinterlaceControls[] = {
    {Control::flag1, "Retain even lines", 0, 1, Scaling::raw,
     "on (any bit of the low byte): keeps rows 0, 2, 4, ... and makes each other row the mean of its "
     "neighbours; off: keeps the odd rows"}};
// Radius is raw: 250 gives trunc(250 / 10) + 1 = 26 pixels, and even 0 still gives a radius of 1
// pixel, so the box never vanishes.
inline constexpr ControlInfo kHighPassControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::raw,
     "the box blur's radius, trunc(value / 10) + 1 pixels (1..101): areas larger than it go mid-grey, "
     "detail stays"}};
inline constexpr ControlInfo kOutliner1Controls[] = {
    {Control::slider1, "Outline strength", 0, 1000, Scaling::raw, kOutlineStrengthMeaning}};
// Here the outline strength moves to slider3, behind contrast and saturation, while the
// super-contrast switch sits at flag1.
inline constexpr ControlInfo kOutliner2Controls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::raw, kContrastCurveMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::slider3, "Outline strength", 0, 1000, Scaling::raw, kOutlineStrengthMeaning},
    {Control::flag1, "Super contrast", 0, 1, Scaling::raw, kSuperContrastMeaning},
};

}  // namespace mrl
