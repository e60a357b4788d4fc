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

// Brightness and contrast are each the slider percent x 0.02 - 1, rounded to single precision, so
// 50 gives 0 and 0..100 spans -1..1. The imaging layer rewrites IPLSrcBuffer32 in place, and a
// false return is noted on the run.
void BlockBrightnessContrast(FilterRun& run);
// Builds both 256-entry tables on each run, from sliders 1 and 2 x 2.559 or, with flag5 on, from
// the brightness histogram. If the automatic range has lo not below hi, the chosen channels get no
// input table, only the output one. A failed histogram or table pass fails the page step.
void BlockLevels(FilterRun& run);
// Reads no settings. It hands MagickWand's normalize to magick_block.
void BlockNormalize(FilterRun& run);
// Works on RGB24 copies. The reduction is 2 x pct + 8, the size is the truncated percent and the
// blur is pct x 0.009 + 0.1, so all sliders at 50 give 108, 50 and 0.55.
void BlockToneMapping(FilterRun& run);
// Style1 picks the mask: 0..2 are listed, and any other value, negatives too, runs the flat grey
// of "Linear Adjust". Flag1's low byte is passed as the mask byte, which only style 0 reads.
void BlockContrastMask(FilterRun& run);
// The order matters. The contrast mask runs first with mask byte 0, then photo_pop without the
// extra pass. IPLDstBuffer32 then still holds the last contrast step, which is inverted,
// value-blurred (second value 1000 minus Edge Detail) and composited in mode 27.
void BlockPhotoDetailer(FilterRun& run);
// The contrast is pct x 0.2, so 100 gives 20. Flag1 chooses sharpening.
void BlockSigmoidalContrast(FilterRun& run);
// Style 0 composites the inverted grey in mode 13 and style 1 in mode 11. Other styles lay nothing
// but still run "Hyper Contrast" at slider1's raw value.
void BlockColorContrast(FilterRun& run);
// The blue-shift factor is 1 - pct / 100: 1 at 0, 0.5 at 50, 0 at 100.
void BlockDarkness(FilterRun& run);
// Refills IPLSrcBuffer32 before photo_pop, which refills it again after sharpening. A low byte of
// 1 in flag[0] adds the contrast pass at strength 1.
void BlockPhotoPop(FilterRun& run);
// The gamma is pct x 0.02 in single precision: 50 gives 1.0, 100 gives 2.0.
void BlockGamma(FilterRun& run);
// The band ends are truncated pct x 2.559, so 50 gives 127 and 100 gives 255, applied over RGBA.
void BlockHistogramEqualize(FilterRun& run);
// The limits go through as unscaled percents in double.
void BlockHistogramStretch(FilterRun& run);
// Takes the same band ends as the brightness variant, but equalises each channel through the
// per-channel call.
void BlockHistogramEqualizePerChannel(FilterRun& run);  // "... PHASED OUT"
// Takes the same unscaled percent limits, stretched per channel over RGBA.
void BlockHistogramStretchPerChannel(FilterRun& run);
// Takes the same unscaled percents, with the stretch done in HSL.
void BlockBrightnessHistogramStretchHSL(FilterRun& run);
// Refills IPLSrcBuffer32, then passes effect-script parameters 3, 4 and 5 as each slider x 2.559,
// truncated.
void BlockColorize(FilterRun& run);
// Style1 indexes the nine counts. Anything outside 0..8 gives 4 colours.
void BlockReduceColors(FilterRun& run);
// Each shift is the truncated pct - 50 (-50..50). A range whose flag is off passes zeros for all
// three channels. The density is shifted the same way and always sent.
void BlockAdjustColorBalance(FilterRun& run);
// The hue turn is the truncated pct x 3.6 - 180, so 75 gives 90 degrees. The saturation and
// lightness shifts are 2 x pct - 100. The step always reports success, so nothing is ever noted.
void BlockAdjustHSL(FilterRun& run);
// Takes the same shifts as the HSL block, with value in place of lightness.
void BlockAdjustHSV(FilterRun& run);
// The tone comes from HSL at hue pct x 3.6 with saturation and lightness 0.5. For example, 33
// gives about 118.8 degrees.
void BlockDuotone(FilterRun& run);
// Reads IPLSrcBuffer32 without refilling it. The grey plane fills red, green and blue of
// IPLDstBuffer24, which is freed afterwards whether or not the calls succeed.
void BlockGrayscale(FilterRun& run);
// The amount is pct x 0.2 - 10 (-10..10), applied to premultiplied colour in IPLSrcBuffer32.
void BlockVibrance(FilterRun& run);
// For example, 75 gives a factor of 1 + 25 x 0.18 = 5.5.
void BlockHyperSaturation(FilterRun& run);
// RGB24 in place, options 0.
void BlockNegative(FilterRun& run);
// RGB24 in place, no settings read.
void BlockPosterize(FilterRun& run);
// RGB24 in place, options 0.
void BlockSolarize(FilterRun& run);
// The bounds are truncated pct x 2.55, so 100 gives 255 and 50 gives 127.
void BlockThreshold(FilterRun& run);
// The tint is the truncated pct x 3.6 - 180: -180 at 0, 0 at 50, 180 at 100.
void BlockTint(FilterRun& run);
// The amount is pct / 100. The option bits are 1 for flag1 and 2 for flag2, so both on give 3.
void BlockWatercolorTint(FilterRun& run);

