// The in-house filters by name, in dispatch order. A filter family adds its
// rows here; names are matched exactly and case-sensitively.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

// Each row pairs a name with the kernel it runs. InHouseFilterByName runs every row whose name
// equals its argument exactly, so a repeated name would run its kernels in row order, and "Noise
// Reduction" never matches "Noise Reduction RGB".
const InHouseFilterRow kInHouseFilters[] = {
    {"Anti Alias", FilterAntiAlias},
    {"Adaptive Blur", FilterAdaptiveBlur},
    {"Line Art Cleaner", FilterLineArtCleaner},
    {"Basic Threshold", FilterBasicThreshold},
    {"Alpha Edge Color", FilterAlphaEdgeColor},
    {"Adjust Lab", FilterAdjustLab},
    {"Detail Blur", FilterDetailBlur},
    {"Value Blur", FilterValueBlur},
    {"Noise Reduction", FilterNoiseReduction},
    {"Noise Reduction RGB", FilterNoiseReductionRGB},
    {"Hyper Contrast", FilterHyperContrast},
    {"Bas Relief", FilterBasRelief},
    {"Grayscale", FilterGrayscale},
    {"Invert", FilterInvert},
    {"Vignette", FilterVignette},
    {"Channel", FilterChannel},
    {"Reflection", FilterReflection},
    {"Mirror", FilterMirror},
    {"Gallery Wrap Mirror Auto", FilterGalleryWrapMirrorAuto},
    {"Auto Tile", FilterAutoTile},
    {"Auto Mirror", FilterAutoMirror},
    {"Fader", FilterFader},
    {"Adjust RGBA", FilterAdjustRGBA},
    {"Borderize", FilterBorderize},
    {"Clamp", FilterClamp},
    {"Mask Detail", FilterMaskDetail},
    {"Mask High Low", FilterMaskHighLow},
    {"Box Blur", FilterBoxBlur},
};

// The count comes from the array's size, so adding a row updates it; the 28 rows here give 28. It
// has to be computed in this file, where the array's bound is known; the header declares the array
// without a bound.
const int32_t kInHouseFilterCount =
    static_cast<int32_t>(sizeof(kInHouseFilters) / sizeof(kInHouseFilters[0]));

}  // namespace mrl
