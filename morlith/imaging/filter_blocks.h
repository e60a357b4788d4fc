// The filter blocks the name table points at, by family.
#pragma once

#include "morlith/imaging/filter_settings.h"

namespace mrl {

// Buffer blocks: work buffer style1 (0..3).
void BlockCopyToBuffer(FilterRun& run);
void BlockSwapWithBuffer(FilterRun& run);
void BlockLoadFromBuffer(FilterRun& run);
void BlockMergeFromBuffer(FilterRun& run);

// Blurs.
void BlockBlur(FilterRun& run);
void BlockBoxBlur(FilterRun& run);

// Geometry.
void BlockHorizontalFlip(FilterRun& run);
void BlockVerticalFlip(FilterRun& run);
void BlockRotate(FilterRun& run);

// Noise removal.
void BlockDenoise(FilterRun& run);

}  // namespace mrl
