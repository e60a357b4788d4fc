// Pattern and generator blocks: halftone and mosaic cells, coloured noise and
// the grey noise generators.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockHalftone(FilterRun& run);
void BlockMosaic(FilterRun& run);
void BlockColorNoise(FilterRun& run);
void BlockHugoNoise(FilterRun& run);
void BlockPerlinNoise(FilterRun& run);

inline constexpr ControlInfo kHalftoneControls[] = {
    {Control::slider1, "Dot size"},
    {Control::flag1, "Smooth", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kMosaicControls[] = {{Control::slider1, "Size"}};
inline constexpr ControlInfo kColorNoiseControls[] = {
    {Control::slider1, "Size"},
    {Control::style1, "Noise type", 0, 5, Scaling::raw},
    {Control::colour, "Colour", 0, 255, Scaling::raw},
};
inline constexpr ControlInfo kHugoNoiseControls[] = {
    {Control::slider1, "Octaves"},
    {Control::slider2, "Smoothness"},
    {Control::slider3, "Scale"},
};
inline constexpr ControlInfo kPerlinNoiseControls[] = {{Control::slider1, "Scale"}};

}  // namespace mrl
