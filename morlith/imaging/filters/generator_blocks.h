// Generator blocks: shapes, noise, plasma and patterns drawn into the current
// layer by the effect-script layer's generators, mixed with the mix mode of
// the dialog's list.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

// The effect-script layer's mix code of the dialog's mix-mode list entry
// (0 Normal, 1..12 Add..Color, 13..17 And..Skipcolor); any other value is
// passed on as it is.
int32_t GeneratorMixModeFromIndex(int32_t index);

// Page counts of the generators' amounts: max(1, W x H / 1000) and
// max(1, W x H / 10000), integer divisions in 64 bits.
struct PageCounts {
  int64_t kilo_pixels = 1;
  int64_t ten_kilo_pixels = 1;
};
PageCounts page_counts();

void BlockLines(FilterRun& run);
void BlockPoints(FilterRun& run);
void BlockCircles(FilterRun& run);
void BlockRectangles(FilterRun& run);
void BlockSplines(FilterRun& run);
void BlockWorms(FilterRun& run);
void BlockFibers(FilterRun& run);
void BlockTrees(FilterRun& run);
void BlockGenerateNoise(FilterRun& run);
void BlockBlobs(FilterRun& run);
void BlockPlasma(FilterRun& run);
void BlockSinePlasma(FilterRun& run);
void BlockFractalPlasma(FilterRun& run);
void BlockGeneratePerlinNoise(FilterRun& run);
void BlockPattern(FilterRun& run);

// What the generators' controls mean, where several share a text. Sliders
// are percentages; "x 10" is the factor the block gives the percentage.
inline constexpr const char* kGeneratorColorMeaning = "0 white, any other value the custom colour";
inline constexpr const char* kGeneratorCustomColorMeaning = "the colour drawn when Color is not 0";
inline constexpr const char* kGeneratorMixMeaning =
    "0 Normal, 1 Add, 2 Middle, 3 Screen, 4 Overlay, 5 Subtract, 6 Difference, 7 Multiply, 8 Lighten, "
    "9 Darken, 10 Shade, 11 Value, 12 Color, 13 And, 14 XOR, 15 OR, 16 Overcolor (only over what is "
    "there), 17 Skipcolor (only where nothing is); other values mix as Normal";
inline constexpr const char* kGeneratorShapeFixedMeaning =
    "on: every shape in the colour; off: each shape takes a random share of each channel of it (from "
    "white, any colour)";
inline constexpr const char* kGeneratorFieldFixedMeaning =
    "on: one grey field shades the colour; off: each channel has a field of its own (from white, "
    "colourful noise)";
inline constexpr const char* kGeneratorAmountMeaning =
    "0..100 shapes (the percentage) for each whole 10,000 pixels of the page, a smaller page counting as "
    "10,000";
inline constexpr const char* kGeneratorLengthMeaning =
    "the greatest length, 0..1000 pixels (percent x 10, at least 1); each shape is half to all of it long";
inline constexpr const char* kGeneratorLargestMeaning =
    "0..1000 pixels (percent x 10); each shape takes a random size from 1 pixel up to it";
inline constexpr const char* kGeneratorStepMeaning =
    "0..100: from 2 on the outline is round dots that many pixels apart, below 2 a solid stroke";
inline constexpr const char* kGeneratorThicknessMeaning =
    "the stroke's width, 0..25 pixels (percent x 0.25; below 1 one pixel)";
inline constexpr const char* kGeneratorHardnessMeaning =
    "how much of the edge is crisp, 0..100 %: 100 a sharp edge, 0 soft to the middle";

