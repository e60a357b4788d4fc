// The work-buffer blocks: work buffer style1 (0..3) between runs.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Each block asks alloc_work_buffer for buffer style1 and does nothing when it returns null.
void BlockCopyToBuffer(FilterRun& run);
// Copies the buffer to the filter destination before overwriting the buffer with the current
// layer, so the old buffer contents are what get loaded.
void BlockSwapWithBuffer(FilterRun& run);
void BlockLoadFromBuffer(FilterRun& run);
void BlockMergeFromBuffer(FilterRun& run);

inline constexpr ControlInfo kBufferNumberControls[] = {
    {Control::style1, "Buffer number", 0, 3, Scaling::raw,
     "the work buffer 0..3 that keeps the layer between runs"},
};
inline constexpr ControlInfo kMergeFromBufferControls[] = {
    {Control::slider1, "Opacity"},
    {Control::style1, "Buffer number", 0, 3, Scaling::raw,
     "the work buffer 0..3 that keeps the layer between runs"},
    {Control::style2, "Mix Mode", 0, 26, Scaling::raw, kBlendModeCodeMeaning},
};

}  // namespace mrl
