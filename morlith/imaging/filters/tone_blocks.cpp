// Tone and colour blocks. Most rewrite IPLSrcBuffer32 in place through one
// imaging-layer call; "Levels", "Adjust HSL" / "Adjust HSV" and the photo-pop
// chain do their own arithmetic (tone_adjust.h) around it.
#include "morlith/imaging/filters/tone_blocks.h"

#include <algorithm>
#include <iterator>

#include "morlith/core/page/common.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/filters/tone_adjust.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "morlith/imaging/shapes/kernel_shape.h"
#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/shapes/magick_shape.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/tone_effects.h"

namespace mrl {

namespace {

// int(pct x k), the dialog's byte scalings (k = 2.559 or 2.55).
int32_t pct_times(float pct, double k) { return trunc_i32(static_cast<double>(pct) * k); }

}  // namespace

// ---- the photo-pop chain ----

void photo_pop(FilterRun& run, int32_t level, double saturation, int32_t twice) {
  if (!filter_buffers_ready()) return;
  rgb24_block(run, "IS3SharpenImage failed", [](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return IS3SharpenImage(src, w, h, 3, w * 3, dst, w * 3, 5, kChannelsRGB);
  });
  refill_src32();
  // Each contrast pass works on the layer as the previous one left it.
  auto contrast = [](int32_t strength) {
    kernel_step(FilterHyperContrast, 0, {strength});
    load_rgba32_page(filter_dst32());
    refill_src32();
  };
  if ((twice & 0xFF) == 1) contrast(1);
  contrast(level);
  const double factor = saturation_factor(saturation);
  const PageSize p = page_size();
  if (IS3ModifyImageSaturation(filter_src32(), p.w, p.h, 4, static_cast<int32_t>(p.row32()), factor))
    load_rgba32_page(filter_src32());
  else
    run.note_failure("IS3ModifyImageSaturation failed");
}

void BlockPhotoPop(FilterRun& run) {
  refill_src32();
  photo_pop(run, run.s.slider_raw(1), run.s.slider_pct(2), run.s.flag[0]);
}

// ---- in place on IPLSrcBuffer32 ----

void BlockBrightnessContrast(FilterRun& run) {
  const double b = single(run.s.slider_pct(1) * 0.02f - 1.0f);
  const double c = single(run.s.slider_pct(2) * 0.02f - 1.0f);
  inplace_library_block(run, "IS3AdjustBrightnessContrast failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS3AdjustBrightnessContrast(img, w, h, 4, w * 4, b, c, 1);
  });
}

void BlockGamma(FilterRun& run) {
  const double g = single(run.s.slider_pct(1) * 0.02f);
  inplace_library_block(run, "IS3AdjustGamma failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS3AdjustGamma(img, w, h, 4, w * 4, g, 0);
  });
}

void BlockHistogramEqualize(FilterRun& run) {
  const int32_t lo = pct_times(run.s.slider_pct(1), 2.559), hi = pct_times(run.s.slider_pct(2), 2.559);
  inplace_library_block(run, "IS40_BrightnessHistogramEqualizeImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS40_BrightnessHistogramEqualizeImage(img, w, h, 4, w * 4, lo, hi, kChannelsRGBA);
  });
}

void BlockHistogramStretch(FilterRun& run) {
  const double lo = run.s.slider_pct(1), hi = run.s.slider_pct(2);
  inplace_library_block(run, "IS40_BrightnessHistogramStretchImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS40_BrightnessHistogramStretchImage(img, w, h, 4, w * 4, lo, hi, 0, 0);
  });
}

void BlockHistogramEqualizePerChannel(FilterRun& run) {
  const int32_t lo = pct_times(run.s.slider_pct(1), 2.559), hi = pct_times(run.s.slider_pct(2), 2.559);
  inplace_library_block(run, "IS40_HistogramEqualizeImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS40_HistogramEqualizeImage(img, w, h, 4, w * 4, lo, hi, kChannelsRGBA);
  });
}

void BlockHistogramStretchPerChannel(FilterRun& run) {
  const double lo = run.s.slider_pct(1), hi = run.s.slider_pct(2);
  inplace_library_block(run, "IS40_HistogramStretchImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS40_HistogramStretchImage(img, w, h, 4, w * 4, lo, hi, 0, kChannelsRGBA);
  });
}