// Meanings the blocks' controls share.
inline constexpr const char* kContrastMaskStrengthMeaning =
    "the mask's size: a blur of value / 18 + 2 pixels (\"Mode 1\"), of value x 0.4 + 0.6 pixels (\"Mode "
    "2\"), a smoothing radius of value pixels (\"Mode 3\"); in \"Linear Adjust\" the grey laid over, "
    "darker below 50 and lighter above";
// Matches contrast_mask, which sends every style outside 0..2 to the flat grey.
inline constexpr const char* kContrastMaskStyleMeaning =
    "the mask laid over the picture in soft light: 0 \"Mode 1\" its blurred inverted brightness, 1 \"Mode "
    "2\" its blurred inverted grey, 2 \"Mode 3\" the inverted grey of a smoothed copy, 3 \"Linear Adjust\" "
    "a flat grey; other values as 3";
// BlockLevels tests flags 1..4 for red, green, blue and alpha, in that order.
inline constexpr const char* kLevelsChannelMeaning =
    "on (any bit of the low byte): the levels change this channel; off: it stays";
inline constexpr const char* kBandEndMeaning =
    "an end of the band of levels that is equalised, value x 2.559 (0..255): values inside the band are "
    "spread over it, values outside stay; the ends may come in either order";
inline constexpr const char* kStretchLowMeaning =
    "the percentile (0..100) whose value becomes 0; the darker values become 0 too";
inline constexpr const char* kStretchHighMeaning =
    "the percentile (0..100) whose value becomes 255, the lighter values too; when that value is not "
    "above the one of \"Low Limit\", the picture stays";
inline constexpr const char* kColorizeChannelMeaning =
    "this channel of the colour, value x 2.559 (0..255): every pixel takes the colour's hue and "
    "saturation and keeps its lightness; a grey colour makes the picture grey";
inline constexpr const char* kBalanceShiftMeaning =
    "moves this channel in the ticked ranges by up to (value - 50) x 2.55 levels, toward the opposite "
    "colour below 50; 50 keeps it";
inline constexpr const char* kHueShiftMeaning =
    "turns the hue by (value - 50) x 3.6 degrees, in whole degrees (-180..180); 50 keeps it, up to the "
    "rounding of the colour-space round trip";

