// Stylize and edge blocks. A block whose imaging-layer call fails leaves the
// layer as it was: none goes on with what a failed call left in a buffer.
#include "morlith/imaging/filters/stylize_blocks.h"

#include <algorithm>
#include <cstring>

#include "morlith/core/brush/brush.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/filters/tone_blocks.h"
#include "morlith/imaging/shapes/kernel_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/stylize_effects.h"
#include "libraries/isl/transform_list.h"

namespace mrl {

namespace {

// 1000 - slider, saturated for any slider.
int32_t complement(int32_t slider) { return trunc_i32(1000.0 - slider); }

// trunc(pct x 2.559) as a byte.
int32_t pct_byte(double p) { return std::clamp(trunc_i32(p * 2.559), 0, 255); }

// The current brush colour, each channel's high byte: red | green << 8 | blue << 16.
uint32_t engine_colour() {
  return static_cast<uint32_t>(g_brush.color[0] >> 8) | static_cast<uint32_t>(g_brush.color[1] >> 8) << 8 |
         static_cast<uint32_t>(g_brush.color[2] >> 8) << 16;
}

}  // namespace

// ---- shadows, glows and the alpha ----

// The layer's silhouette moved by (dx, dy) (50 % each: straight under), black,
// blurred by a Gaussian of sigma pct3 x 0.4 + 0.6, merged at opacity pct4 x
// 2.559, with the layer's own pixels merged back over it.
void BlockDropShadow(FilterRun& run) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  LayerRecord* rec = current_layer();
  if (!src || !dst || !rec) return;
  const PageSize p = page_size();
  const int32_t row = static_cast<int32_t>(p.row32());
  const double dx = trunc_i32(2.0 * p.w * pct(run, 1) * 0.01 - p.w);
  const double dy = trunc_i32(2.0 * p.h * pct(run, 2) * 0.01 - p.h);
  refill_src32();
  ISE3ClearAllTransforms();
  if (!ISE3AddOffsetTransform(p.w, p.h, dx, dy, 0) ||
      !ISE3TransformProcess(src, p.w, p.h, row, dst, row, 4, 2, run.s.colour)) {
    run.note_failure("ISE3AddOffsetTransform / ISE3TransformProcess failed");
    return;
  }
  unpremultiply(dst);
  set_color_rgba_buf(dst, p.w, p.h, 0, 0, 0);
  premultiply(dst);
  const double sigma = static_cast<double>(run.s.slider_pct(3) * 0.4f) + 0.6;
  if (!is5_GaussianBlurImage(dst, p.w, p.h, 4, row, src, row, sigma, kChannelsRGBA5)) {
    run.note_failure("is5_GaussianBlurImage failed");
    return;
  }
  unpremultiply(src);
  std::memcpy(dst, src, static_cast<size_t>(p.row32() * p.h));
  refill_src32();
  composite_ending(dst, kModeNormal, trunc_i32(pct(run, 4) * 2.559));
  MergeRGBA32IntoLayer(src, *rec, kModeNormal, 0, 255, rec->lock_alpha);
}

namespace {

using GlowCall = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, int32_t, double, uint32_t, int32_t, int32_t);

// The glow colour (the brush colour when flag1 is not 0, else pct1..pct3 as
// red, green and blue), size pct4, opacity pct5 percent, on the refilled layer
// in place; the inner glow works on the alpha limited by the coverage.
void glow_block(FilterRun& run, const char* what, GlowCall call, bool coverage_first) {
  const uint32_t colour = run.s.flag_any(1)
                              ? engine_colour()
                              : static_cast<uint32_t>(pct_byte(pct(run, 1)) | pct_byte(pct(run, 2)) << 8 |
                                                      pct_byte(pct(run, 3)) << 16);
  const int32_t size = trunc_i32(run.s.slider_pct(4));
  const double opacity = single(pct(run, 5) * 0.01);
  run_page_step(run, what, {.result = Result::source, .needs_destination = false},
                [&](uint8_t* img, uint8_t*, int32_t w, int32_t h) {
                  if (coverage_first) adjust_rgba32_by_mask_and_texture(img, 0, 0, w, h);
                  return call(img, w, h, w * 4, size, opacity, colour, 0, 0) != 0;
                });
}

}  // namespace

void BlockGlowInner(FilterRun& run) { glow_block(run, "ISE40_InnerGlowRGBA failed", ISE40_InnerGlowRGBA, true); }
void BlockGlowOuter(FilterRun& run) { glow_block(run, "ISE40_OuterGlowRGBA failed", ISE40_OuterGlowRGBA, false); }

// The inverted layer, blurred by value (slider1 the amount), burnt into the
// layer (flag1 not 0) or subtracted from it.
void BlockGlow(FilterRun& run) {
  if (!filter_buffers_ready()) return;
  refill_src32();
  kernel_step(FilterInvert, 0);
  kernel_step(FilterValueBlur, 1, {complement(run.s.slider_raw(1)), 1000});
  composite_ending(filter_dst32(), run.s.flag_any(1) ? kModeBurn : kModeSubtract, 255);
}