// Every generator but "Pattern" also reads the colour choice (style1 0:
// white, otherwise the colour), the mix mode (style2) and the colour.
inline constexpr ControlInfo kLinesControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Length", 0, 1000, Scaling::pct, kGeneratorLengthMeaning},
    {Control::slider3, "Step", 0, 1000, Scaling::pct, kGeneratorStepMeaning},
    {Control::slider4, "Angle", 0, 1000, Scaling::pct,
     "with Lock Direction, every line's direction: 0..360 degrees (percent x 3.6) counter-clockwise from the "
     "right"},
    {Control::slider5, "Thickness", 0, 1000, Scaling::pct, kGeneratorThicknessMeaning},
    {Control::slider6, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::flag2, "Lock Direction", 0, 1, Scaling::raw,
     "on: every line runs at the angle; off: each line in a random direction"},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kPointsControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "0..100 points (the percentage) for each whole 1,000 pixels of the page, a smaller page counting as "
     "1,000"},
    {Control::slider2, "Size", 0, 1000, Scaling::pct,
     "each point's diameter, 0..25 pixels (percent x 0.25; below 1 one pixel)"},
    {Control::slider3, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kCirclesControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Max Radius", 0, 1000, Scaling::pct, kGeneratorLargestMeaning},
    {Control::slider3, "Step", 0, 1000, Scaling::pct, kGeneratorStepMeaning},
    {Control::slider4, "Thickness", 0, 1000, Scaling::pct, kGeneratorThicknessMeaning},
    {Control::slider5, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::flag2, "Filled", 0, 1, Scaling::raw,
     "on: discs, their edge softened over up to half the radius (step and thickness unused); off: rings"},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kRectanglesControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Max Width", 0, 1000, Scaling::pct, kGeneratorLargestMeaning},
    {Control::slider3, "Max Height", 0, 1000, Scaling::pct, kGeneratorLargestMeaning},
    {Control::slider4, "Step", 0, 1000, Scaling::pct, kGeneratorStepMeaning},
    {Control::slider5, "Thickness", 0, 1000, Scaling::pct, kGeneratorThicknessMeaning},
    {Control::slider6, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::flag2, "Filled", 0, 1, Scaling::raw,
     "on: filled rectangles (step and thickness unused); off: outlines"},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kSplinesControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Knots", 0, 1000, Scaling::pct,
     "the knots each curve passes through, 0..64 (percent x 0.64; below 2 counts as 2)"},
    {Control::slider3, "Max Length", 0, 1000, Scaling::pct, kGeneratorLengthMeaning},
    {Control::slider4, "Step", 0, 1000, Scaling::pct, kGeneratorStepMeaning},
    {Control::slider5, "Thickness", 0, 1000, Scaling::pct, kGeneratorThicknessMeaning},
    {Control::slider6, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kWormsControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Max Length", 0, 1000, Scaling::pct, kGeneratorLengthMeaning},
    {Control::slider3, "Twirl", 0, 1000, Scaling::pct,
     "how hard the worms turn, 0..1000 (percent x 10): 0 straight, 1000 tight curls"},
    {Control::slider4, "Thickness", 0, 1000, Scaling::pct, kGeneratorThicknessMeaning},
    {Control::slider5, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kFibersControls[] = {
    {Control::slider1, "Range", 0, 1000, Scaling::pct,
     "the longest strand, 4..104 % of the page height (percent + 4); each is half to all of it"},
    {Control::slider2, "Bend", 0, 1000, Scaling::pct,
     "how far the strands wander sideways, 0..1000 (percent x 10): 0 straight down"},
    {Control::slider3, "Spot", 0, 1000, Scaling::pct,
     "the knots along the strands, 0..25 pixels across (percent x 0.25; never thinner than the strand): 0 "
     "none"},
    {Control::slider4, "Step", 0, 1000, Scaling::pct, "pixels between strands, 0..100 (below 1 counts as 1)"},
    {Control::slider5, "Thickness", 0, 1000, Scaling::pct, kGeneratorThicknessMeaning},
    {Control::slider6, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw,
     "0 white, any other value the custom colour; each strand a random shade (40..100 %) of it"},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kTreesControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Spread", 0, 1000, Scaling::pct,
     "the angle between the two arms of a fork, 0..100 degrees"},
    {Control::slider3, "Size", 0, 1000, Scaling::pct,
     "about the height of a tree, 0..1000 pixels (percent x 10)"},
    {Control::slider4, "Branches", 0, 1000, Scaling::pct,
     "levels of forks, 0..10 (percent x 0.1): 0 a bare trunk"},
    {Control::slider5, "Thickness", 0, 1000, Scaling::pct,
     "the trunk's width, 0..25 pixels (percent x 0.25; below 1 one pixel); each fork 0.7 times as thick"},
    {Control::slider6, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kGenerateNoiseControls[] = {
    {Control::slider1, "Cell Width", 0, 1000, Scaling::pct,
     "1..101 pixels (percent + 1); with Proportional, the percentage of the page width plus one pixel"},
    {Control::slider2, "Cell Height", 0, 1000, Scaling::pct,
     "1..101 pixels (percent + 1); with Proportional, the percentage of the page height plus one pixel"},
    {Control::slider3, "Smoothness", 0, 1000, Scaling::pct,
     "0..100: 0 flat cells, 100 the values flow smoothly from cell to cell"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorFieldFixedMeaning},
    {Control::flag2, "Proportional", 0, 1, Scaling::raw,
     "on (any non-zero low byte): the cell sizes are percentages of the page; off: pixels"},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kBlobsControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct, kGeneratorAmountMeaning},
    {Control::slider2, "Max Radius", 0, 1000, Scaling::pct,
     "0..1000 pixels (percent x 10); each blob takes a random radius from 1 pixel up to it and flows into "
     "those it meets"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorShapeFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kPlasmaControls[] = {
    {Control::slider1, "Roughness", 0, 1000, Scaling::pct,
     "0..500 (percent x 5): 0 soft clouds, higher values grainier"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorFieldFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
// No seed: the same values give the same picture.
inline constexpr ControlInfo kSinePlasmaControls[] = {
    {Control::slider1, "Horizontal Period", 0, 1000, Scaling::pct,
     "waves across the page, 0..33 (percent x 0.333)"},
    {Control::slider2, "Vertical Period", 0, 1000, Scaling::pct,
     "waves down the page, 0..33 (percent x 0.333)"},
    {Control::slider3, "Coefficient 1", 0, 1000, Scaling::pct,
     "how often two more waves, one diagonal and one round about the centre, repeat across the page: "
     "about 0..10 (percent x 0.1)"},
    {Control::slider4, "Coefficient 2", 0, 1000, Scaling::pct,
     "how often the diagonal and the round wave repeat down the page: about 0..10 (percent x 0.1)"},
    {Control::style1, "Color", 0, 1, Scaling::raw,
     "0 white, any other value the custom colour; its channels cycle out of step"},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kFractalPlasmaControls[] = {
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorFieldFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kGeneratePerlinNoiseControls[] = {
    {Control::slider1, "Horizontal Size", 0, 1000, Scaling::pct,
     "the width of the largest features, 1..101 pixels (percent + 1)"},
    {Control::slider2, "Vertical Size", 0, 1000, Scaling::pct,
     "the height of the largest features, 1..101 pixels (percent + 1)"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw, kGeneratorFieldFixedMeaning},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw, kGeneratorCustomColorMeaning},
};
inline constexpr ControlInfo kPatternControls[] = {
    {Control::slider1, "Horizontal Amount", 0, 1000, Scaling::pct,
     "cells across the page, 1..100 (0 counts as 1)"},
    {Control::slider2, "Vertical Amount", 0, 1000, Scaling::pct, "cells down the page, 1..100 (0 counts as 1)"},
    {Control::slider3, "Step", 0, 1000, Scaling::pct,
     "each row of cells shifted by 0..100 % of a cell from the row above"},
    {Control::slider4, "Thickness", 0, 1000, Scaling::pct,
     "the lines' width and the gap between circles, 0..25 pixels (percent x 0.25; below 1 one pixel)"},
    {Control::slider5, "Hardness", 0, 1000, Scaling::pct, kGeneratorHardnessMeaning},
    {Control::style1, "Pattern", 0, 5, Scaling::raw,
     "drawn in white: 0 checkerboard, 1 brick, 2 grid, 3 horizontal lines, 4 vertical lines, 5 filled "
     "circles; other values draw nothing"},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::flag1, "Invert", 0, 1, Scaling::raw, "on: the drawn and the blank parts of the pattern swap"},
};

}  // namespace mrl
