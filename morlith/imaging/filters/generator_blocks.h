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
  // A 640 x 480 page gives 307200 / 1000 = 307 here; a 20 x 20 page gives 400 / 1000 = 0, which
  // the floor raises to 1, the same as this default.
  int64_t kilo_pixels = 1;
  // The same 640 x 480 page gives 307200 / 10000 = 30; the 64-bit product keeps sides like 50000 x
  // 50000 (2.5e9, past 2^31) exact before the division.
  int64_t ten_kilo_pixels = 1;
};
// Takes no arguments, so the page it measures is not handed over by a run; one call yields both
// counts together.
PageCounts page_counts();

// Each generator takes the whole run and pairs by name with a k...Controls table below, which
// lists the settings the dialog shows for it.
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
// The one generator whose style1 picks a pattern (0..5) instead of the colour choice;
// kPatternControls has no Custom Color row.
void BlockPattern(FilterRun& run);

// What the generators' colour choice and mix-mode list mean.
inline constexpr const char* kGeneratorColorMeaning = "0 white, 1 the custom colour";
// Its entries 0..17 match the 0..17 range of every table's Mix Mode row and the index ranges
// GeneratorMixModeFromIndex converts, so a new mode must widen all three.
inline constexpr const char* kGeneratorMixMeaning =
    "0 Normal, 1 Add, 2 Middle, 3 Screen, 4 Overlay, 5 Subtract, 6 Difference, 7 Multiply, 8 Lighten, "
    "9 Darken, 10 Shade, 11 Value, 12 Color, 13 And, 14 XOR, 15 OR, 16 Overcolor (only over what is "
    "there), 17 Skipcolor (only where nothing is)";

// Every generator but "Pattern" also reads the colour choice (style1 0:
// white, otherwise the colour), the mix mode (style2) and the colour.
inline constexpr ControlInfo kLinesControls[] = {
    {Control::slider1, "Amount"},       {Control::slider2, "Length"},
    {Control::slider3, "Step"},         {Control::slider4, "Angle"},
    {Control::slider5, "Thickness"},    {Control::slider6, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::flag2, "Lock Direction", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Only Amount, Size and Hardness with one flag; the last three rows, as in every table here but
// Pattern's, are the raw colour choice 0..1, mix mode 0..17 and custom colour 0..255.
inline constexpr ControlInfo kPointsControls[] = {
    {Control::slider1, "Amount"}, {Control::slider2, "Size"}, {Control::slider3, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// flag2 here is Filled, where kLinesControls uses flag2 for Lock Direction, so a flag's meaning
// depends on the table.
inline constexpr ControlInfo kCirclesControls[] = {
    {Control::slider1, "Amount"},    {Control::slider2, "Max Radius"},
    {Control::slider3, "Step"},      {Control::slider4, "Thickness"},
    {Control::slider5, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::flag2, "Filled", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Separate Max Width and Max Height sliders push Step, Thickness and Hardness down to
// slider4..slider6, one place later than in kCirclesControls.
inline constexpr ControlInfo kRectanglesControls[] = {
    {Control::slider1, "Amount"},    {Control::slider2, "Max Width"},
    {Control::slider3, "Max Height"}, {Control::slider4, "Step"},
    {Control::slider5, "Thickness"}, {Control::slider6, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::flag2, "Filled", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Knots takes slider2, so Max Length is slider3 here but slider2 in kWormsControls; sliders cannot
// be matched by position across tables.
inline constexpr ControlInfo kSplinesControls[] = {
    {Control::slider1, "Amount"},    {Control::slider2, "Knots"},
    {Control::slider3, "Max Length"}, {Control::slider4, "Step"},
    {Control::slider5, "Thickness"}, {Control::slider6, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Twirl takes slider3 and there is no Step slider; the sliders end at slider5.
inline constexpr ControlInfo kWormsControls[] = {
    {Control::slider1, "Amount"},    {Control::slider2, "Max Length"},
    {Control::slider3, "Twirl"},     {Control::slider4, "Thickness"},
    {Control::slider5, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// No Fixed Colors flag and Range in place of Amount, so this table sets no flag at all.
inline constexpr ControlInfo kFibersControls[] = {
    {Control::slider1, "Range"}, {Control::slider2, "Bend"},      {Control::slider3, "Spot"},
    {Control::slider4, "Step"},  {Control::slider5, "Thickness"}, {Control::slider6, "Hardness"},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Spread in slider2 and Branches in slider4, with the six-slider, one-flag layout of
// kLinesControls otherwise.
inline constexpr ControlInfo kTreesControls[] = {
    {Control::slider1, "Amount"},    {Control::slider2, "Spread"},
    {Control::slider3, "Size"},      {Control::slider4, "Branches"},
    {Control::slider5, "Thickness"}, {Control::slider6, "Hardness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// No Amount: the two cell sides lead, and flag2 Proportional joins Fixed Colors.
inline constexpr ControlInfo kGenerateNoiseControls[] = {
    {Control::slider1, "Cell Width"}, {Control::slider2, "Cell Height"},
    {Control::slider3, "Smoothness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::flag2, "Proportional", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Just Amount and Max Radius, the smallest of the shape tables.
inline constexpr ControlInfo kBlobsControls[] = {
    {Control::slider1, "Amount"}, {Control::slider2, "Max Radius"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// A single Roughness slider with Fixed Colors.
inline constexpr ControlInfo kPlasmaControls[] = {
    {Control::slider1, "Roughness"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// Four sliders and, like kFibersControls, no Fixed Colors flag.
inline constexpr ControlInfo kSinePlasmaControls[] = {
    {Control::slider1, "Horizontal Period"}, {Control::slider2, "Vertical Period"},
    {Control::slider3, "Coefficient 1"},     {Control::slider4, "Coefficient 2"},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// No sliders at all: only Fixed Colors and the shared three rows.
inline constexpr ControlInfo kFractalPlasmaControls[] = {
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// One size slider per axis and Fixed Colors.
inline constexpr ControlInfo kGeneratePerlinNoiseControls[] = {
    {Control::slider1, "Horizontal Size"}, {Control::slider2, "Vertical Size"},
    {Control::flag1, "Fixed Colors", 0, 1, Scaling::raw},
    {Control::style1, "Color", 0, 1, Scaling::raw, kGeneratorColorMeaning},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::colour, "Custom Color", 0, 255, Scaling::raw},
};
// style1 is the pattern 0..5 with no meaning text, flag1 Invert follows the mix mode, and no
// colour row is listed.
inline constexpr ControlInfo kPatternControls[] = {
    {Control::slider1, "Horizontal Amount"}, {Control::slider2, "Vertical Amount"},
    {Control::slider3, "Step"},              {Control::slider4, "Thickness"},
    {Control::slider5, "Hardness"},
    {Control::style1, "Pattern", 0, 5, Scaling::raw},
    {Control::style2, "Mix Mode", 0, 17, Scaling::raw, kGeneratorMixMeaning},
    {Control::flag1, "Invert", 0, 1, Scaling::raw},
};

}  // namespace mrl