void BlockBrightnessHistogramStretchHSL(FilterRun& run) {
  const double lo = run.s.slider_pct(1), hi = run.s.slider_pct(2);
  inplace_library_block(run, "IS3BrightnessHistogramStretchImageInHSL failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS3BrightnessHistogramStretchImageInHSL(img, w, h, 4, w * 4, lo, hi, 0);
  });
}

void BlockHyperSaturation(FilterRun& run) {
  const double factor = hyper_saturation_factor(run.s.slider_pct(1));
  inplace_library_block(run, "IS3ModifyImageSaturation failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS3ModifyImageSaturation(img, w, h, 4, w * 4, factor);
  });
}

// Each tonal range's triple is the three sliders less 50, or zeros when its
// check box is off.
void BlockAdjustColorBalance(FilterRun& run) {
  const FilterSettings& s = run.s;
  const int32_t shift[3] = {trunc_i32(s.slider_pct(1) - 50.0f), trunc_i32(s.slider_pct(2) - 50.0f),
                            trunc_i32(s.slider_pct(3) - 50.0f)};
  auto range = [&](int32_t flag, int32_t c) { return s.flag_set(flag) ? shift[c] : 0; };
  const int32_t density = trunc_i32(s.slider_pct(4) - 50.0f);
  inplace_library_block(run, "ISE40_AdjustImageColorBalance failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return ISE40_AdjustImageColorBalance(img, w, h, 4, w * 4, range(1, 0), range(1, 1), range(1, 2),
                                         range(2, 0), range(2, 1), range(2, 2), range(3, 0),
                                         range(3, 1), range(3, 2), density, 0);
  });
}

// The tone colour: hue pct1 x 3.6 degrees at saturation and lightness 0.5.
void BlockDuotone(FilterRun& run) {
  uint8_t r, g, b;
  HSLToRGB(static_cast<double>(run.s.slider_pct(1)) * 3.6, 0.5, 0.5, r, g, b);
  const uint32_t colour = colour_reference(r, g, b);
  inplace_library_block(run, "is5_DuotoneImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return is5_DuotoneImage(img, w, h, 4, w * 4, colour, 0);
  });
}

void BlockThreshold(FilterRun& run) {
  const int32_t lo = pct_times(run.s.slider_pct(1), 2.55), hi = pct_times(run.s.slider_pct(2), 2.55);
  inplace_library_block(run, "ISE3ThresholdFilter failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return ISE3ThresholdFilter(img, w, h, 4, w * 4, lo, hi, kChannelsRGBA);
  });
}

void BlockTint(FilterRun& run) {
  const int32_t tint = trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 0.01 * 360.0 - 180.0);
  inplace_library_block(run, "ISE3AdjustTint failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return ISE3AdjustTint(img, w, h, 4, w * 4, tint, 0);
  });
}

// Vibrance works on premultiplied colour, in place.
void BlockVibrance(FilterRun& run) {
  const double amount = static_cast<double>(run.s.slider_pct(1)) * 0.01 * 20.0 - 10.0;
  run_page_step(run, "is6_Vibrance failed",
                {.premultiply = Premultiply::yes, .result = Result::source, .needs_destination = false},
                [&](uint8_t* src, uint8_t*, int32_t w, int32_t h) {
                  return is6_Vibrance(src, w, h, 4, w * 4, amount, 0) != 0;
                });
}

// Hue shift pct1 x 3.6 - 180 degrees, saturation and lightness (value)
// shifts 2 x pct - 100 percent: all sliders at 500 change nothing.
template <void (*Adjust)(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t)>
void hue_block(FilterRun& run) {
  const FilterSettings& s = run.s;
  const int32_t dh = trunc_i32(static_cast<double>(s.slider_pct(1)) * 3.6 - 180.0);
  const int32_t ds = trunc_i32(2.0 * static_cast<double>(s.slider_pct(2)) - 100.0);
  const int32_t dl = trunc_i32(2.0 * static_cast<double>(s.slider_pct(3)) - 100.0);
  run_page_step(run, "", {.result = Result::source, .needs_destination = false},
                [&](uint8_t* src, uint8_t*, int32_t w, int32_t h) {
                  Adjust(src, w, h, dh, ds, dl);
                  return true;
                });
}

