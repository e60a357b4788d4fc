// Mask filter blocks: filters that write the page's selection mask from the
// current layer or the source buffer and leave the layer as it is.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// BlockMaskGenerateHSL reads its table below as fractions: hue is pct1 x 3.6 degrees and the other
// five sliders are pct x 0.01, so Hue 50 and Hue Tolerance 10 give 180 degrees and 0.1.
void BlockMaskGenerateHSL(FilterRun& run);
// Detail and HighLow share one path: flag1 first makes the whole mask paintable, then their kernel
// runs on straight (not premultiplied) colour.
void BlockMaskDetail(FilterRun& run);
void BlockMaskHighLow(FilterRun& run);

// The mask is paintable at 0xFFFF and protected at 0.
inline constexpr const char* kClearMaskFirstMeaning =
    "on: the whole mask is made paintable first; off: the marks go over the mask as it is";

// Masking Mode is tested only against 0, so any non-zero style1 frees the matching pixels instead
// of protecting them.
inline constexpr ControlInfo kMaskGenerateHSLControls[] = {
    {Control::slider1, "Hue", 0, 1000, Scaling::pct,
     "the hue of the colour to mark, 0..360 degrees (percent x 3.6)"},
    {Control::slider2, "Hue Tolerance", 0, 1000, Scaling::pct,
     "how far a pixel's hue may lie from it, 0..180 degrees either way (percent x 1.8)"},
    {Control::slider3, "Saturation", 0, 1000, Scaling::pct, "the colour's HSL saturation, 0..100 %"},
    {Control::slider4, "Saturation Tolerance", 0, 1000, Scaling::pct,
     "how far a pixel's saturation may differ from it, 0..100 points"},
    {Control::slider5, "Luminance", 0, 1000, Scaling::pct, "the colour's HSL lightness, 0..100 %"},
    {Control::slider6, "Luminance Tolerance", 0, 1000, Scaling::pct,
     "how far a pixel's lightness may differ from it, 0..100 points"},
    {Control::style1, "Masking Mode", 0, 1, Scaling::raw,
     "0 protects the pixels within all three ranges (mask 0), any other value frees them (0xFF00); the "
     "others keep their mask"},
    {Control::flag1, "Clear Mask First", 0, 1, Scaling::raw, kClearMaskFirstMeaning},
};
// Mask Level traced: fraction 0.25 gives (1 - 0.25) x 65535, about 49151, mostly paintable.
// Threshold 0.1 needs a difference above 25.5, so 26 or more in one channel.
inline constexpr ControlInfo kMaskDetailControls[] = {
    {Control::slider1, "Threshold", 0, 1000, Scaling::fraction,
     "a pixel is marked where it stands out from its neighbours by more than fraction x 255 in red, green or "
     "blue (default 0.1); the outer rows and columns never are"},
    {Control::slider2, "Mask Level", 0, 1000, Scaling::fraction,
     "the mask a marked pixel gets, (1 - fraction) x 65535: 1 protects it fully (default), 0 leaves it "
     "paintable"},
    {Control::flag1, "Clear Mask First", 0, 1, Scaling::raw, kClearMaskFirstMeaning},
    {Control::flag2, "Pixel Isolation Mode", 0, 1, Scaling::raw,
     "on (any non-zero low byte): a pixel must stand out from all eight neighbours; off: from both above "
     "and below it, or both left and right"},
};
inline constexpr ControlInfo kMaskHighLowControls[] = {
    {Control::slider1, "High Threshold", 0, 1000, Scaling::fraction,
     "pixels whose brightness (R + G + B) / 3 is above fraction x 255 get a mask that falls from paintable "
     "to protected at white (default 0.95)"},
    {Control::slider2, "Low Threshold", 0, 1000, Scaling::fraction,
     "pixels below fraction x 255 get a mask that rises from protected at black to paintable; the tones "
     "between keep their mask (default 0.05)"},
    {Control::flag1, "Clear Mask First", 0, 1, Scaling::raw, kClearMaskFirstMeaning},
};

}  // namespace mrl
