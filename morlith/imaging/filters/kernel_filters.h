// What the dialog's controls mean to the filters that run one in-house kernel
// (their rows bind the kernel with kernel_block<...>). The kernels read the
// sliders as slider x 0.001, the "fraction" of the meanings (0..1);
// brightness is (R + G + B) / 3. Defaults are the dialog's.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Meanings that several of these rows share.
inline constexpr const char* kNoiseAmountMeaning =
    "how far a pixel moves toward a neighbour like it: the neighbour's share is fraction / 2 (1 half and "
    "half, 0 leaves the pixel all but unchanged)";
// Shared by the Threshold rows of kSmartBlurControls and kNoiseReductionControls; a slider of 70
// reads as 0.07, so only neighbours within 0.07 x 255 = 17.85 of brightness are smoothed.
inline constexpr const char* kNoiseThresholdMeaning =
    "neighbours whose brightness differs by less than fraction x 255 are smoothed, larger steps are edges "
    "and stay; 0 changes nothing";
// Used by the three Amount rows of kNoiseReductionRGBControls, one per colour channel; the default
// 0.25 gives the neighbour a share of 0.125 in that channel.
inline constexpr const char* kChannelNoiseAmountMeaning =
    "in this channel the neighbour's share is fraction / 2 (1 half and half, 0 keeps the pixel); alpha stays "
    "(default 0.25)";
// The per-channel twin of kNoiseThresholdMeaning for kNoiseReductionRGBControls' Threshold rows;
// its default 0.07 smooths within 17.85 of that channel's 0..255 value.
inline constexpr const char* kChannelNoiseThresholdMeaning =
    "neighbours closer than fraction x 255 in this channel are smoothed in it; 0 none (default 0.07)";
// Read by all three rows of kAdjustLabControls; slider 750 gives 0.75 and a shift of (0.75 - 0.5)
// x 200 = +50, slider 0 the full -100.
inline constexpr const char* kLabShiftMeaning =
    "shifts this Lab component by (fraction - 0.5) x 200, -100..+100; 0.5 none, though every pixel still "
    "goes through the Lab round trip";
// One copy per channel feeds the fringe colour of kAlphaEdgeColorControls; Red 1, Green 0.5, Blue
// 0 gives a full red with about half green.
inline constexpr const char* kEdgeColourMeaning = "one channel of the colour the fringe takes, 0..1 of full";
// Used by the three flags of kChannelControls; by this text, with only Green on a pixel of green
// 200 shows as pure green at 200 opacity.
inline constexpr const char* kChannelShowMeaning =
    "on: this channel shown as pure colour with its value as opacity (0: transparent); two or more on give "
    "transparent black, none keeps the picture";
inline constexpr const char* kFaderEdgeMeaning =
    "the factor at this edge, 0..2 (fraction x 2; 0.5 keeps, 0 fades out); it runs straight to the opposite "
    "edge's and multiplies the other pair's (default 0.5)";
// Used by the four rows of kAdjustRGBAControls: fraction 0.25 scales by 2 x 0.25 = 0.5, so 200
// becomes 100; fraction 1 makes the channel full whatever it was.
inline constexpr const char* kAdjustChannelMeaning =
    "0.5 keeps the channel; below, it is scaled toward 0 (x 2 x fraction), above pulled toward full (1: full)";
// Shared by the four channel flags of kClampControls; alpha is off by default, so the clamps leave
// transparency alone unless flag4 is set.
inline constexpr const char* kClampChannelMeaning =
    "on: the clamps act on this channel (by default red, green and blue are on, alpha off)";
// Used by kVignetteControls' first three sliders; they count only while flag1 (Color border) is on
// and flag6 (Current Color) is off.
inline constexpr const char* kBorderColourMeaning =
    "one channel of the border colour, 0..1 of full (default 0, black); read with Color border and "
    "without Current Color";