void BlockAdjustHSL(FilterRun& run) { hue_block<hsl_adjust_buffer>(run); }
void BlockAdjustHSV(FilterRun& run) { hue_block<hsv_adjust_buffer>(run); }

// ---- "Levels" ----

// Two table passes over the chosen channels (any bit of a flag's low byte
// chooses): the input range lo..hi onto 0..255 with mid-grey at its middle,
// then 0..255 onto the output range. Automatic input levels cut 1% of the
// pixels at each end of the brightness histogram; a page of one brightness
// has no range to stretch and keeps its input levels.
void BlockLevels(FilterRun& run) {
  const FilterSettings& s = run.s;
  run_page_step(run, "IS40_ApplyLUTsToImage failed", {.result = Result::source, .needs_destination = false},
                [&](uint8_t* src, uint8_t*, int32_t w, int32_t h) {
                  const int32_t row = w * 4;
                  uint8_t input[256], output[256];
                  bool stretch = true;
                  int32_t lo = pct_times(s.slider_pct(1), 2.559), hi = pct_times(s.slider_pct(2), 2.559);
                  if (s.flag_any(5)) {
                    uint64_t hist[256];
                    if (!is5_GetBrightnessHistogram(src, w, h, 4, row, hist, 2)) return false;
                    levels_auto_range(hist, pixel_count(w, h), lo, hi);
                    stretch = lo < hi;
                  }
                  levels_input_table(lo, hi, input);
                  levels_output_table(pct_times(s.slider_pct(3), 2.559), pct_times(s.slider_pct(4), 2.559),
                                      output);
                  const uint8_t* in_tables[4] = {};
                  const uint8_t* out_tables[4] = {};
                  for (int32_t c = 0; c < 4; ++c)
                    if (s.flag_any(c + 1)) {
                      in_tables[c] = stretch ? input : nullptr;
                      out_tables[c] = output;
                    }
                  return IS40_ApplyLUTsToImage(src, w, h, 4, row, in_tables, 0) &&
                         IS40_ApplyLUTsToImage(src, w, h, 4, row, out_tables, 0);
                });
}

// ---- "Grayscale": the imaging layer's grey, recombined ----

// IPLSrcBuffer32 as it stands (no refill) to a grey plane, the plane as red,
// green and blue of IPLDstBuffer24, loaded into the layer's colour.
void BlockGrayscale(FilterRun& run) {
  uint8_t* src = filter_src32();
  if (!src) return;
  const PageSize p = page_size();
  uint8_t* plane = run.temps.make(static_cast<int64_t>(pixel_count(p.w, p.h)), true);
  if (!plane) {
    run.note_failure("grey plane allocation failed");
    return;
  }
  alloc_page_slot(g_imaging.ipl_dst24, 3);
  uint8_t* dst24 = page_buffer(g_imaging.ipl_dst24, 3);
  if (dst24) {
    const uint8_t* planes[3] = {plane, plane, plane};
    if (IS3ImageToGrayScale8Bit(src, p.w, p.h, 4, static_cast<int32_t>(p.row32()), plane, p.w, 0) &&
        IS3CombineImageChannels(planes, p.w, p.h, 3, p.w, dst24, static_cast<int32_t>(p.row24())))
      load_rgb24_page(dst24);
    else
      run.note_failure("IS3ImageToGrayScale8Bit / IS3CombineImageChannels failed");
  }
  free_buffer_slot(g_imaging.ipl_dst24);
}

// ---- kernel chains ----

// The inverted grey of the layer (style1 picks the grey) laid over it in
// "Soft Light" (style 0) or "Overlay" (style 1), then "Hyper Contrast".
void BlockColorContrast(FilterRun& run) {
  if (!filter_buffers_ready()) return;
  const int32_t style = run.s.style1;
  refill_src32();
  kernel_step(FilterGrayscale, 0, {}, style);
  kernel_step(FilterInvert, 1);
  if (style == 0) composite_ending(filter_dst32(), 13, 255);
  if (style == 1) composite_ending(filter_dst32(), 11, 255);
  refill_src32();
  kernel_step(FilterHyperContrast, 0, {run.s.slider_raw(1)});
  load_rgba32_page(filter_dst32());
}

