// The filter names in dispatch order, each row the name, its block and,
// where given, what the dialog's controls mean to the block. The order is part
// of the interface: a run compares the name with every row in this order.
#include "morlith/imaging/filter_table.h"

#include <iterator>

#include "morlith/imaging/filters/artistic_blocks.h"
#include "morlith/imaging/filters/blur_blocks.h"
#include "morlith/imaging/filters/buffer_blocks.h"
#include "morlith/imaging/filters/distort_blocks.h"
#include "morlith/imaging/filters/fill_blocks.h"
#include "morlith/imaging/filters/generator_blocks.h"
#include "morlith/imaging/filters/geometry_blocks.h"
#include "morlith/imaging/filters/kernel_filters.h"
#include "morlith/imaging/filters/mask_blocks.h"
#include "morlith/imaging/filters/noise_blocks.h"
#include "morlith/imaging/filters/pattern_blocks.h"
#include "morlith/imaging/filters/patternizer_blocks.h"
#include "morlith/imaging/filters/plugin_blocks.h"
#include "morlith/imaging/filters/relief_blocks.h"
#include "morlith/imaging/filters/script_blocks.h"
#include "morlith/imaging/filters/sharpen_blocks.h"
#include "morlith/imaging/filters/stylize_blocks.h"
#include "morlith/imaging/filters/surface_distort_blocks.h"
#include "morlith/imaging/filters/texture_blocks.h"
#include "morlith/imaging/filters/tone_blocks.h"
#include "morlith/imaging/shapes/kernel_shape.h"