// Softens the layer's edge by its alpha alone: the alpha shrunk by a minimum
// filter of size pct1 and blurred by a Gaussian of sigma pct1 x 0.2; the
// colour is put back as it was. Nothing happens for pct1 0.
void BlockFeather(FilterRun& run) {
  const float size = run.s.slider_pct(1);
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!(size > 0.0f) || !src || !dst) return;
  const PageSize p = page_size();
  const int32_t row = static_cast<int32_t>(p.row32());
  const int32_t n = trunc_i32(size);
  const double sigma = static_cast<double>(size * 0.2f);
  if (alloc_page_slot(g_imaging.ipl_src24, 3)) fill_rgb24_from_layer(g_imaging.ipl_src24);
  const uint8_t* colour = page_buffer(g_imaging.ipl_src24, 3);
  if (!colour) return;
  refill_src32();
  if (ISE3MinimumFilter(src, p.w, p.h, dst, 4, row, row, n, kChannelsAlpha)) {
    std::memcpy(src, dst, static_cast<size_t>(p.row32() * p.h));
    if (is5_GaussianBlurImage(src, p.w, p.h, 4, row, dst, row, sigma, kChannelsAlpha5)) {
      load_rgba32_page(dst);
      load_rgb24(colour, p.row24(), current_layer(), false);
    } else {
      run.note_failure("is5_GaussianBlurImage failed");
    }
  } else {
    run.note_failure("ISE3MinimumFilter failed");
  }
  free_buffer_slot(g_imaging.ipl_src24);
}

// Local enhancement against the layer's own statistics, as the application
// left IPLSrcBuffer32: mean limit pct1 x 0.01, deviation bounds pct2 x 0.001
// and pct3 x 0.01, gain pct4 x 0.05, over 3 x 3 neighbourhoods.
void BlockHDRI(FilterRun& run) {
  const double k0 = single(pct(run, 1) * 0.01), k1 = single(pct(run, 2) * 0.001);
  const double k2 = single(pct(run, 3) * 0.01), gain = static_cast<double>(run.s.slider_pct(4) * 0.05f);
  run_page_step(run, "ISE40_LocalHistogramEnhancement failed", {.refill = false},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
                  double means[4], deviations[4];
                  return ISE40_FindImageMean(src, w, h, 4, w * 4, means, kChannelsRGBA) &&
                         ISE40_FindImageStandardDeviation(src, w, h, 4, w * 4, deviations, kChannelsRGBA) &&
                         ISE40_LocalHistogramEnhancement(src, w, h, 4, w * 4, dst, w * 4, 3, means, deviations,
                                                         k0, k1, k2, gain, kChannelsRGBA);
                });
}

// Frosting as the application left IPLSrcBuffer32: each pixel from up to
// trunc(pct1 x 0.5) pixels away, nearest sample, background `colour`.
void BlockFrostedGlass(FilterRun& run) {
  const double amount = trunc_i32(pct(run, 1) * 0.5);
  const uint32_t background = run.s.colour;
  run_page_step(run, "is5_AddRandomTransform / is5_TransformProcess failed", {.refill = false},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
                  is5_ClearAllTransforms();
                  return is5_AddRandomTransform(w, h, amount) &&
                         is5_TransformProcess(src, w, h, 4, w * 4, dst, w * 4, 0, background, 0);
                });
}

// Rebuilds the odd rows from the even ones when flag1 is not 0, else the even
// rows from the odd ones.
void BlockDeinterlace(FilterRun& run) {
  const int32_t mode = run.s.flag_any(1) ? 1 : 5;
  inplace_library_block(run, "IS3Deinterlace failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return IS3Deinterlace(img, w, h, 4, w * 4, mode);
  });
}

// ---- edges and outlines ----

// Canny edges of the layer's grey as a white-on-black picture: smoothing
// pct1 x 0.018 + 0.6, edge threshold pct2 x 0.003 + 0.2 and continuation
// threshold pct3 x 0.0018 of the largest gradient.
void BlockEdge2(FilterRun& run) {
  const double sigma = single(pct(run, 1) * 1.8 * 0.01 + 0.6);
  const double high = single(pct(run, 2) * 0.3 * 0.01 + 0.2);
  const double low = single(pct(run, 3) * 0.3 * 0.6 * 0.01);
  const PageSize p = page_size();
  const int64_t plane = static_cast<int64_t>(p.w) * p.h;
  uint8_t* grey = run.temps.make(plane, true);
  uint8_t* edges = run.temps.make(plane, true);
  if (!grey || !edges) {
    run.note_failure("no grey planes");
    return;
  }
  rgb24_block(run, "ISE3CannyEdgeDetector failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    const uint8_t* planes[3] = {edges, edges, edges};
    return IS3ImageToGrayScale8Bit(src, w, h, 3, w * 3, grey, w, 0) &&
           ISE3CannyEdgeDetector(grey, w, h, edges, sigma, high, low) &&
           IS3CombineImageChannels(planes, w, h, 3, w, dst, w * 3);
  });
}

