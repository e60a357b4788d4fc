// Glow and sharpening blocks: the two radiant glows, the sharpeners and the
// detail enhancement.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockRadiant(FilterRun& run);
void BlockRadiant2(FilterRun& run);
void BlockSharpen(FilterRun& run);
void BlockSharpenMore(FilterRun& run);
void BlockUnsharpMask(FilterRun& run);
void BlockAdaptiveUnsharpMask(FilterRun& run);
void BlockAdaptiveSharpen(FilterRun& run);
void BlockEnhanceDetail(FilterRun& run);

// Softness: slider 250 is 25 x 0.4 + 0.6 = 10.6 pixels. Strength: slider 500 gives trunc(50 x 2.5)
// = 125 of 255.
inline constexpr ControlInfo kRadiantControls[] = {
    {Control::slider1, "Softness", 0, 1000, Scaling::pct,
     "the glow's blur, a Gaussian of value x 0.4 + 0.6 pixels (0.6..40.6)"},
    {Control::slider2, "Strength", 0, 1000, Scaling::pct,
     "the opacity the glow is laid over with in \"Overlay\", trunc(value x 2.5) of 255 (at most 250); 0 "
     "none"},
};
// The percentage becomes trunc(percent x 2.559), so slider 1000 lays the mask over at 255.
inline constexpr ControlInfo kRadiant2Controls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "the opacity the inverted contrast mask is laid over with in \"Texturize\", in percent; 0 none"}};
// Slider 600 gives trunc(60) / 20 = 3 times the detail; the level passed to the library is the
// whole percentage.
inline constexpr ControlInfo kSharpenControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "adds trunc(value) / 20 times the detail over the 3 x 3 blur (up to five times); 0 none"}};
inline constexpr ControlInfo kSharpenMoreControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct,
     "the radius of the square the detail is measured against, trunc(value / 10) pixels (0..10); 0 "
     "nothing"},
    {Control::slider2, "Amount", 0, 1000, Scaling::pct,
     "adds value / 50 times the detail (up to twice); 0 nothing"},
};
// Passes: slider 350 is 35 %, so trunc(3.5) = 3 runs. Anything under 20 truncates to 0 or 1 and is
// clamped to one pass. Radius: slider 500 gives 2.2 pixels.
inline constexpr ControlInfo kUnsharpMaskControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::pct,
     "only detail of more than trunc(value x 2.559) levels (0..255) is sharpened; 0 all"},
    {Control::slider2, "Amount", 0, 1000, Scaling::pct, "adds this percent of the detail; 0 nothing"},
    {Control::slider3, "Radius", 0, 1000, Scaling::pct,
     "the blur the detail is measured against, a Gaussian of value x 0.04 + 0.2 pixels (0.2..4.2)"},
    {Control::slider4, "Passes", 0, 1000, Scaling::pct,
     "how many times the mask runs, each on the last result: trunc(value / 10), 1..10 (below 20 once)"},
};
// Sensitivity: slider 0 keeps a threshold of 255. Slider 1000 gives 255 - 255.9 = -0.9, truncated
// to 0.
inline constexpr ControlInfo kAdaptiveUnsharpMaskControls[] = {
    {Control::slider1, "Sensitivity", 0, 1000, Scaling::pct,
     "how faint a detail may be and still be sharpened: against a threshold of 255 - value x 2.559 "
     "levels, 100 as the plain unsharp mask"},
    {Control::slider2, "Amount", 0, 1000, Scaling::pct,
     "adds up to this percent of the detail over the 5 x 5 mean; 0 nothing"},
};
// Both sliders are clamped to 0..100 % before use. Radius slider 100 (10 pixels) with Sigma slider
// 300 (30 %) gives a sigma of 10 + (30 - 50) / 10 = 8.
inline constexpr ControlInfo kAdaptiveSharpenControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct,
     "the kernel's radius in pixels (0 picks one from the sigma); the sharpening is widest on edges"},
    {Control::slider2, "Sigma", 0, 1000, Scaling::pct,
     "the Gaussian's sigma: the radius moved by (value - 50) / 10 pixels; 50 equals the radius; a sigma "
     "of exactly 0 changes nothing"},
};
// Strength: slider 500 gives 50 x 2 + 20 = 120 %. Smoothing: slider 0 still allows a difference of
// 10 levels.
inline constexpr ControlInfo kEnhanceDetailControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "raises the detail over an edge-preserving smoothing by trunc(value x 2 + 20) percent (20..220)"},
    {Control::slider2, "Smoothing", 0, 1000, Scaling::pct,
     "how different in value a neighbour may be and still be smoothed over, value + 10 levels"},
};

}  // namespace mrl