// ---- contrast masks ----

namespace {

// The four contrast masks of "Contrast Mask" and "Photo Detailer", by style;
// mask_byte is what the first hands the imaging layer as "higher contrast".
// Each runs on the current layer with both filter buffers present.
using ContrastMaskStyle = void (*)(FilterRun& run, uint8_t mask_byte);

// The imaging layer's contrast mask, in place.
void mask_by_library(FilterRun& run, uint8_t mask_byte) {
  const double sigma = static_cast<double>(run.s.slider_pct(1)) / 18.0 + 2.0;
  inplace_library_block(run, "is5_ContrastMaskImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return is5_ContrastMaskImage(img, w, h, 4, w * 4, mask_byte, sigma, 0);
  });
}

// The inverted grey of the layer, blurred, in soft light.
void mask_by_blurred_grey(FilterRun& run, uint8_t) {
  const PageSize p = page_size();
  const int32_t row = static_cast<int32_t>(p.row32());
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  refill_src32();
  kernel_step(FilterGrayscale, 0, {}, 1);
  kernel_step(FilterInvert, 1);
  premultiply(dst);
  const double sigma = static_cast<double>(run.s.slider_pct(1) * 0.4f + 0.6f);
  if (!is5_GaussianBlurImage(dst, p.w, p.h, 4, row, src, row, sigma, kChannelsRGBA5)) {
    run.note_failure("is5_GaussianBlurImage failed");
    return;
  }
  unpremultiply(src);
  composite_ending(src, 13, 255);
}

// The layer's colour smoothed edge-preservingly into IPLSrcBuffer32 (its
// alpha as it stood), then that picture's inverted grey in soft light.
void mask_by_smoothed_grey(FilterRun& run, uint8_t) {
  const PageSize p = page_size();
  const int32_t radius = std::max(1, trunc_i32(run.s.slider_pct(1)));
  if (alloc_page_slot(g_imaging.ipl_src24, 3)) fill_rgb24_from_layer(g_imaging.ipl_src24);
  alloc_page_slot(g_imaging.ipl_dst24, 3);
  uint8_t* src24 = page_buffer(g_imaging.ipl_src24, 3);
  uint8_t* dst24 = page_buffer(g_imaging.ipl_dst24, 3);
  if (src24 && dst24) {
    const int32_t row = static_cast<int32_t>(p.row24());
    if (is5_BilateralFilterImage(src24, p.w, p.h, 3, row, dst24, row, radius, 0, 25.0, kChannelsRGB5))
      rgb_to_rgba(filter_src32(), p.w, p.h, dst24);
    else
      run.note_failure("is5_BilateralFilterImage failed");
  }
  free_buffer_slot(g_imaging.ipl_src24);
  free_buffer_slot(g_imaging.ipl_dst24);
  kernel_step(FilterGrayscale, 0);
  kernel_step(FilterInvert, 1);
  composite_ending(filter_dst32(), 13, 255);
}

// "Linear Adjust": a flat grey of the strength in soft light.
void mask_by_flat_grey(FilterRun& run, uint8_t) {
  const PageSize p = page_size();
  const uint8_t g = static_cast<uint8_t>(std::clamp(pct_times(run.s.slider_pct(1), 2.559), 0, 255));
  refill_src32();
  set_color_rgba_buf(filter_src32(), p.w, p.h, g, g, g);
  composite_ending(filter_src32(), 13, 255);
}

// Styles 0..2; every other style is "Linear Adjust".
constexpr ContrastMaskStyle kContrastMaskStyles[] = {mask_by_library, mask_by_blurred_grey,
                                                     mask_by_smoothed_grey};

void contrast_mask(FilterRun& run, int32_t style, uint8_t mask_byte) {
  if (!filter_buffers_ready()) return;
  const bool listed = style >= 0 && style < static_cast<int32_t>(std::size(kContrastMaskStyles));
  (listed ? kContrastMaskStyles[style] : mask_by_flat_grey)(run, mask_byte);
}

}  // namespace

void BlockContrastMask(FilterRun& run) { contrast_mask(run, run.s.style1, run.s.flag_low(1)); }

