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

// The controls run_pattern_tile_effects reads, for every fill that runs the
// tile transforms ("Patternizer" reads nothing else).
inline constexpr ControlInfo kPatternTileControls[] = {
    {Control::slider1, "Wave Amplitude"},
    {Control::slider2, "Wave Length"},
    {Control::slider3, "Distortion"},
    {Control::slider4, "Rotation"},
    {Control::slider5, "Tilt"},
    {Control::slider6, "Scale"},
    {Control::flag1, "Zoom Out", 0, 1, Scaling::raw},
    {Control::flag2, "Twirl", 0, 1, Scaling::raw},
};

}  // namespace mrl
