// Relief and texture blocks of the stylize family: the bevel, the four
// embosses, crackle, fingerprint ridges, gauze and scribble over the imaging
// layer, and the effect-script edges, bump, maximum and minimum.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Every block has the same signature and takes the run by reference. The kXxxControls tables below
// give the dialog rows for the blocks that have them; each row names its control, label, raw
// range, scaling and meaning.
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

// Meanings that several of these rows share. Sliders are percentages; "x 3.6"
// is the factor the block gives the percentage.
inline constexpr const char* kBevelLightMeaning =
    "the light of this edge's band, 0..255 (percent x 2.559): above 128 toward white, below toward black; 128 "
    "(slider 501..504) leaves it, 500 gives 127";
// Worked example: slider 250 is 25 %, and 25 x 3.6 is 90 degrees, a light straight up the page.
// Slider 1000 gives 360, the same direction as 0.
inline constexpr const char* kLightDirectionMeaning =
    "the light's direction, 0..360 degrees (percent x 3.6) counter-clockwise from the right";
inline constexpr const char* kReliefContrastMeaning =
    "the relief's depth, 1..256 (percent x 2.559 + 1): higher is steeper";

// The four brightness rows share one meaning, each for its own side's band. With Size Relative to
// Page on, slider 500 on an 800 x 600 page is 50 % of 300, a 150-pixel bevel.
inline constexpr ControlInfo kBevelControls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the bevel's width, 0..100 pixels, or with Size Relative to Page that percentage of half the smaller "
     "side; 0 none"},
    {Control::slider2, "Left Brightness", 0, 1000, Scaling::pct, kBevelLightMeaning},
    {Control::slider3, "Top Brightness", 0, 1000, Scaling::pct, kBevelLightMeaning},
    {Control::slider4, "Right Brightness", 0, 1000, Scaling::pct, kBevelLightMeaning},
    {Control::slider5, "Bottom Brightness", 0, 1000, Scaling::pct, kBevelLightMeaning},
    {Control::slider6, "Smoothness", 0, 1000, Scaling::pct,
     "the inner 0..100 % of each band fades out with a cosine (passed as 0..500); 0 flat bands with hard "
     "inner edges"},
    {Control::flag1, "Size Relative to Page", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the size is a percentage of half the smaller side; off: pixels"},
};
// Style1 is a raw index in 0..2, and each step doubles the cell: 8, 16 and 32 pixels. The flag
// reads only its low byte, so 256 counts as off.
inline constexpr ControlInfo kCrackleControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "how dark the cracks are at their middle, 0..100 %: 0 nothing, 100 black; the relief is as strong"},
    {Control::style1, "Size", 0, 2, Scaling::raw,
     "0 \"Fine\" (cells of 8 pixels), 1 \"Medium\" (16), 2 \"Coarse\" (32); other values the nearest"},
    {Control::flag1, "Relief", 0, 1, Scaling::raw,
     "on (any non-zero low byte): each cell is also raised like a tile, lit from the top left"},
};
// Elevation: slider 750 is 75 % x 1.8 = 135 degrees, so the light comes from the side opposite the
// angle. Depth: slider 1000 gives 50 pixels.
inline constexpr ControlInfo kEmbossControls[] = {
    {Control::slider1, "Angle", 0, 1000, Scaling::pct, kLightDirectionMeaning},
    {Control::slider2, "Elevation", 0, 1000, Scaling::pct,
     "the light's height, 0..180 degrees (percent x 1.8): 90 (slider 500) straight above, beyond it the light "
     "passes over to the other side"},
    {Control::slider3, "Depth", 0, 1000, Scaling::pct,
     "the relief's height, 0..50 pixels (percent x 0.5); 0 keeps the colours"},
};
// Density: slider 500 is 50 %, giving 2 + 15 = 17 ridges, while slider 0 keeps 2. Smoothness:
// slider 1000 gives two box passes of radius 10.
inline constexpr ControlInfo kFingerprintControls[] = {
    {Control::slider1, "Density", 0, 1000, Scaling::pct,
     "ridges across the brightness range, 2 + 0.3 x percent (2..32): more ridges, closer together"},
    {Control::slider2, "Smoothness", 0, 1000, Scaling::pct,
     "the radius of the two box passes that smooth the grey first, 0..10 pixels (percent x 0.1)"},
    {Control::flag1, "Hard Ridges", 0, 1, Scaling::raw,
     "on (any non-zero low byte): black and white ridges; off: soft ones"},
};
// Blur: slider 400 is 40 %, a sigma of 10 pixels. Any slider under 10 reads as 1 %, so the sigma
// never drops below 0.25.
inline constexpr ControlInfo kGausyControls[] = {
    {Control::slider1, "Blur", 0, 1000, Scaling::pct,
     "the blurred copy's standard deviation, 0.25 x percent pixels (0.25..25; below 1 % as 1 %)"},
    {Control::slider2, "Sharpness", 0, 1000, Scaling::pct,
     "how far the result moves back toward the sharp picture, 0..100 % (100 the picture itself)"},
    {Control::slider3, "Clarity", 0, 1000, Scaling::pct,
     "the contrast about mid grey is raised by 0..100 %; 0 none"},
    {Control::style1, "Mode", 0, 2, Scaling::raw,
     "how the blurred copy is laid over: 0 \"Glow\" (screen), 1 \"Shade\" (multiply), 2 \"Soft Focus\" "
     "(normal); other values as 0"},
};
// At 100 % Line Darkness the strokes are black whatever the picture's colour. Filter First
// averages 5 x 5 squares before the strokes are placed, so fine texture leaves none.
inline constexpr ControlInfo kScribbleControls[] = {
    {Control::slider1, "Line Darkness", 0, 1000, Scaling::pct,
     "the strokes are the picture's colour darkened by 0..100 % (100 black), on white paper"},
    {Control::style1, "Mode", 0, 3, Scaling::raw,
     "the strokes' direction: 0 \"Contours\", 1 \"Horizontal\", 2 \"Vertical\", 3 \"Cross-hatch\" "
     "(diagonals); 4 ink lines along the edges on mid grey; other values as 0"},
    {Control::flag1, "Filter First", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the picture is smoothed over 5 x 5 squares first, so only broad shapes "
     "make strokes"},
};
// Threshold: slider 1000 is 100 x 2.559 = 255.9, read as 255. Gain: slider 500 gives 1 + 50 / 25 =
// 3 times the gradient.
inline constexpr ControlInfo kEdgeControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::pct,
     "gradients up to this, 0..255 (percent x 2.559), count as no edge"},
    {Control::slider2, "Amount", 0, 1000, Scaling::pct,
     "how far each colour moves to its edge value, 0..100 %: 0 nothing, 100 only the edges show"},
    {Control::slider3, "Gain", 0, 1000, Scaling::pct,
     "the edges are 1 + percent / 25 times the gradient (1..5)"},
};
// Brightness: slider 496 gives 49.6 x 2.559 + 1 = 127.9, read as 127, while 497 gives 128.2, read
// as 128. Contrast: slider 1000 gives 51. Depth: slider 700 gives 35 - 25 = 10.
inline constexpr ControlInfo kBumpControls[] = {
    {Control::slider1, "Brightness", 0, 1000, Scaling::pct,
     "the light on flat areas, 1..255 (percent x 2.559 + 1): 128 (slider 497..500) keeps their colours"},
    {Control::slider2, "Contrast", 0, 1000, Scaling::pct,
     "the relief's strength, 1..51 (percent x 0.5 + 1): 26 (slider 500) plain shading"},
    {Control::slider3, "Depth", 0, 1000, Scaling::pct,
     "the relief's height, -25..25 (percent x 0.5 - 25): 0 (slider 500) lights every pixel alike, below 0 the "
     "relief is inside out"},
};
// Elevation: slider 250 is 45 degrees, and slider 0 gives 0 degrees, read as 1. Distance: slider
// 300 measures slopes over 30 pixels.
inline constexpr ControlInfo kEmboss2Controls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::pct, kReliefContrastMeaning},
    {Control::slider2, "Angle", 0, 1000, Scaling::pct, kLightDirectionMeaning},
    {Control::slider3, "Elevation", 0, 1000, Scaling::pct,
     "the light's height, 0..180 degrees (percent x 1.8) taken as 1..90: from slider 500 on it stays straight "
     "above"},
    {Control::slider4, "Distance", 0, 1000, Scaling::pct,
     "the distance over which slopes are measured, 0..100 pixels (0 as 1); longer smooths fine detail"},
};
// The light stands at 45 degrees.
inline constexpr ControlInfo kEmboss3Controls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::pct, kReliefContrastMeaning},
    {Control::slider2, "Angle", 0, 1000, Scaling::pct, kLightDirectionMeaning},
};
// Azimuth: slider 250 is 90 degrees. Elevation moves one degree per percent, so slider 900 puts
// the light straight above.
inline constexpr ControlInfo kEmboss4Controls[] = {
    {Control::slider1, "Azimuth", 0, 1000, Scaling::pct,
     "the light's direction, 0..360 degrees (percent x 3.6)"},
    {Control::slider2, "Elevation", 0, 1000, Scaling::pct,
     "the light's height above the picture, 0..100 degrees (90 straight above); the result is grey"},
};

}  // namespace mrl