inline constexpr ControlInfo kBrightnessContrastControls[] = {
    {Control::slider1, "Brightness", 0, 1000, Scaling::pct,
     "adds (value - 50) x 5.1 to every colour value (-255..255); 50 keeps it"},
    {Control::slider2, "Contrast", 0, 1000, Scaling::pct,
     "scales the colours about mid-grey by value / 50 below 50 (0 flat grey) and by 50 / (100 - value) "
     "above (100 a threshold); 50 keeps them"},
};
// The flag order here must match BlockLevels' loop, where channel c reads flag c + 1 and flag5 is
// the automatic switch.
inline constexpr ControlInfo kLevelsControls[] = {
    {Control::slider1, "Input Level Low", 0, 1000, Scaling::pct,
     "the input level that becomes black, value x 2.559 (0..255); the levels below it become 0"},
    {Control::slider2, "Input Level High", 0, 1000, Scaling::pct,
     "the input level that becomes white, value x 2.559; from it on 255, mid-grey halfway between the "
     "two; at or below \"Input Level Low\" the input is a threshold there"},
    {Control::slider3, "Output Level Low", 0, 1000, Scaling::pct,
     "the level black becomes, value x 2.559 (0..255)"},
    {Control::slider4, "Output Level High", 0, 1000, Scaling::pct,
     "the level white becomes, value x 2.559 (0..255); below \"Output Level Low\" the levels are "
     "inverted"},
    {Control::flag1, "Red Channel", 0, 1, Scaling::raw, kLevelsChannelMeaning},
    {Control::flag2, "Green Channel", 0, 1, Scaling::raw, kLevelsChannelMeaning},
    {Control::flag3, "Blue Channel", 0, 1, Scaling::raw, kLevelsChannelMeaning},
    {Control::flag4, "Alpha Channel", 0, 1, Scaling::raw, kLevelsChannelMeaning},
    {Control::flag5, "Auto Input Levels", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the input levels cut 1 % of the pixels at each end of the brightness "
     "histogram, in place of the input sliders; a page of one brightness is not stretched"},
};
inline constexpr ControlInfo kToneMappingControls[] = {
    {Control::slider1, "Constract Reduction", 0, 1000, Scaling::pct,
     "how far large bright and dark areas come toward mid-grey: their distance from it divided by 1.08 + "
     "value / 50"},
    {Control::slider2, "Size", 0, 1000, Scaling::pct,
     "the size of those areas: a Gaussian of 1 + trunc(value) / 2 pixels"},
    {Control::slider3, "Blur", 0, 1000, Scaling::pct,
     "how much of an area's level is its blurred brightness, 0.1 + value x 0.009 (0.1..1); the rest is "
     "the pixel's own"},
};
// Style1 runs 0..3 here, and the code treats any value above 2 as "Linear Adjust".
inline constexpr ControlInfo kContrastMaskControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct, kContrastMaskStrengthMeaning},
    {Control::flag1, "Higher Contrast", 0, 1, Scaling::raw,
     "on (any bit of the low byte, \"Mode 1\" only): halves the mask's pull, keeping more of the "
     "picture's contrast"},
    {Control::style1, "Style", 0, 3, Scaling::raw, kContrastMaskStyleMeaning},
};
// Slider2 and slider4 are read raw by BlockPhotoDetailer, as the contrast level and the blur's
// second value.
inline constexpr ControlInfo kPhotoDetailerControls[] = {
    {Control::slider1, "Detail", 0, 1000, Scaling::pct, kContrastMaskStrengthMeaning},
    {Control::slider2, "Contrast", 0, 1000, Scaling::fraction, kContrastCurveMeaning},
    {Control::slider3, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::slider4, "Edge Detail", 0, 1000, Scaling::raw,
     "how far the inverted contrast picture is smeared before it is laid over as a texture: more as the value "
     "rises, most at 999; 1000 not at all"},
    {Control::style1, "Contrast Style", 0, 3, Scaling::raw, kContrastMaskStyleMeaning},
};
inline constexpr ControlInfo kSigmoidalContrastControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "the steepness of the S-curve, value x 0.2 (0..20), about a midpoint near black: 0 changes nothing, "
     "higher values brighten (\"Sharpen\" on) or darken the picture more"},
    {Control::flag1, "Sharpen", 0, 1, Scaling::raw,
     "on: the curve raises the contrast, which lightens everything but black; off: lowers it, which "
     "darkens"},
};
// Only styles 0 and 1 lay the inverted grey.
inline constexpr ControlInfo kColorContrastControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::fraction, kContrastCurveMeaning},
    {Control::style1, "Style", 0, 1, Scaling::raw,
     "the inverted grey laid over first: 0 \"Mode 1\" in soft light, 1 \"Mode 2\" in overlay; other values "
     "lay none"},
};
inline constexpr ControlInfo kDarknessControls[] = {
    {Control::slider1, "Level", 0, 1000, Scaling::pct,
     "how dark the moonlit (blue-shifted) picture is: factor 1 - value / 100; 0 still dims and mutes "
     "the colours, 100 is darkest"}};
inline constexpr ControlInfo kPhotoPopControls[] = {
    {Control::slider1, "Contrast", 0, 1000, Scaling::fraction, kContrastCurveMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct, kSaturationFactorMeaning},
    {Control::flag1, "Super Contrast", 0, 1, Scaling::raw, kSuperContrastMeaning},
};
inline constexpr ControlInfo kGammaControls[] = {
    {Control::slider1, "Gamma Adjustment", 0, 1000, Scaling::pct,
     "the gamma, value / 50 (0..2): above 50 brightens, below darkens, 50 keeps the picture; 0 is the "
     "darkest curve"}};
