// "Patternizer": the current layer tiled with a scaled and transformed copy
// of itself. Its tile transforms and its tiling are shared with the other
// pattern fills that tile the page.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockPatternizer(FilterRun& run);

// The offsets the kaleidoscope of the tile transforms shows the tile from:
// p = trunc(variant / 32767 x tw x th) in real arithmetic, x = p mod tw and
// y = (p / th) mod th (integer division), both wrapped into the tile, also
// for a negative variant.
struct TileOffset {
  int32_t x, y;
};
TileOffset tile_offset(int32_t variant, int32_t tw, int32_t th);

// The tile transforms, in this order, on a tw x th RGBA32 tile in place:
// rotate (pct4 != 50), waves (pct1 or pct2 above 0), sine distortion (pct3
// above 0), twirl (flag2), tilt (pct5 != 50), and always the kaleidoscope at
// the variant's offset (zoomed out twice when flag1's low byte is not 0). An
// effect that fails is noted on the run and the others still run.
void run_pattern_tile_effects(FilterRun& run, uint8_t* tile, int32_t tw, int32_t th);

// Copies the tile over a w x h RGBA32 page image from (-ox, -oy) (offsets
// within the tile), columns of tw outer and rows of th inner, clipped at the
// page edges; false when a copy fails.
bool overlay_tiles(uint8_t* page, int32_t w, int32_t h, const uint8_t* tile, int32_t tw, int32_t th,
                   int32_t ox = 0, int32_t oy = 0);

// The tile's controls, for every fill that runs the tile transforms:
// run_pattern_tile_effects reads all but "Scale", which each fill applies
// itself ("Patternizer" reads nothing else).
inline constexpr ControlInfo kPatternTileControls[] = {
    {Control::slider1, "Wave Amplitude", 0, 1000, Scaling::pct,
     "how far the tile's waves move it, in pixels (0..100); 0 none"},
    {Control::slider2, "Wave Length", 0, 1000, Scaling::pct,
     "from crest to crest of the tile's waves, in whole pixels (at least 4)"},
    {Control::slider3, "Distortion", 0, 1000, Scaling::pct,
     "the tile's sine distortion, four waves each way of trunc(value / 5) pixels (0..20); below 5 none"},
    {Control::slider4, "Rotation", 0, 1000, Scaling::pct,
     "turns the tile by (value - 50) x 7.2 degrees (-360..360), counter-clockwise above 50; 50 keeps it"},
    {Control::slider5, "Tilt", 0, 1000, Scaling::pct,
     "tilts the tile in perspective: the bottom edge wider than the top and the right edge taller than the "
     "left by up to (value - 50) / 50 of the tile (narrower, shorter below 50); 50 keeps it"},
    {Control::slider6, "Scale", 0, 1000, Scaling::pct,
     "the tile's size in percent of its picture (each side at least 5 pixels); 100 keeps it"},
    {Control::flag1, "Zoom Out", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the eight-face kaleidoscope the tile always gets shows it scaled down "
     "twice"},
    {Control::flag2, "Twirl", 0, 1, Scaling::raw,
     "on: three by three twirls of 360 degrees, all the same way"},
};

}  // namespace mrl
