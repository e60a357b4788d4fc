// The work-buffer blocks: work buffer style1 (0..3) between runs.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockCopyToBuffer(FilterRun& run);
void BlockSwapWithBuffer(FilterRun& run);
void BlockLoadFromBuffer(FilterRun& run);
void BlockMergeFromBuffer(FilterRun& run);

inline constexpr const char* kBufferNumberMeaning =
    "0..3 picks \"Buffer 1\" to \"Buffer 4\", kept between runs (a new one is transparent); another "
    "number does nothing";

inline constexpr ControlInfo kBufferNumberControls[] = {
    {Control::style1, "Buffer number", 0, 3, Scaling::raw, kBufferNumberMeaning},
};
// The merge leaves the buffer's alpha multiplied by the mask and texture.
inline constexpr ControlInfo kMergeFromBufferControls[] = {
    {Control::slider1, "Opacity", 0, 1000, Scaling::pct, kMergeOpacityMeaning},
    {Control::style1, "Buffer number", 0, 3, Scaling::raw, kBufferNumberMeaning},
    {Control::style2, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
};

}  // namespace mrl