// The radius is 1 + 100 x fraction: slider 300 gives 0.3 and a radius of 31 pixels, and slider 0
// still blurs with radius 1.
inline constexpr ControlInfo kBoxBlurControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::fraction,
     "the box's radius, 1 + 100 x fraction pixels (1..101), in three rounds of box passes"},
    {Control::flag1, "Seamless", 0, 1, Scaling::raw,
     "on: the edges wrap round, so the result tiles; off: the box stops at the edges"},
};
// The thresholds count backwards: slider 900 (the default 0.9) gives a step of 0.1 x 255 = 25.5,
// so only brightness jumps larger than that are softened; the Detail sliders then set how much of
// the pixel survives.
inline constexpr ControlInfo kAntiAliasControls[] = {
    {Control::slider1, "Light Detail", 0, 1000, Scaling::fraction,
     "a pixel darker than its neighbour by more than the light step, where the pixel diagonally beyond is "
     "at least as light as that neighbour, keeps this share of itself and takes the rest from it: 1 no "
     "change, 0 the neighbour's colour (default 0.5)"},
    {Control::slider2, "Dark Detail", 0, 1000, Scaling::fraction,
     "the same for a pixel lighter than its neighbour by more than the dark step, where the pixel "
     "diagonally beyond is at most as light as that neighbour (default 0.5)"},
    {Control::slider3, "Light Threshold", 0, 1000, Scaling::fraction,
     "the light step, (1 - fraction) x 255 of brightness: 1 softens every step, 0 none (default 0.9)"},
    {Control::slider4, "Dark Threshold", 0, 1000, Scaling::fraction,
     "the dark step, (1 - fraction) x 255 of brightness: 1 softens every step, 0 none (default 0.9)"},
};
// Entry for entry the same as kNoiseReductionControls, and BlockSmartBlur runs the same "Noise
// Reduction" kernel as BlockNoiseReduction, so both dialogs drive one kernel with one meaning.
inline constexpr ControlInfo kSmartBlurControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::fraction, kNoiseAmountMeaning},
    {Control::slider2, "Threshold", 0, 1000, Scaling::fraction, kNoiseThresholdMeaning},
};
// With Threshold at 0 no neighbour qualifies, so even Amount 1 changes nothing.
inline constexpr ControlInfo kNoiseReductionControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::fraction, kNoiseAmountMeaning},
    {Control::slider2, "Threshold", 0, 1000, Scaling::fraction, kNoiseThresholdMeaning},
};
// Six sliders in red, green, blue order, each channel's amount before its threshold; a channel's
// Threshold slider at 0 leaves that channel alone.
inline constexpr ControlInfo kNoiseReductionRGBControls[] = {
    {Control::slider1, "Red Amount", 0, 1000, Scaling::fraction, kChannelNoiseAmountMeaning},
    {Control::slider2, "Red Threshold", 0, 1000, Scaling::fraction, kChannelNoiseThresholdMeaning},
    {Control::slider3, "Green Amount", 0, 1000, Scaling::fraction, kChannelNoiseAmountMeaning},
    {Control::slider4, "Green Threshold", 0, 1000, Scaling::fraction, kChannelNoiseThresholdMeaning},
    {Control::slider5, "Blue Amount", 0, 1000, Scaling::fraction, kChannelNoiseAmountMeaning},
    {Control::slider6, "Blue Threshold", 0, 1000, Scaling::fraction, kChannelNoiseThresholdMeaning},
};
// By this text, Strength 0.4 on a lighter pixel at 200 adds 0.4 x 55 = 22; Mode values past 2
// compare the pixel with itself and leave only the HSL round trip.
inline constexpr ControlInfo kBasReliefControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::fraction,
     "a pixel lighter (more saturated) than the one it is compared with gains this share of what it lacks "
     "to full, a darker (less saturated) one loses this share; 0 only the HSL round trip (default 0.4)"},
    {Control::style1, "Mode", 0, 2, Scaling::raw,
     "the pixel compared with: 0 \"Horizontal\" (the left one), 1 \"Vertical\" (above), 2 \"Mixed\" "
     "(above left); other values the pixel itself, so no relief"},
};
// Threshold 0.5 marks a pixel when a neighbour differs by more than 127.5 of brightness; raising
// the slider lowers that bar, so 1 blurs at any difference.
inline constexpr ControlInfo kAdaptiveBlurControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction,
     "a pixel is blurred where one of its four neighbours differs in brightness by more than (1 - fraction) x "
     "255: 1 any difference, 0 none (default 0.5)"},
    {Control::slider2, "Light Detail", 0, 1000, Scaling::fraction,
     "a pixel lighter than that neighbour takes this share of its four neighbours' mean (default 0.5)"},
    {Control::slider3, "Dark Detail", 0, 1000, Scaling::fraction,
     "a pixel darker than that neighbour takes this share of its four neighbours' mean (default 0.5)"},
};
// The bar rises with the slider, the reverse of kAdaptiveBlurControls: slider 200 gives 51, and
// only pixels more than 51 from their 3 x 3 mean take it; the outermost pixels lack a full block
// and stay.
inline constexpr ControlInfo kDetailBlurControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction,
     "a pixel whose brightness differs from its 3 x 3 mean by more than fraction x 255 takes the mean: 0 every "
     "pixel that differs, 1 none; the outer rows and columns stay (default 0.5)"},
};
// The default 0.9 keeps nine tenths of a pixel; exactly 0 is a special case that leaves the pixel
// alone instead of copying the neighbour.
inline constexpr ControlInfo kValueBlurControls[] = {
    {Control::slider1, "Light Detail", 0, 1000, Scaling::fraction,
     "a pixel darker than its neighbour keeps this share of itself and takes the rest from it: 1 all but "
     "keeps it, values near 0 take the neighbour, 0 leaves it alone (default 0.9)"},
    {Control::slider2, "Dark Detail", 0, 1000, Scaling::fraction,
     "the same for a pixel lighter than its neighbour (default 0.9)"},
};
// One strength drives every tone curve; by this text the useful range lies below about 0.5 (slider
// 500), above which most tones end black or white.
inline constexpr ControlInfo kHyperContrastControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::fraction,
     "how hard the tone curves push: 0 lowers the contrast a little, higher values raise it, from about 0.5 "
     "most tones turn black or white (default 0.1); alpha stays"},
};
// All three sliders at 500 shift nothing, yet the kernel still converts every pixel to Lab and
// back.
inline constexpr ControlInfo kAdjustLabControls[] = {
    {Control::slider1, "Lightness", 0, 1000, Scaling::fraction, kLabShiftMeaning},
    {Control::slider2, "a", 0, 1000, Scaling::fraction, kLabShiftMeaning},
    {Control::slider3, "b", 0, 1000, Scaling::fraction, kLabShiftMeaning},
};
// At the default 0.5 a pixel of (130, 128, 127) averages 128.33, reaches 127.5 and turns white;
// (127, 127, 128) averages 127.33 and turns black.
inline constexpr ControlInfo kBasicThresholdControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction,
     "pixels whose brightness (R + G + B) / 3 reaches fraction x 255 turn white, the others black; alpha "
     "stays (default 0.5)"},
};
// With the defaults, alphas 0..2 (at most 2.55) become 0, alphas from 253 (past 252.45) keep their
// pixel, and alphas 3..252 form the fringe that takes the Red, Green, Blue colour.
inline constexpr ControlInfo kAlphaEdgeColorControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::fraction, kEdgeColourMeaning},
    {Control::slider2, "Green", 0, 1000, Scaling::fraction, kEdgeColourMeaning},
    {Control::slider3, "Blue", 0, 1000, Scaling::fraction, kEdgeColourMeaning},
    {Control::slider4, "Lower Clip", 0, 1000, Scaling::fraction,
     "alphas up to fraction x 255 become 0 (default 0.01)"},
    {Control::slider5, "Upper Clip", 0, 1000, Scaling::fraction,
     "alphas from fraction x 255 up keep their pixel; those between the clips are the fringe, which takes the "
     "colour (default 0.99)"},
    {Control::flag1, "Solid Egde", 0, 1, Scaling::raw, "on: the fringe and the body above it become opaque"},
};
// Two passes, threshold then clean-up: with Detail 0.5 a lone black pixel among eight white ones
// has a block mean of 8 x 255 / 9 = 226.7, above 127.5, and turns white.
inline constexpr ControlInfo kLineArtCleanerControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction,
     "pixels whose brightness (R + G + B) / 3 reaches fraction x 255 turn white, the others black "
     "(default 0.5)"},
    {Control::slider2, "Detail", 0, 1000, Scaling::fraction,
     "then a black pixel turns white where its 3 x 3 block is brighter on average by more than fraction x "
     "255: lower values clean more, 0 eats into every line, 1 cleans nothing (default 0.5)"},
};