// The layer turned grey, then its inverse blurred by value (slider1 softness,
// slider2 strength) dodged onto it: a pencil sketch of the edges.
void BlockEdge3(FilterRun& run) {
  if (!filter_buffers_ready()) return;
  const int32_t style = run.s.style1;
  refill_src32();
  kernel_step(FilterGrayscale, 0, {}, style);
  load_rgba32_page(filter_dst32());
  refill_src32();
  kernel_step(FilterInvert, 0, {}, style);
  kernel_step(FilterValueBlur, 1, {complement(run.s.slider_raw(1)), complement(run.s.slider_raw(2))});
  composite_ending(filter_dst32(), kModeDodge, 255);
}

namespace {

// The inverted grey of IPLSrcBuffer32, blurred by value (1000 - strength),
// laid over the layer as a texture.
void outline(FilterRun& run, int32_t strength) {
  const int32_t style = run.s.style1;
  kernel_step(FilterGrayscale, 0, {}, style);
  kernel_step(FilterInvert, 1, {}, style);
  kernel_step(FilterValueBlur, 1, {1000, complement(strength)});
  composite_ending(filter_dst32(), kModeTexturize, 255);
}

}  // namespace

void BlockOutliner1(FilterRun& run) {
  if (!filter_buffers_ready()) return;
  refill_src32();
  outline(run, run.s.slider_raw(1));
}

// Photo pop first (slider1 contrast, pct2 saturation, flag1 super contrast),
// then the outline of the result.
void BlockOutliner2(FilterRun& run) {
  if (!filter_buffers_ready()) return;
  refill_src32();
  photo_pop(run, run.s.slider_raw(1), pct(run, 2), run.s.flag[0]);
  outline(run, run.s.slider_raw(3));
}

// The layer's inverse box-blurred (slider1) and merged over it at half
// opacity: flat areas go mid-grey, detail stays.
void BlockHighPass(FilterRun& run) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  refill_src32();
  kernel_step(FilterInvert, 0);
  std::memcpy(src, dst, static_cast<size_t>(p.row32() * p.h));
  kernel_step(FilterBoxBlur, 0, {run.s.slider_raw(1)});
  composite_ending(dst, kModeNormal, 128);
}

// ---- neighbourhood statistics ----

namespace {

using StatisticCall = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                  uint32_t);

// Where a statistic reads: the refilled, premultiplied layer, or
// IPLSrcBuffer32 as the application left it.
enum class StatisticSource { refilled, as_left };

// The statistic over windows of trunc(pct1 x 0.2) pixels a side, every channel.
void statistic_block(FilterRun& run, const char* what, StatisticCall call, StatisticSource from) {
  const int32_t size = trunc_i32(run.s.slider_pct(1) * 0.2f);
  const bool refilled = from == StatisticSource::refilled;
  run_page_step(run, what, {.refill = refilled, .premultiply = refilled ? Premultiply::yes : Premultiply::no},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
                  return call(src, w, h, dst, 4, w * 4, w * 4, size, kChannelsRGBA) != 0;
                });
}

}  // namespace

void BlockArithmeticMean(FilterRun& run) {
  statistic_block(run, "ISE3ArithmeticMeanFilter failed", ISE3ArithmeticMeanFilter, StatisticSource::refilled);
}
void BlockGeometricMean(FilterRun& run) {
  statistic_block(run, "ISE3GeometricMeanFilter failed", ISE3GeometricMeanFilter, StatisticSource::as_left);
}
void BlockHarmonicMean(FilterRun& run) {
  statistic_block(run, "ISE3HarmonicMeanFilter failed", ISE3HarmonicMeanFilter, StatisticSource::as_left);
}
void BlockMaximum2(FilterRun& run) {
  statistic_block(run, "ISE3MaximumFilter failed", ISE3MaximumFilter, StatisticSource::as_left);
}
void BlockMinimum2(FilterRun& run) {
  statistic_block(run, "ISE3MinimumFilter failed", ISE3MinimumFilter, StatisticSource::as_left);
}
void BlockMidpoint(FilterRun& run) {
  statistic_block(run, "ISE3MidpointFilter failed", ISE3MidpointFilter, StatisticSource::refilled);
}
void BlockMedian(FilterRun& run) {
  statistic_block(run, "ISE3MedianCutImage failed", ISE3MedianCutImage, StatisticSource::as_left);
}

}  // namespace mrl
