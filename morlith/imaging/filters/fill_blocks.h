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
    {Control::path, "Pattern", 0, 0, Scaling::raw,
     "the effect-script file whose picture is tiled; it is rendered again only when the path changes"},
};
// The tile transforms' controls, then the script that makes the picture.
inline constexpr auto kPatternExplorerControls =
    joined_controls(kPatternTileControls, kPatternExplorerOwnControls);

inline constexpr ControlInfo kClipFillControls[] = {
    {Control::slider1, "Scale", 0, 1000, Scaling::pct,
     "the clipboard picture's size, 0..100 % (each side at least 4 pixels); exactly 100 % tiles it as it "
     "is"},
    {Control::slider2, "Opacity", 0, 1000, Scaling::pct, kMergeOpacityMeaning},
    {Control::style1, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
};

}  // namespace mrl
