// Tone and colour blocks: brightness, contrast and levels, histograms,
// saturation and hue, colour balance, toning, thresholds, and the photo-pop
// chain that other families run as a step.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

// The photo-pop chain on the current layer: the layer's colour sharpened
// (sharpen level 5) through the RGB24 buffers; IPLSrcBuffer32 refilled; when
// the low byte of `twice` is 1, "Hyper Contrast" at 0.001 once; "Hyper
// Contrast" at level / 1000; each loaded from IPLDstBuffer32 and refilled;
// then IPLSrcBuffer32 saturated by the saturation factor of `saturation`
// (percent) and loaded. Afterwards IPLDstBuffer32 holds the last contrast
// step and IPLSrcBuffer32 the saturated layer. Nothing happens unless both
// filter buffers exist. Failed calls are noted on the run.
void photo_pop(FilterRun& run, int32_t level, double saturation, int32_t twice);

void BlockBrightnessContrast(FilterRun& run);
void BlockLevels(FilterRun& run);
void BlockNormalize(FilterRun& run);
void BlockToneMapping(FilterRun& run);
void BlockContrastMask(FilterRun& run);
void BlockPhotoDetailer(FilterRun& run);
void BlockSigmoidalContrast(FilterRun& run);
void BlockColorContrast(FilterRun& run);
void BlockDarkness(FilterRun& run);
void BlockPhotoPop(FilterRun& run);
void BlockGamma(FilterRun& run);
void BlockHistogramEqualize(FilterRun& run);
void BlockHistogramStretch(FilterRun& run);
void BlockHistogramEqualizePerChannel(FilterRun& run);  // "... PHASED OUT"
void BlockHistogramStretchPerChannel(FilterRun& run);
void BlockBrightnessHistogramStretchHSL(FilterRun& run);
void BlockColorize(FilterRun& run);
void BlockReduceColors(FilterRun& run);
void BlockAdjustColorBalance(FilterRun& run);
void BlockAdjustHSL(FilterRun& run);
void BlockAdjustHSV(FilterRun& run);
void BlockDuotone(FilterRun& run);
void BlockGrayscale(FilterRun& run);
void BlockVibrance(FilterRun& run);
void BlockHyperSaturation(FilterRun& run);
void BlockNegative(FilterRun& run);
void BlockPosterize(FilterRun& run);
void BlockSolarize(FilterRun& run);
void BlockThreshold(FilterRun& run);
void BlockTint(FilterRun& run);
void BlockWatercolorTint(FilterRun& run);

inline constexpr ControlInfo kBrightnessContrastControls[] = {
    {Control::slider1, "Brightness"},
    {Control::slider2, "Contrast"},
};
inline constexpr ControlInfo kLevelsControls[] = {
    {Control::slider1, "Input Level Low"},
    {Control::slider2, "Input Level High"},
    {Control::slider3, "Output Level Low"},
    {Control::slider4, "Output Level High"},
    {Control::flag1, "Red Channel", 0, 1, Scaling::raw},
    {Control::flag2, "Green Channel", 0, 1, Scaling::raw},
    {Control::flag3, "Blue Channel", 0, 1, Scaling::raw},
    {Control::flag4, "Alpha Channel", 0, 1, Scaling::raw},
    {Control::flag5, "Auto Input Levels", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kToneMappingControls[] = {
    {Control::slider1, "Constract Reduction"},
    {Control::slider2, "Size"},
    {Control::slider3, "Blur"},
};
inline constexpr ControlInfo kContrastMaskControls[] = {
    {Control::slider1, "Strength"},
    {Control::flag1, "Higher Contrast", 0, 1, Scaling::raw},
    {Control::style1, "Style", 0, 3, Scaling::raw,
     "0 \"Mode 1\", 1 \"Mode 2\", 2 \"Mode 3\", 3 \"Linear Adjust\""},
};
inline constexpr ControlInfo kPhotoDetailerControls[] = {
    {Control::slider1, "Detail"},
    {Control::slider2, "Contrast", 0, 1000, Scaling::fraction},
    {Control::slider3, "Saturation"},
    {Control::slider4, "Edge Detail", 0, 1000, Scaling::raw},
    {Control::style1, "Contrast Style", 0, 3, Scaling::raw,
     "0 \"Mode 1\", 1 \"Mode 2\", 2 \"Mode 3\", 3 \"Linear Adjust\""},
};
inline constexpr ControlInfo kSigmoidalContrastControls[] = {
    {Control::slider1, "Strength"},
    {Control::flag1, "Sharpen", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kColorContrastControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::fraction},
    {Control::style1, "Style", 0, 1, Scaling::raw, "0 \"Mode 1\", 1 \"Mode 2\""},
};
inline constexpr ControlInfo kDarknessControls[] = {{Control::slider1, "Level"}};
inline constexpr ControlInfo kPhotoPopControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::fraction},
    {Control::slider2, "Saturation"},
    {Control::flag1, "Super Contrast", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kGammaControls[] = {{Control::slider1, "Gamma Adjustment"}};
inline constexpr ControlInfo kHistogramEqualizeControls[] = {
    {Control::slider1, "Low Threshold"},
    {Control::slider2, "High Threshold"},
};
inline constexpr ControlInfo kHistogramStretchControls[] = {
    {Control::slider1, "Low Limit"},
    {Control::slider2, "High Limit"},
};
inline constexpr ControlInfo kColorizeControls[] = {
    {Control::slider1, "Red"},
    {Control::slider2, "Green"},
    {Control::slider3, "Blue"},
};
inline constexpr ControlInfo kReduceColorsControls[] = {
    {Control::flag1, "Dither", 0, 1, Scaling::raw},
    {Control::style1, "Color Count", 0, 8, Scaling::raw,
     "the number of colours: 0 two, 1 three, 2 four, 3 eight, 4 16, 5 32, 6 64, 7 128, 8 256"},
};
inline constexpr ControlInfo kAdjustColorBalanceControls[] = {
    {Control::slider1, "Red Adjustment"},
    {Control::slider2, "Green Adjustment"},
    {Control::slider3, "Blue Adjustment"},
    {Control::slider4, "Density"},
    {Control::flag1, "Midtones", 0, 1, Scaling::raw},
    {Control::flag2, "Shadows", 0, 1, Scaling::raw},
    {Control::flag3, "Highlights", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kAdjustHSLControls[] = {
    {Control::slider1, "Hue"},
    {Control::slider2, "Saturation"},
    {Control::slider3, "Luminance"},
};
inline constexpr ControlInfo kAdjustHSVControls[] = {
    {Control::slider1, "Hue"},
    {Control::slider2, "Saturation"},
    {Control::slider3, "Value"},
};
inline constexpr ControlInfo kDuotoneControls[] = {{Control::slider1, "Tone"}};
inline constexpr ControlInfo kVibranceControls[] = {{Control::slider1, "Adjustment"}};
inline constexpr ControlInfo kHyperSaturationControls[] = {{Control::slider1, "Saturation"}};
inline constexpr ControlInfo kThresholdControls[] = {
    {Control::slider1, "Minimum"},
    {Control::slider2, "Maximum"},
};
inline constexpr ControlInfo kTintControls[] = {{Control::slider1, "Adjust Tint"}};
inline constexpr ControlInfo kWatercolorTintControls[] = {
    {Control::slider1, "Amount"},
    {Control::flag1, "Increase contrast", 0, 1, Scaling::raw},
    {Control::flag2, "Lighten image", 0, 1, Scaling::raw},
};

}  // namespace mrl
