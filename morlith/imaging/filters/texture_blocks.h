// The effect-script families: "Backgrounds", "Texturize Emboss", "Texturize
// Bump" and "Displacement Bump" render the script file in `path`, tile it over
// the page and merge it, emboss with it or displace by it. Each family's five
// names (" Material", " Nature", " Surface", " Other", " Utility") share one
// block.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Opens its own effect-script session, loads the path and scales the rendered picture by slider1
// percent. With Random Offset on, the start is engine_rand() modulo each tile side, so a 64 x 48
// tile starts somewhere in 0..63 by 0..47. Opacity 100 merges at trunc(255.9) = 255.
void BlockBackgrounds(FilterRun& run);
// Grey taken from the page texture drives IS3EmbossRGB over the layer's 24-bit colour. Azimuth 25
// gives 25 x 3.6 / 360 x 6.28 = 1.57 radians, and Depth 100 gives 50. With flag6 on, Scale 20
// keeps a 256-pixel side, Scale 1 shrinks it to trunc(12.8) = 12, and Scale 0 hits the floor of 4.
void BlockTexturizeEmboss(FilterRun& run);
// Allocates the 16-bit page buffer before making the texture. A failed bump effect is only noted,
// and the merge still goes ahead. The merge covers the overlap of page and layer: an 800 x 600
// page with a 500 x 700 layer merges 500 x 600, and the opacity is clamped to 0..255.
void BlockTexturizeBump(FilterRun& run);
// Refills and premultiplies the source, then hands the path, slider1, the raw first flag and the
// colour to one library call; no effect-script session is opened here.
void BlockDisplacementBump(FilterRun& run);

// Meanings the blocks' controls share.
inline constexpr const char* kTextureScaleMeaning =
    "the texture's size with \"Use Scale\" on, value x 0.05 times the script's picture (each side at "
    "least 4 pixels); with it off the picture's own size";
// Both texturizers use this for flag6; with it off the scale is exactly 1, whatever Scale holds.
inline constexpr const char* kUseScaleMeaning = "on: the texture at \"Scale\"; off: at its own size";
inline constexpr const char* kInvertTextureMeaning =
    "on: the script's picture is inverted first, so its heights turn over";
// Used by the path rows of both texturizers; Backgrounds and Displacement Bump give their path
// rows their own wording.
inline constexpr const char* kScriptFileMeaning =
    "the effect-script file whose picture is tiled over the page from the top left";

// Mix Mode runs 0..26 raw and goes straight to composite_ending as the merge mode. The path row's
// 0..0 range holds no number.
inline constexpr ControlInfo kBackgroundsControls[] = {
    {Control::slider1, "Scale", 0, 1000, Scaling::pct,
     "the tile's size in percent of the script's picture (each side at least 4 pixels); 100 its own size"},
    {Control::slider2, "Opacity", 0, 1000, Scaling::pct, "the merge's opacity in percent; 0 none"},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
    {Control::flag1, "Lock Alpha", 0, 1, Scaling::raw,
     "on: the layer's alpha is locked for the merge, so only its painted pixels change"},
    {Control::flag2, "Random Offset", 0, 1, Scaling::raw,
     "on: the tiling starts at a random point of the tile, drawn afresh each run; off: at the top left"},
    {Control::path, "Background", 0, 0, Scaling::raw,
     "the effect-script file whose picture is tiled over the page, made opaque and merged"},
};
// Elevation 50 gives 50 x 3.6 / 360 x 3.14 = 1.57 radians, a quarter turn, which the row's degrees
// describe as 90.
inline constexpr ControlInfo kTexturizeEmbossControls[] = {
    {Control::slider1, "Azimuth", 0, 1000, Scaling::pct,
     "the light's direction, about value x 3.6 degrees counter-clockwise from the right"},
    {Control::slider2, "Elevation", 0, 1000, Scaling::pct,
     "the light's height, about value x 1.8 degrees (0..180): 50 straight above, beyond it the light "
     "comes from the opposite side"},
    {Control::slider3, "Depth", 0, 1000, Scaling::pct,
     "the relief's height, trunc(value / 2) pixels for white (0..50); 0 keeps the colours"},
    {Control::slider4, "Scale", 0, 1000, Scaling::pct, kTextureScaleMeaning},
    {Control::flag1, "Invert", 0, 1, Scaling::raw, kInvertTextureMeaning},
    {Control::flag6, "Use Scale", 0, 1, Scaling::raw, kUseScaleMeaning},
    {Control::path, "Texture", 0, 0, Scaling::raw, kScriptFileMeaning},
};
// Depth 50 passes trunc(25 - 25) = 0, and Depth 0 passes -25. Brightness 100 passes trunc(255.9 +
// 1) = 256.
inline constexpr ControlInfo kTexturizeBumpControls[] = {
    {Control::slider1, "Brightness", 0, 1000, Scaling::pct,
     "the light on the texture's flat parts, trunc(value x 2.559) + 1 (1..256); about 50 keeps its "
     "colours"},
    {Control::slider2, "Contrast", 0, 1000, Scaling::pct,
     "the contrast of the texture's shading, trunc(value / 2) + 1 (1..51); 50 plain"},
    {Control::slider3, "Depth", 0, 1000, Scaling::pct,
     "the relief's depth, trunc(value / 2 - 25) (-25..25): below 50 turned inside out, 50 evenly lit"},
    {Control::slider4, "Weight", 0, 1000, Scaling::pct,
     "the opacity of the texture's merge in percent; 0 none"},
    {Control::slider5, "Scale", 0, 1000, Scaling::pct, kTextureScaleMeaning},
    {Control::flag1, "Heavy Texture", 0, 1, Scaling::raw,
     "on (any bit of the low byte): merged in \"Texturize2\"; off: in \"Texturize\""},
    {Control::flag2, "Invert", 0, 1, Scaling::raw, kInvertTextureMeaning},
    {Control::flag6, "Use Scale", 0, 1, Scaling::raw, kUseScaleMeaning},
    {Control::path, "Texture", 0, 0, Scaling::raw, kScriptFileMeaning},
};
// Background is a colour row ranged 0..255, and it goes straight to the displacement call together
// with the path and Amount.
inline constexpr ControlInfo kDisplacementBumpControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "how far the picture's grey slopes push the layer: value / 255 pixels per grey level of slope per "
     "pixel; 0 or a flat picture changes nothing"},
    {Control::flag1, "Random Offset", 0, 1, Scaling::raw,
     "on: the tiling starts at a random point of the tile, drawn afresh each run; off: at the top left"},
    {Control::colour, "Background", 0, 255, Scaling::raw,
     "the colour, with alpha 0, of what is read from beyond the page's edge"},
    {Control::path, "Displacement Map", 0, 0, Scaling::raw,
     "the effect-script file whose picture, tiled and grey, displaces the layer"},
};

}  // namespace mrl
