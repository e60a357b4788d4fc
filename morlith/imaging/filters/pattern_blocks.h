// Pattern and generator blocks: halftone and mosaic cells, coloured noise and
// the grey noise generators.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Halftone and Mosaic take their cell size as trunc(pct1 x 0.5) raised to 1: value 37 gives 18,
// and value 1 gives 0 and so 1. Halftone also passes flag1's low byte as its smoothing switch.
void BlockHalftone(FilterRun& run);
void BlockMosaic(FilterRun& run);
void BlockColorNoise(FilterRun& run);
// Hugo octaves traced: value 49 gives 49 x 0.04 + 2 = 3.96, truncated to 3, and value 100 gives 6.
// Smoothness reaches the generator as 10 - value x 0.1 and scale as 1 - value x 0.01.
void BlockHugoNoise(FilterRun& run);
// Perlin at value 50 hands the generator a scale of 0.5, which kNoiseScaleMeaning gives as 4 + 50
// x 2.52 = 130 pixels.
void BlockPerlinNoise(FilterRun& run);

// Meanings the blocks' controls share.
inline constexpr const char* kNoiseScaleMeaning =
    "the size of the largest features: 4 + (100 - value) x 2.52 pixels (256 at 0, 4 at 100)";

inline constexpr ControlInfo kHalftoneControls[] = {
    {Control::slider1, "Dot size", 0, 1000, Scaling::pct,
     "the side of each dot's cell, 2 x trunc(value / 2) pixels (at least 2): each cell keeps its tone "
     "as ink on white"},
    {Control::flag1, "Smooth", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the dots' edges are ramped instead of hard"},
};
inline constexpr ControlInfo kMosaicControls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the side of the squares, trunc(value / 2) pixels (at least 1), each set to its mean, alpha too"}};
// Size reaches the generator as trunc(value), and style1 is passed through as it stands, so values
// outside 0..5 depend on the generator.
inline constexpr ControlInfo kColorNoiseControls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the noise's grain in whole pixels: the features' size (Perlin at least 2; Hugo its largest) or the "
     "squares of one draw"},
    {Control::style1, "Noise type", 0, 5, Scaling::raw,
     "0 Perlin, 1 Hugo (four octaves), 2 Gaussian, 3 Negative Exponential, 4 Rayleigh, 5 Uniform; other "
     "values change nothing"},
    {Control::colour, "Colour", 0, 255, Scaling::raw,
     "the colour each pixel moves toward, as far as the noise there says"},
};
inline constexpr ControlInfo kHugoNoiseControls[] = {
    {Control::slider1, "Octaves", 0, 1000, Scaling::pct,
     "the number of layers of noise, each half the size of the last, trunc(value / 25 + 2) (2..6)"},
    {Control::slider2, "Smoothness", 0, 1000, Scaling::pct,
     "each finer layer weighs 0.5^(2 - value / 50) of the last: a quarter at 0 (smooth), the same at "
     "100 (rough)"},
    {Control::slider3, "Scale", 0, 1000, Scaling::pct, kNoiseScaleMeaning},
};
inline constexpr ControlInfo kPerlinNoiseControls[] = {
    {Control::slider1, "Scale", 0, 1000, Scaling::pct, kNoiseScaleMeaning}};

}  // namespace mrl
