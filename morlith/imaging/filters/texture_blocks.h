// The effect-script families: "Backgrounds", "Texturize Emboss", "Texturize
// Bump" and "Displacement Bump" render the script file in `path`, tile it over
// the page and merge it, emboss with it or displace by it. Each family's five
// names (" Material", " Nature", " Surface", " Other", " Utility") share one
// block.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockBackgrounds(FilterRun& run);
void BlockDisplacementBump(FilterRun& run);

inline constexpr ControlInfo kBackgroundsControls[] = {
    {Control::slider1, "Scale"},
    {Control::slider2, "Opacity"},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw},
    {Control::flag1, "Lock Alpha", 0, 1, Scaling::raw},
    {Control::flag2, "Random Offset", 0, 1, Scaling::raw},
    {Control::path, "Background", 0, 0, Scaling::raw},
};
inline constexpr ControlInfo kDisplacementBumpControls[] = {
    {Control::slider1, "Amount"},
    {Control::flag1, "Random Offset", 0, 1, Scaling::raw},
    {Control::colour, "Background", 0, 255, Scaling::raw},
    {Control::path, "Displacement Map", 0, 0, Scaling::raw},
};

}  // namespace mrl
