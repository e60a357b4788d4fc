// Blocks that run one in-house kernel on the current layer with every
// setting forwarded. The blurs and despeckles work on premultiplied colour so
// that transparent pixels do not bleed their colour; the tone, threshold and
// relief kernels see the layer's colour as it is.
#include "morlith/imaging/block_shapes.h"
#include "morlith/imaging/filter_blocks.h"

namespace mrl {

void BlockAntiAlias(FilterRun& run) { kernel_block(run.s, "Anti Alias", true); }
void BlockSmartBlur(FilterRun& run) { kernel_block(run.s, "Noise Reduction", true); }
void BlockAdaptiveBlur(FilterRun& run) { kernel_block(run.s, "Adaptive Blur", true); }
void BlockDetailBlur(FilterRun& run) { kernel_block(run.s, "Detail Blur", true); }
void BlockValueBlur(FilterRun& run) { kernel_block(run.s, "Value Blur", true); }
void BlockNoiseReduction(FilterRun& run) { kernel_block(run.s, "Noise Reduction", true); }
void BlockNoiseReductionRGB(FilterRun& run) { kernel_block(run.s, "Noise Reduction RGB", true); }

void BlockHyperContrast(FilterRun& run) { kernel_block(run.s, "Hyper Contrast", false); }
void BlockAdjustLab(FilterRun& run) { kernel_block(run.s, "Adjust Lab", false); }
void BlockBasicThreshold(FilterRun& run) { kernel_block(run.s, "Basic Threshold", false); }
void BlockAlphaEdgeColor(FilterRun& run) { kernel_block(run.s, "Alpha Edge Color", false); }
void BlockLineArtCleaner(FilterRun& run) { kernel_block(run.s, "Line Art Cleaner", false); }
void BlockBasRelief(FilterRun& run) { kernel_block(run.s, "Bas Relief", false); }

}  // namespace mrl
