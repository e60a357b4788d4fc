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
void BlockTexturizeEmboss(FilterRun& run);
void BlockTexturizeBump(FilterRun& run);
void BlockDisplacementBump(FilterRun& run);

inline constexpr ControlInfo kBackgroundsControls[] = {
    {Control::slider1, "Scale"},
    {Control::slider2, "Opacity"},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
    {Control::flag1, "Lock Alpha", 0, 1, Scaling::raw},
    {Control::flag2, "Random Offset", 0, 1, Scaling::raw},
    {Control::path, "Background", 0, 0, Scaling::raw},
};
inline constexpr ControlInfo kTexturizeEmbossControls[] = {
    {Control::slider1, "Azimuth"},
    {Control::slider2, "Elevation"},
    {Control::slider3, "Depth"},
    {Control::slider4, "Scale"},
    {Control::flag1, "Invert", 0, 1, Scaling::raw},
    {Control::flag6, "Use Scale", 0, 1, Scaling::raw},
    {Control::path, "Texture", 0, 0, Scaling::raw},
};
inline constexpr ControlInfo kTexturizeBumpControls[] = {
    {Control::slider1, "Brightness"},
    {Control::slider2, "Contrast"},
    {Control::slider3, "Depth"},
    {Control::slider4, "Weight"},
    {Control::slider5, "Scale"},
    {Control::flag1, "Heavy Texture", 0, 1, Scaling::raw},
    {Control::flag2, "Invert", 0, 1, Scaling::raw},
    {Control::flag6, "Use Scale", 0, 1, Scaling::raw},
    {Control::path, "Texture", 0, 0, Scaling::raw},
};
inline constexpr ControlInfo kDisplacementBumpControls[] = {
    {Control::slider1, "Amount"},
    {Control::flag1, "Random Offset", 0, 1, Scaling::raw},
    {Control::colour, "Background", 0, 255, Scaling::raw},
    {Control::path, "Displacement Map", 0, 0, Scaling::raw},
};

}  // namespace mrl