// A contrast mask (style1), the photo-pop chain, and its last contrast step
// inverted, blurred by value and laid over the layer as a texture.
void BlockPhotoDetailer(FilterRun& run) {
  if (!filter_buffers_ready()) return;
  contrast_mask(run, run.s.style1, 0);
  refill_src32();
  photo_pop(run, run.s.slider_raw(2), run.s.slider_pct(3), 0);
  kernel_step(FilterInvert, 1);
  FilterValues blur;
  blur.slider[0] = 1000;
  blur.slider[1] = trunc_i32(1000.0 - run.s.slider_raw(4));  // saturated for any slider
  RunInHouseKernel(FilterValueBlur, 1, blur);
  composite_ending(filter_dst32(), 27, 255);
}

// ---- the effect-script layer ----

void BlockColorize(FilterRun& run) {
  refill_src32();
  const FilterSettings& s = run.s;
  vxl_block(run, VXL_EFFECT_COLORIZE,
            {{3, pct_times(s.slider_pct(1), 2.559)}, {4, pct_times(s.slider_pct(2), 2.559)},
             {5, pct_times(s.slider_pct(3), 2.559)}});
}

// ---- MagickWand ----

void BlockNormalize(FilterRun& run) { magick_block(run, wand::normalize()); }

// Contrast pct1 x 0.2 about a midpoint of 10.0 (in MagickWand's quantum
// units, so the curve is centred near black).
void BlockSigmoidalContrast(FilterRun& run) {
  const bool sharpen = run.s.flag_set(1);
  const double contrast = static_cast<double>(run.s.slider_pct(1)) * 0.2;
  magick_block(run, wand::sigmoidal_contrast(sharpen, contrast));
}

void BlockDarkness(FilterRun& run) {
  const double factor = 1.0 - static_cast<double>(run.s.slider_pct(1)) * 0.01;
  magick_block(run, wand::blue_shift(factor));
}

void BlockReduceColors(FilterRun& run) {
  static constexpr size_t kColours[] = {2, 3, 4, 8, 16, 32, 64, 128, 256};
  const int32_t style = run.s.style1;
  const size_t colours = style >= 0 && style <= 8 ? kColours[style] : 4;
  const bool dither = run.s.flag_set(1);
  magick_block(run, wand::quantize(colours, dither));
}

// ---- RGB24 ----

void BlockToneMapping(FilterRun& run) {
  const FilterSettings& s = run.s;
  const double reduction = 2.0 * static_cast<double>(s.slider_pct(1)) + 8.0;
  const int32_t size = trunc_i32(s.slider_pct(2));
  const double blur = static_cast<double>(s.slider_pct(3)) * 0.9 * 0.01 + 0.1;
  rgb24_block(run, "is6_ToneMapping failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is6_ToneMapping(src, w, h, 3, w * 3, dst, w * 3, reduction, size, blur, 0);
  });
}

void BlockWatercolorTint(FilterRun& run) {
  const double amount = static_cast<double>(run.s.slider_pct(1)) * 0.01;
  const uint32_t options = (run.s.flag_set(1) ? 1u : 0u) + (run.s.flag_set(2) ? 2u : 0u);
  rgb24_block(run, "ISE3WatercolorTintRGB failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3WatercolorTintRGB(src, w, h, w * 3, dst, w * 3, amount, options);
  });
}

void BlockNegative(FilterRun& run) {
  rgb24_inplace_block(run, "ISE3InvertImage failed", [](uint8_t* img, int32_t w, int32_t h) {
    return ISE3InvertImage(img, w, h, 3, w * 3, 0);
  });
}

void BlockPosterize(FilterRun& run) {
  rgb24_inplace_block(run, "ISE3PosterizeRGB failed", [](uint8_t* img, int32_t w, int32_t h) {
    return ISE3PosterizeRGB(img, w, h, w * 3, 0);
  });
}

void BlockSolarize(FilterRun& run) {
  rgb24_inplace_block(run, "ISE3SolarizeImage failed", [](uint8_t* img, int32_t w, int32_t h) {
    return ISE3SolarizeImage(img, w, h, 3, w * 3, 0);
  });
}

}  // namespace mrl
