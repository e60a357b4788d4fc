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

// In-house kernels through the kernel block (kernel_blocks.cpp): with
// premultiplied colour ...
void BlockAntiAlias(FilterRun& run);
void BlockSmartBlur(FilterRun& run);  // the "Noise Reduction" kernel
void BlockAdaptiveBlur(FilterRun& run);
void BlockDetailBlur(FilterRun& run);
void BlockValueBlur(FilterRun& run);
void BlockNoiseReduction(FilterRun& run);
void BlockNoiseReductionRGB(FilterRun& run);
// ... and on the colour as it is.
void BlockHyperContrast(FilterRun& run);
void BlockAdjustLab(FilterRun& run);
void BlockBasicThreshold(FilterRun& run);
void BlockAlphaEdgeColor(FilterRun& run);
void BlockLineArtCleaner(FilterRun& run);
void BlockBasRelief(FilterRun& run);

}  // namespace mrl