// Flags only, no sliders; by kChannelShowMeaning, two flags on give transparent black, not a mix
// of both channels.
inline constexpr ControlInfo kChannelControls[] = {
    {Control::flag1, "Red", 0, 1, Scaling::raw, kChannelShowMeaning},
    {Control::flag2, "Green", 0, 1, Scaling::raw, kChannelShowMeaning},
    {Control::flag3, "Blue", 0, 1, Scaling::raw, kChannelShowMeaning},
};
// Saturation, Luminance and Alpha are independent targets of one factor; with all three off the
// four edge sliders do nothing, and Isolate Object confines the ramps to the box round pixels with
// alpha.
inline constexpr ControlInfo kFaderControls[] = {
    {Control::slider1, "Top Strength", 0, 1000, Scaling::fraction, kFaderEdgeMeaning},
    {Control::slider2, "Bottom Strength", 0, 1000, Scaling::fraction, kFaderEdgeMeaning},
    {Control::slider3, "Left Strength", 0, 1000, Scaling::fraction, kFaderEdgeMeaning},
    {Control::slider4, "Right Strength", 0, 1000, Scaling::fraction, kFaderEdgeMeaning},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw,
     "on: the ramps span the rectangle of the layer's pixels with alpha, outside it nothing changes; off: "
     "the whole page"},
    {Control::flag2, "Saturation", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the saturation is scaled by the factor"},
    {Control::flag3, "Luminance", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the HSL lightness is scaled by the factor"},
    {Control::flag4, "Alpha", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the alpha is scaled by the factor (default on); with none of the three "
     "on nothing changes"},
};
// All four sliders at 500 leave the layer unchanged; only the Alpha row can alter transparency.
inline constexpr ControlInfo kAdjustRGBAControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::fraction, kAdjustChannelMeaning},
    {Control::slider2, "Green", 0, 1000, Scaling::fraction, kAdjustChannelMeaning},
    {Control::slider3, "Blue", 0, 1000, Scaling::fraction, kAdjustChannelMeaning},
    {Control::slider4, "Alpha", 0, 1000, Scaling::fraction, kAdjustChannelMeaning},
};
// The low step runs first: with Low Threshold 0.2 (51) and Low Value 0.9, a channel of 40 becomes
// 229.5, and a High Threshold of 0.8 (204) then catches it and sets the high value.
inline constexpr ControlInfo kClampControls[] = {
    {Control::slider1, "Low Threshold", 0, 1000, Scaling::fraction,
     "a chosen channel below fraction x 255 becomes the low value (default 0)"},
    {Control::slider2, "Low Value", 0, 1000, Scaling::fraction,
     "what a low channel becomes, fraction x 255 (default 0)"},
    {Control::slider3, "High Threshold", 0, 1000, Scaling::fraction,
     "then a chosen channel above fraction x 255, after the low step, becomes the high value (default 1)"},
    {Control::slider4, "High Value", 0, 1000, Scaling::fraction,
     "what a high channel becomes, fraction x 255 (default 1)"},
    {Control::flag1, "Red", 0, 1, Scaling::raw, kClampChannelMeaning},
    {Control::flag2, "Green", 0, 1, Scaling::raw, kClampChannelMeaning},
    {Control::flag3, "Blue", 0, 1, Scaling::raw, kClampChannelMeaning},
    {Control::flag4, "Alpha", 0, 1, Scaling::raw, kClampChannelMeaning},
};
// Size 0.45 puts the shape's half width at 45 % of each side, leaving 5 % margins; Blur 0.2 on a
// 1000-pixel longer side softens over 0.2 x 100 = 20 pixels.
inline constexpr ControlInfo kVignetteControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::fraction, kBorderColourMeaning},
    {Control::slider2, "Green", 0, 1000, Scaling::fraction, kBorderColourMeaning},
    {Control::slider3, "Blue", 0, 1000, Scaling::fraction, kBorderColourMeaning},
    {Control::slider4, "Blur", 0, 1000, Scaling::fraction,
     "the softness of the shape's edge: a blur of fraction x a tenth of the longer side (0 sharp; default "
     "0.2)"},
    {Control::slider5, "Size", 0, 1000, Scaling::fraction,
     "the shape's half width as a share of each side: 0.5 reaches the edges, the default 0.45 leaves "
     "margins of 5 %"},
    {Control::slider6, "Strength", 0, 1000, Scaling::fraction,
     "how far the picture outside the shape (with Invert, inside) moves toward the border: 0 not at all, 1 "
     "fully (default 1)"},
    {Control::flag1, "Color border", 0, 1, Scaling::raw,
     "on: the colour fades toward the border colour (a transparent pixel takes it whole); off: only the "
     "alpha fades (default on)"},
    {Control::flag2, "Transparent border", 0, 1, Scaling::raw,
     "on: the alpha fades toward transparent; off: toward opaque"},
    {Control::flag3, "Invert", 0, 1, Scaling::raw, "on: the inside of the shape fades and the outside stays"},
    {Control::flag4, "Rectangle", 0, 1, Scaling::raw,
     "on (any non-zero low byte): a rectangle instead of an ellipse"},
    {Control::flag5, "Fixed Size Edges", 0, 1, Scaling::raw,
     "on (any non-zero low byte): all four margins are those of the longer side"},
    {Control::flag6, "Current Color", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the border colour is the brush colour instead of Red, Green, Blue"},
};
// Source runs clockwise round the edge, so 0.125 is halfway along the top; Size 0.1 on a 400 x 600
// picture gives a border of 0.1 x 200 = 20 pixels.
inline constexpr ControlInfo kBorderizeControls[] = {
    {Control::slider1, "Source", 0, 1000, Scaling::fraction,
     "where round the edge the rings' colours are taken, clockwise: 0 top left, 0.25 top right, 0.5 bottom "
     "right, 0.75 bottom left; at exactly 0.5 and 0.75 the point is off the picture: black (default 0.125)"},
    {Control::slider2, "Size", 0, 1000, Scaling::fraction,
     "the border's width as a share of half the shorter side (1 reaches the middle, 0 none); each ring "
     "takes the colour at its own depth, alpha stays (default 0.1)"},
};
// POV 0.25 reads one source row per reflected row, while the default 0.2 reads 0.8, stretching the
// reflection; Falloff 0.4 on 480 rows fades within 480 / 16 / 0.4 = 75 rows.
inline constexpr ControlInfo kReflectionControls[] = {
    {Control::slider1, "Base Position", 0, 1000, Scaling::fraction,
     "the base row as a share of the height up from the bottom (0 the bottom row, 1 the top; default 0.45)"},
    {Control::slider2, "Reflectivity", 0, 1000, Scaling::fraction,
     "the first reflected row's share of its source's alpha; 0 leaves the rows from the base down "
     "transparent (default 0.6)"},
    {Control::slider3, "Falloff", 0, 1000, Scaling::fraction,
     "the reflection fades out within a sixteenth of the height divided by this; 0 no fade; under 16 rows "
     "only the first row shows (default 0.4)"},
    {Control::slider4, "POV", 0, 1000, Scaling::fraction,
     "source rows per reflected row, 0..4 (fraction x 4): 0.25 a true mirror, more squashes it, 0 repeats "
     "one row (default 0.2)"},
    {Control::flag1, "Auto find base position", 0, 1, Scaling::raw,
     "on: every column starts at one row, the lowest holding a nearly opaque pixel (alpha above 253); Base "
     "Position does not count (default on)"},
    {Control::flag2, "Fixed based position", 0, 1, Scaling::raw,
     "on (any non-zero low byte): every column starts at the base row, not at its own lowest visible "
     "pixel below it"},
};
// Order matters: with Top to Bottom and Bottom to Top both at 1, the second mirrors a lower half
// that already mirrors the upper one, so the upper half comes back as it was.
inline constexpr ControlInfo kMirrorControls[] = {
    {Control::slider1, "Top to Bottom", 0, 1000, Scaling::fraction,
     "this share of the lower half becomes the mirror of the rows above it (0 off)"},
    {Control::slider2, "Bottom to Top", 0, 1000, Scaling::fraction,
     "this share of the upper half becomes the mirror of the rows below it (0 off)"},
    {Control::slider3, "Left to Right", 0, 1000, Scaling::fraction,
     "this share of the right half becomes the mirror of the columns left of it (0 off)"},
    {Control::slider4, "Right to Left", 0, 1000, Scaling::fraction,
     "this share of the left half becomes the mirror of the columns right of it (0 off); the four run in "
     "this order, each on the result before"},
};

}  // namespace mrl
