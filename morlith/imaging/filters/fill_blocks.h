// Fills that tile the page with a picture from elsewhere: "Pattern Explorer"
// (an effect-script file's picture, kept between calls, through the tile
// transforms of "Patternizer") and "Clip Fill" (the clipboard's image).
#pragma once

#include <cstdint>
#include <string>

#include "morlith/core/page/alloc.h"
#include "morlith/imaging/filter_table.h"
#include "morlith/imaging/filters/patternizer_blocks.h"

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

inline constexpr ControlInfo kPatternExplorerOwnControls[] = {
    {Control::path, "Pattern", 0, 0, Scaling::raw},
};
// The tile transforms' controls, then the script that makes the picture.
inline constexpr auto kPatternExplorerControls =
    joined_controls(kPatternTileControls, kPatternExplorerOwnControls);

inline constexpr ControlInfo kClipFillControls[] = {
    {Control::slider1, "Scale"},
    {Control::slider2, "Opacity"},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
};

}  // namespace mrl