namespace mrl {

namespace {

// Blocks that several names share ("Surface Blur" runs the block of "Noise
// Reduction 2"; each family of backgrounds, texturizers and displacement bumps
// runs the block of its " Utility" name for all five of its names).
constexpr FilterBlock kNoiseReduction2 = BlockNoiseReduction2;
// Holds the one block pointer shared by the five "Backgrounds" rows (Material, Nature, Surface,
// Other, Utility), which also share kBackgroundsControls. The dispatcher compares every row by
// exact name, so a run of "Backgrounds Nature" matches only its own row and calls this block once,
// not five times. The block receives the whole run, whose settings still carry the name, the only
// thing that tells these five rows apart. Pointing one of the rows at another block changes that
// name alone; changing the block here changes all five.
constexpr FilterBlock kBackgrounds = BlockBackgrounds;
// Shared the same way by the five "Texturize Emboss" rows, all with kTexturizeEmbossControls.
// These rows sit together at rows 199 to 203, counted from 1, inside "Generators, fills and
// textures". A sixth name for this block needs only one new row pointing here, though inserting
// that row moves the family ranges in kFilterFamilies.
constexpr FilterBlock kTexturizeEmboss = BlockTexturizeEmboss;
// Same sharing for the five "Texturize Bump" rows, 204 to 208 counted from 1, with
// kTexturizeBumpControls. It is a separate block from kTexturizeEmboss, so the two texturize
// families can behave differently even though their names differ only in the middle word and end
// in the same five words.
constexpr FilterBlock kTexturizeBump = BlockTexturizeBump;
// Same sharing for the five "Displacement Bump" rows, 209 to 213 counted from 1, with
// kDisplacementBumpControls. They are the last rows of the generators family; the next row, "Lua
// Filter", starts the final family at 214.
constexpr FilterBlock kDisplacementBump = BlockDisplacementBump;

}  // namespace

// Each row is a name, its block, optionally about(...) describing the dialog's controls, and
// optionally a requirement flag (kNeedsWorkBuffer, kNeedsScratchLayer, kWritesMask,
// kNeedsClipboard). Names are matched with strcmp, so spelling, spaces and case must equal what
// the dialog sends, and a row with a null block is skipped. kernel_block<Filter, Premultiply::yes>
// runs on premultiplied colour, and ::no runs on the colour as it is. "Smart Blur" and "Noise
// Reduction" name the same instance, kernel_block<FilterNoiseReduction, Premultiply::yes>, but
// carry different controls. Rows such as "Normalize" or "Negative" give no controls description.
const FilterRow kFilterTable[] = {
    // Buffer and artistic filters
    {"Copy to Buffer", BlockCopyToBuffer, about(kBufferNumberControls), kNeedsWorkBuffer},
    {"Swap with Buffer", BlockSwapWithBuffer, about(kBufferNumberControls), kNeedsWorkBuffer},
    {"Load from Buffer", BlockLoadFromBuffer, about(kBufferNumberControls), kNeedsWorkBuffer},
    {"Merge from Buffer", BlockMergeFromBuffer, about(kMergeFromBufferControls), kNeedsWorkBuffer},
    {"Charcoal", BlockCharcoal, about(kCharcoalControls)},
    {"Charcoal 2", BlockCharcoal2, about(kCharcoal2Controls)},
    {"Color Pencil", BlockColorPencil, about(kColorPencilControls)},
    {"Color Pencil 2", BlockColorPencil2, about(kColorPencil2Controls)},
    {"Crayon", BlockCrayon, about(kCrayonControls)},
    {"Pointillism", BlockPointillism, about(kPointillismControls)},
    {"Oil Paint", BlockOilPaint, about(kOilPaintControls)},
    {"Stipple", BlockStipple, about(kStippleControls)},
    {"Watercolor and Ink", BlockWatercolorAndInk, about(kWatercolorAndInkControls)},
    // Blurs
    {"Blur", BlockBlur, about(kBlurControls)},
    {"Blur More", BlockBlurMore, about(kBlurMoreControls)},
    {"Gaussian Blur", BlockGaussianBlur, about(kGaussianBlurControls)},
    {"Box Blur", kernel_block<FilterBoxBlur, Premultiply::yes>, about(kBoxBlurControls)},
    {"Motion Blur", BlockMotionBlur, about(kMotionBlurControls)},
    {"Motion Blur 2", BlockMotionBlur2, about(kMotionBlur2Controls)},
    {"Radial Blur", BlockRadialBlur, about(kRadialBlurControls)},
    {"Radial Blur 2", BlockRadialBlur2, about(kRadialBlur2Controls)},
    {"Zoom Blur", BlockZoomBlur, about(kZoomBlurControls)},
    {"Zoom Blur 2", BlockZoomBlur2, about(kZoomBlur2Controls)},
    {"Anti Alias", kernel_block<FilterAntiAlias, Premultiply::yes>, about(kAntiAliasControls)},
    {"Smart Blur", kernel_block<FilterNoiseReduction, Premultiply::yes>, about(kSmartBlurControls)},
    {"Surface Blur", kNoiseReduction2, about(kNoiseReduction2Controls)},
    {"Noise Reduction 2", kNoiseReduction2, about(kNoiseReduction2Controls)},
    {"Adaptive Blur", kernel_block<FilterAdaptiveBlur, Premultiply::yes>, about(kAdaptiveBlurControls)},
    {"Detail Blur", kernel_block<FilterDetailBlur, Premultiply::yes>, about(kDetailBlurControls)},
    {"Value Blur", kernel_block<FilterValueBlur, Premultiply::yes>, about(kValueBlurControls)},
    {"Haze Blur", BlockHazeBlur, about(kHazeBlurControls)},
    // Tone and colour adjustments
    {"Brightness and Contrast", BlockBrightnessContrast, about(kBrightnessContrastControls)},
    {"Levels", BlockLevels, about(kLevelsControls)},
    {"Normalize", BlockNormalize},
    {"Tone Mapping", BlockToneMapping, about(kToneMappingControls)},
    {"Sigmoidal Contrast", BlockSigmoidalContrast, about(kSigmoidalContrastControls)},
    {"Contrast Mask", BlockContrastMask, about(kContrastMaskControls)},
    {"Hyper Contrast", kernel_block<FilterHyperContrast, Premultiply::no>, about(kHyperContrastControls)},
    {"Color Contrast", BlockColorContrast, about(kColorContrastControls)},
    {"Darkness", BlockDarkness, about(kDarknessControls)},
    {"Photo Pop", BlockPhotoPop, about(kPhotoPopControls)},
    {"Photo Detailer", BlockPhotoDetailer, about(kPhotoDetailerControls)},
    {"Gamma", BlockGamma, about(kGammaControls)},
    {"Histogram Equalize", BlockHistogramEqualize, about(kHistogramEqualizeControls)},
    {"Histogram Stretch", BlockHistogramStretch, about(kHistogramStretchControls)},
    {"Histogram Equalize PHASED OUT", BlockHistogramEqualizePerChannel, about(kHistogramEqualizeControls)},
    {"Histogram Stretch PHASED OUT", BlockHistogramStretchPerChannel, about(kHistogramStretchControls)},
    {"Brightness Histogram Stretch HSL", BlockBrightnessHistogramStretchHSL,
     about(kHistogramStretchControls)},
    {"Colorize", BlockColorize, about(kColorizeControls)},
    {"Reduce Colors", BlockReduceColors, about(kReduceColorsControls)},
    {"Adjust Color Balance", BlockAdjustColorBalance, about(kAdjustColorBalanceControls)},
    {"Adjust HSL", BlockAdjustHSL, about(kAdjustHSLControls)},
    {"Adjust HSV", BlockAdjustHSV, about(kAdjustHSVControls)},
    {"Adjust Lab", kernel_block<FilterAdjustLab, Premultiply::no>, about(kAdjustLabControls)},
    {"Channel", kernel_block<FilterChannel, Premultiply::no>, about(kChannelControls)},
    {"Fader", kernel_block<FilterFader, Premultiply::no>, about(kFaderControls)},
    {"Adjust RGBA", kernel_block<FilterAdjustRGBA, Premultiply::no>, about(kAdjustRGBAControls)},
    {"Duotone", BlockDuotone, about(kDuotoneControls)},
    {"Grayscale", BlockGrayscale},
    {"Vibrance", BlockVibrance, about(kVibranceControls)},
    {"Hyper Saturation", BlockHyperSaturation, about(kHyperSaturationControls)},
    {"Negative", BlockNegative},
    {"Posterize", BlockPosterize},
    {"Solarize", BlockSolarize},
    {"Basic Threshold", kernel_block<FilterBasicThreshold, Premultiply::no>, about(kBasicThresholdControls)},
    {"Alpha Edge Color", kernel_block<FilterAlphaEdgeColor, Premultiply::no>, about(kAlphaEdgeColorControls)},
    {"Threshold", BlockThreshold, about(kThresholdControls)},
    {"Line Art Cleaner", kernel_block<FilterLineArtCleaner, Premultiply::no>, about(kLineArtCleanerControls)},
    {"Clamp", kernel_block<FilterClamp, Premultiply::no>, about(kClampControls)},
    {"Tint", BlockTint, about(kTintControls)},
    {"Watercolor Tint", BlockWatercolorTint, about(kWatercolorTintControls)},
    // Distortions and warps
    {"Elliptical", BlockElliptical, about(kEllipticalControls)},
    {"Lens", BlockLens, about(kLensControls)},
    {"Marble OLD", BlockMarbleOld, about(kMarbleOldControls)},
    {"Marble", BlockMarble, about(kMarbleControls)},
    {"Distort by Scratch Layer", BlockDistortByScratchLayer, about(kScratchLayerControls),
     kNeedsScratchLayer},
    {"Offset", BlockOffset, about(kOffsetControls)},
    {"Perspective", BlockPerspective, about(kPerspectiveControls)},
    {"Warp", BlockWarp, about(kWarpControls)},
    {"Warp Edge", BlockWarpEdge, about(kWarpEdgeControls)},
    {"Warp 3 Point", BlockWarp3Point, about(kWarp3PointControls)},
    {"Stretch", BlockStretch, about(kStretchControls)},
    {"Stretch Edge", BlockStretchEdge, about(kStretchEdgeControls)},
    {"Vertical Pivot", BlockVerticalPivot, about(kVerticalPivotControls)},
    {"Horizontal Pivot", BlockHorizontalPivot, about(kHorizontalPivotControls)},
    {"Skew", BlockSkew, about(kSkewControls)},
    {"Pinch", BlockPinch, about(kPinchControls)},
    {"Ripple", BlockRipple, about(kRippleControls)},
    {"Spin", BlockSpin, about(kSpinControls)},
    {"Spin Wave", BlockSpinWave, about(kSpinWaveControls)},
    {"Wave", BlockWave, about(kWaveControls)},
    {"Wow", BlockWow, about(kWowControls)},
    {"Zig Zag", BlockZigZag, about(kZigZagControls)},
    {"Twirl", BlockTwirl, about(kTwirlControls)},
    {"Sine Distortion", BlockSineDistortion, about(kSineDistortionControls)},
    {"Kaleidoscope", BlockKaleidoscope, about(kKaleidoscopeControls)},
    // Mask and pattern filters
    {"Mask Generate HSL", BlockMaskGenerateHSL, about(kMaskGenerateHSLControls), kWritesMask},
    {"Mask Detail", BlockMaskDetail, about(kMaskDetailControls), kWritesMask},
    {"Mask High Low", BlockMaskHighLow, about(kMaskHighLowControls), kWritesMask},
    {"Patternizer", BlockPatternizer, about(kPatternTileControls)},
    {"Scratch", BlockScratch, about(kScratchControls)},
    {"Waves", BlockWaves, about(kWavesControls)},
    {"Divider", BlockDivider, about(kDividerControls)},
    {"Carpet", BlockCarpet, about(kCarpetControls)},
    {"Glass", BlockGlass, about(kGlassControls)},
    {"Voxel", BlockVoxel, about(kVoxelControls)},
    // Geometry, noise and sharpening
    {"Zoom", BlockZoom, about(kZoomControls)},
    {"Reduce", BlockReduce, about(kReduceControls)},
    {"Rotate", BlockRotate, about(kRotateControls)},
    {"Horizontal Flip", BlockHorizontalFlip},
    {"Vertical Flip", BlockVerticalFlip},
    {"Tilt", BlockTilt, about(kTiltControls)},
    {"Seamless", BlockSeamless, about(kSeamlessControls)},
    {"Noise Reduction", kernel_block<FilterNoiseReduction, Premultiply::yes>, about(kNoiseReductionControls)},
    {"Noise Reduction RGB", kernel_block<FilterNoiseReductionRGB, Premultiply::yes>,
     about(kNoiseReductionRGBControls)},
    {"Denoise", BlockDenoise},
    {"Despeckle", BlockDespeckle},
    {"Dust and Scratches", BlockDustAndScratches, about(kDustAndScratchesControls)},
    {"Add Gaussian Noise", BlockAddGaussianNoise, about(kAddNoiseControls)},
    {"Add Negative Exponential Noise", BlockAddNegativeExponentialNoise, about(kAddNoiseControls)},
    {"Add Rayleigh Noise", BlockAddRayleighNoise, about(kAddNoiseControls)},
    {"Add Uniform Noise", BlockAddUniformNoise, about(kAddNoiseControls)},
    {"Radiant", BlockRadiant, about(kRadiantControls)},
    {"Radiant 2", BlockRadiant2, about(kRadiant2Controls)},
    {"Halftone", BlockHalftone, about(kHalftoneControls)},
    {"Mosaic", BlockMosaic, about(kMosaicControls)},
    {"Color Noise", BlockColorNoise, about(kColorNoiseControls)},
    {"Hugo Noise", BlockHugoNoise, about(kHugoNoiseControls)},
    {"Perlin Noise", BlockPerlinNoise, about(kPerlinNoiseControls)},
    {"Sharpen", BlockSharpen, about(kSharpenControls)},
    {"Sharpen More", BlockSharpenMore, about(kSharpenMoreControls)},
    {"Unsharp Mask", BlockUnsharpMask, about(kUnsharpMaskControls)},
    {"Adaptive Unsharp Mask", BlockAdaptiveUnsharpMask, about(kAdaptiveUnsharpMaskControls)},
    {"Adaptive Sharpen", BlockAdaptiveSharpen, about(kAdaptiveSharpenControls)},
    {"Enhance Detail", BlockEnhanceDetail, about(kEnhanceDetailControls)},
    // Stylize and edge filters
    {"Bevel", BlockBevel, about(kBevelControls)},
    {"Bas Relief", kernel_block<FilterBasRelief, Premultiply::no>, about(kBasReliefControls)},
    {"Crackle", BlockCrackle, about(kCrackleControls)},
    {"Drop Shadow", BlockDropShadow, about(kDropShadowControls)},
    {"Emboss", BlockEmboss, about(kEmbossControls)},
    {"Fingerprint", BlockFingerprint, about(kFingerprintControls)},
    {"Frosted Glass", BlockFrostedGlass, about(kFrostedGlassControls)},
    {"Gausy", BlockGausy, about(kGausyControls)},
    {"Glow", BlockGlow, about(kGlowControls)},
    {"Glow Inner", BlockGlowInner, about(kGlowEdgeControls)},
    {"Glow Outer", BlockGlowOuter, about(kGlowEdgeControls)},
    {"Feather", BlockFeather, about(kFeatherControls)},
    {"HDRI", BlockHDRI, about(kHDRIControls)},
    {"Scribble", BlockScribble, about(kScribbleControls)},
    {"Vignette", kernel_block<FilterVignette, Premultiply::no>, about(kVignetteControls)},
    {"Borderize", kernel_block<FilterBorderize, Premultiply::no>, about(kBorderizeControls)},
    {"Reflection", kernel_block<FilterReflection, Premultiply::no>, about(kReflectionControls)},
    {"Mirror", kernel_block<FilterMirror, Premultiply::no>, about(kMirrorControls)},
    {"Gallery Wrap Mirror Auto", kernel_block<FilterGalleryWrapMirrorAuto, Premultiply::no>},
    {"Auto Tile", kernel_block<FilterAutoTile, Premultiply::no>},
    {"Auto Mirror", kernel_block<FilterAutoMirror, Premultiply::no>},
    {"Edge2", BlockEdge2, about(kEdge2Controls)},
    {"Edge3", BlockEdge3, about(kEdge3Controls)},
    {"Arithmetic Mean", BlockArithmeticMean, about(kStatisticControls)},
    {"Geometric Mean", BlockGeometricMean, about(kStatisticControls)},
    {"Harmonic Mean", BlockHarmonicMean, about(kStatisticControls)},
    {"Maximum2", BlockMaximum2, about(kStatisticControls)},
    {"Minimum2", BlockMinimum2, about(kStatisticControls)},
    {"Midpoint", BlockMidpoint, about(kStatisticControls)},
    {"Median", BlockMedian, about(kStatisticControls)},
    {"Deinterlace", BlockDeinterlace, about(kDeinterlaceControls)},
    {"High Pass", BlockHighPass, about(kHighPassControls)},
    {"Edge", BlockEdge, about(kEdgeControls)},
    {"Bump", BlockBump, about(kBumpControls)},
    {"Emboss2", BlockEmboss2, about(kEmboss2Controls)},
    {"Emboss3", BlockEmboss3, about(kEmboss3Controls)},
    {"Emboss4", BlockEmboss4, about(kEmboss4Controls)},
    {"Outliner 1", BlockOutliner1, about(kOutliner1Controls)},
    {"Outliner 2", BlockOutliner2, about(kOutliner2Controls)},
    {"Maximum", BlockMaximum, about(kStatisticControls)},
    {"Minimum", BlockMinimum, about(kStatisticControls)},
    // Generators, fills and textures
    {"Lines", BlockLines, about(kLinesControls)},
    {"Points", BlockPoints, about(kPointsControls)},
    {"Circles", BlockCircles, about(kCirclesControls)},
    {"Rectangles", BlockRectangles, about(kRectanglesControls)},
    {"Splines", BlockSplines, about(kSplinesControls)},
    {"Worms", BlockWorms, about(kWormsControls)},
    {"Fibers", BlockFibers, about(kFibersControls)},
    {"Trees", BlockTrees, about(kTreesControls)},
    {"Generate Noise", BlockGenerateNoise, about(kGenerateNoiseControls)},
    {"Blobs", BlockBlobs, about(kBlobsControls)},
    {"Plasma", BlockPlasma, about(kPlasmaControls)},
    {"Sine Plasma", BlockSinePlasma, about(kSinePlasmaControls)},
    {"Fractal Plasma", BlockFractalPlasma, about(kFractalPlasmaControls)},
    {"Generate Perlin Noise", BlockGeneratePerlinNoise, about(kGeneratePerlinNoiseControls)},
    {"Pattern", BlockPattern, about(kPatternControls)},
    {"Pattern Explorer", BlockPatternExplorer, about(kPatternExplorerControls)},
    {"Clip Fill", BlockClipFill, about(kClipFillControls), kNeedsClipboard},
    {"Backgrounds Material", kBackgrounds, about(kBackgroundsControls)},
    {"Backgrounds Nature", kBackgrounds, about(kBackgroundsControls)},
    {"Backgrounds Surface", kBackgrounds, about(kBackgroundsControls)},
    {"Backgrounds Other", kBackgrounds, about(kBackgroundsControls)},
    {"Backgrounds Utility", kBackgrounds, about(kBackgroundsControls)},
    {"Texturize Emboss Material", kTexturizeEmboss, about(kTexturizeEmbossControls)},
    {"Texturize Emboss Nature", kTexturizeEmboss, about(kTexturizeEmbossControls)},
    {"Texturize Emboss Surface", kTexturizeEmboss, about(kTexturizeEmbossControls)},
    {"Texturize Emboss Other", kTexturizeEmboss, about(kTexturizeEmbossControls)},
    {"Texturize Emboss Utility", kTexturizeEmboss, about(kTexturizeEmbossControls)},
    {"Texturize Bump Material", kTexturizeBump, about(kTexturizeBumpControls)},
    {"Texturize Bump Nature", kTexturizeBump, about(kTexturizeBumpControls)},
    {"Texturize Bump Surface", kTexturizeBump, about(kTexturizeBumpControls)},
    {"Texturize Bump Other", kTexturizeBump, about(kTexturizeBumpControls)},
    {"Texturize Bump Utility", kTexturizeBump, about(kTexturizeBumpControls)},
    {"Displacement Bump Material", kDisplacementBump, about(kDisplacementBumpControls)},
    {"Displacement Bump Nature", kDisplacementBump, about(kDisplacementBumpControls)},
    {"Displacement Bump Surface", kDisplacementBump, about(kDisplacementBumpControls)},
    {"Displacement Bump Other", kDisplacementBump, about(kDisplacementBumpControls)},
    {"Displacement Bump Utility", kDisplacementBump, about(kDisplacementBumpControls)},
    // Script filters and plug-ins
    {"Lua Filter", BlockLuaFilter, about(kLuaFilterControls)},
    {"Adobe Compatible Plug-ins", BlockAdobePlugins, about(kAdobePluginsControls)},
};

// Taken from the array with std::size, so it follows every added or removed row; with the rows
// above it is 215. image_process uses it as its default row count and compares the run's name with
// each row that has a block, also after a match, so a call makes up to 215 strcmp calls. A name
// found in no row runs nothing and still reaches the epilogue.
const int32_t kFilterNameCount = static_cast<int32_t>(std::size(kFilterTable));

// The last family ends with the table.
const FilterFamily kFilterFamilies[] = {
    {"Buffer and artistic filters", 1, 13},
    {"Blurs", 14, 31},
    {"Tone and colour adjustments", 32, 71},
    {"Distortions and warps", 72, 96},
    {"Mask and pattern filters", 97, 106},
    {"Geometry, noise and sharpening", 107, 135},
    {"Stylize and edge filters", 136, 176},
    {"Generators, fills and textures", 177, 213},
    {"Script filters and plug-ins", 214, static_cast<int32_t>(std::size(kFilterTable))},
};

// kFilterFamilies numbers rows from 1 and includes both ends, so "Blurs" 14..31 is the 18 rows
// from "Blur" to "Haze Blur", at indexes 13..30 of kFilterTable. The ranges are adjacent and cover
// all 215 rows. Only the last end follows the table by itself: a row appended after the last one
// joins "Script filters and plug-ins". A row inserted anywhere else needs the start and end of its
// own family, and of every later family, moved by one by hand. This count is 9, taken from the
// array the same way.
const int32_t kFilterFamilyCount = static_cast<int32_t>(std::size(kFilterFamilies));

}  // namespace mrl