inline constexpr ControlInfo kHistogramEqualizeControls[] = {
    {Control::slider1, "Low Threshold", 0, 1000, Scaling::pct, kBandEndMeaning},
    {Control::slider2, "High Threshold", 0, 1000, Scaling::pct, kBandEndMeaning},
};
inline constexpr ControlInfo kHistogramStretchControls[] = {
    {Control::slider1, "Low Limit", 0, 1000, Scaling::pct, kStretchLowMeaning},
    {Control::slider2, "High Limit", 0, 1000, Scaling::pct, kStretchHighMeaning},
};
inline constexpr ControlInfo kColorizeControls[] = {
    {Control::slider1, "Red", 0, 1000, Scaling::pct, kColorizeChannelMeaning},
    {Control::slider2, "Green", 0, 1000, Scaling::pct, kColorizeChannelMeaning},
    {Control::slider3, "Blue", 0, 1000, Scaling::pct, kColorizeChannelMeaning},
};
// The style range 0..8 matches the nine entries of BlockReduceColors' table.
inline constexpr ControlInfo kReduceColorsControls[] = {
    {Control::flag1, "Dither", 0, 1, Scaling::raw,
     "on: the reduced colours are mixed in dots to hide the banding; off: flat areas"},
    {Control::style1, "Color Count", 0, 8, Scaling::raw,
     "the number of colours: 0 two, 1 three, 2 four, 3 eight, 4 16, 5 32, 6 64, 7 128, 8 256; other "
     "values four"},
};
inline constexpr ControlInfo kAdjustColorBalanceControls[] = {
    {Control::slider1, "Red Adjustment", 0, 1000, Scaling::pct, kBalanceShiftMeaning},
    {Control::slider2, "Green Adjustment", 0, 1000, Scaling::pct, kBalanceShiftMeaning},
    {Control::slider3, "Blue Adjustment", 0, 1000, Scaling::pct, kBalanceShiftMeaning},
    {Control::slider4, "Density", 0, 1000, Scaling::pct,
     "darkens (above 50) or lightens every channel by a curve that keeps black and white: values "
     "squared at 100, square-rooted at 0; 50 keeps them"},
    {Control::flag1, "Midtones", 0, 1, Scaling::raw, "on: the three adjustments move the midtones"},
    {Control::flag2, "Shadows", 0, 1, Scaling::raw, "on: the three adjustments move the shadows"},
    {Control::flag3, "Highlights", 0, 1, Scaling::raw, "on: the three adjustments move the highlights"},
};
inline constexpr ControlInfo kAdjustHSLControls[] = {
    {Control::slider1, "Hue", 0, 1000, Scaling::pct, kHueShiftMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct,
     "adds (value - 50) x 2 percent to the HSL saturation, in whole percent, clamped; grey stays grey; "
     "50 keeps it"},
    {Control::slider3, "Luminance", 0, 1000, Scaling::pct,
     "adds (value - 50) x 2 percent to the HSL lightness, in whole percent, clamped; 50 keeps it"},
};
inline constexpr ControlInfo kAdjustHSVControls[] = {
    {Control::slider1, "Hue", 0, 1000, Scaling::pct, kHueShiftMeaning},
    {Control::slider2, "Saturation", 0, 1000, Scaling::pct,
     "adds (value - 50) x 2 percent to the HSV saturation, in whole percent, clamped; grey stays grey; "
     "50 keeps it"},
    {Control::slider3, "Value", 0, 1000, Scaling::pct,
     "adds (value - 50) x 2 percent to the HSV value, in whole percent, clamped; 50 keeps it"},
};
inline constexpr ControlInfo kDuotoneControls[] = {
    {Control::slider1, "Tone", 0, 1000, Scaling::pct,
     "the hue of the tone, value x 3.6 degrees (0 red, 33 green, 67 blue): each pixel becomes the ramp "
     "from black through the tone to white at its brightness"}};
inline constexpr ControlInfo kVibranceControls[] = {
    {Control::slider1, "Adjustment", 0, 1000, Scaling::pct,
     "raises (above 50) or lowers the saturation of dull colours more than that of bright ones: 100 "
     "doubles it, 0 makes dull colours grey; 50 keeps it"}};
// At 0 the factor is -10, and it crosses 0 where pct x 0.22 = 10, near 45.45.
inline constexpr ControlInfo kHyperSaturationControls[] = {
    {Control::slider1, "Saturation", 0, 1000, Scaling::pct,
     "the saturation factor: 1 at 50 (no change), up to 10 at 100; below, grey at about 45.5 and the "
     "opposite hues, ten times as far, at 0"}};
inline constexpr ControlInfo kThresholdControls[] = {
    {Control::slider1, "Minimum", 0, 1000, Scaling::pct,
     "every channel value, alpha too, below value x 2.55 becomes 0; 0 changes nothing"},
    {Control::slider2, "Maximum", 0, 1000, Scaling::pct,
     "then every value above value x 2.55 becomes 255; 100 changes nothing; below \"Minimum\" the "
     "picture is a threshold at \"Minimum\""},
};
inline constexpr ControlInfo kTintControls[] = {
    {Control::slider1, "Adjust Tint", 0, 1000, Scaling::pct,
     "turns the colours about the grey axis (of YIQ, keeping the brightness) by (value - 50) x 3.6 "
     "degrees; 50 keeps them"}};
inline constexpr ControlInfo kWatercolorTintControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "the wash's strength in percent: detail softens toward the 3 x 3 blur and colour edges darken by "
     "it; 0 keeps the picture"},
    {Control::flag1, "Increase contrast", 0, 1, Scaling::raw,
     "on: raises the contrast about mid-grey by up to half, times the amount"},
    {Control::flag2, "Lighten image", 0, 1, Scaling::raw,
     "on: lightens toward white by up to half, times the amount"},
};

}  // namespace mrl
