// Fills that tile the page with a picture from elsewhere: "Pattern Explorer"
// (an effect-script file's picture, kept between calls, through the tile
// transforms of "Patternizer") and "Clip Fill" (the clipboard's image).
#pragma once

#include <cstdint>
#include <string>

#include "morlith/core/page/alloc.h"
#include "morlith/imaging/filter_table.h"

namespace mrl {

// The last picture "Pattern Explorer" rendered and the script path it came
// from. The path is kept whole (no fixed-size field) and is cleared whenever
// the picture is dropped, so that a path whose picture is gone renders again.
struct PatternExplorerCache {
  std::string path;
  HeapBytes image;  // RGBA32 from the undo-reducing allocator, or null
  int32_t width = 0, height = 0;
};
extern PatternExplorerCache g_pattern_explorer;

void free_pattern_explorer_cache();

void BlockPatternExplorer(FilterRun& run);
void BlockClipFill(FilterRun& run);

inline constexpr ControlInfo kPatternExplorerControls[] = {
    {Control::slider1, "Wave Amplitude"},
    {Control::slider2, "Wave Length"},
    {Control::slider3, "Distortion"},
    {Control::slider4, "Rotation"},
    {Control::slider5, "Tilt"},
    {Control::slider6, "Scale"},
    {Control::flag1, "Zoom Out", 0, 1, Scaling::raw},
    {Control::flag2, "Twirl", 0, 1, Scaling::raw},
    {Control::path, "Pattern", 0, 0, Scaling::raw},
};

inline constexpr ControlInfo kClipFillControls[] = {
    {Control::slider1, "Scale"},
    {Control::slider2, "Opacity"},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw},
};

}  // namespace mrl
