// Artistic blocks. The chains refill IPLSrcBuffer32 from the layer, run
// in-house kernels into IPLDstBuffer32 and load or merge the result; each
// later step works on what the layer then holds.
#include "morlith/imaging/filters/artistic_blocks.h"

#include <algorithm>

#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/filters/tone_adjust.h"
#include "morlith/imaging/filters/tone_blocks.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/kernel_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/variant_random.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/charcoal.h"
#include "libraries/isl/noise_effects.h"
#include "libraries/isl/tone_effects.h"

namespace mrl {

namespace {

constexpr int32_t kScribbleInkLines = 4;

// Refill, one kernel from the source, load the destination.
void refill_kernel_load(InHouseFilterFn k, int32_t p1, int32_t style1) {
  refill_src32();
  kernel_step(k, 0, {p1}, style1);
  load_rgba32_page(filter_dst32());
}

// The first three steps of the pencil family: relief, contrast, saturation.
void pencil_steps(FilterRun& run) {
  refill_kernel_load(FilterBasRelief, 300, run.s.style1);
  refill_kernel_load(FilterHyperContrast, run.s.slider_raw(1), 0);
  refill_src32();
  const double factor = saturation_factor(run.s.slider_pct(2));
  const PageSize p = page_size();
  if (IS3ModifyImageSaturation(filter_src32(), p.w, p.h, 4, static_cast<int32_t>(p.row32()), factor))
    load_rgba32_page(filter_src32());
  else
    run.note_failure("IS3ModifyImageSaturation failed");
}

// The crayon's smearing: "Value Blur" of the saturated source, loaded.
void crayon_step(const FilterRun& run) {
  kernel_step(FilterValueBlur, 0, {run.s.slider_raw(3), run.s.slider_raw(3)});
  load_rgba32_page(filter_dst32());
}

}  // namespace

// The grey picture loaded; its inverse, smoothed by "Value Blur", dodges it.
void BlockCharcoal(FilterRun& run) {
  refill_kernel_load(FilterGrayscale, 0, run.s.style1);
  refill_src32();
  kernel_step(FilterInvert, 0, {}, run.s.style1);
  kernel_step(FilterValueBlur, 1, {run.s.slider_raw(1), run.s.slider_raw(2)});
  composite_ending(filter_dst32(), kModeDodge, 255);
}

// MagickWand's charcoal drawing, our own (charcoal.h), radius and sigma 0..4
// (the dialog's range).
void BlockCharcoal2(FilterRun& run) {
  const double radius = std::clamp(static_cast<double>(run.s.slider_pct(1)) * 0.04, 0.0, 4.0);
  const double sigma = std::clamp(static_cast<double>(run.s.slider_pct(2)) * 0.04, 0.0, 4.0);
  straight_block(run, "charcoal failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return isl::charcoal_rgba(src, w, h, w * 4, dst, w * 4, radius, sigma) ? 1 : 0;
  });
}

void BlockColorPencil(FilterRun& run) { pencil_steps(run); }

// The layer in relief (effect 23, light from the left and straight above),
// dodged by its inverted grey whether or not the relief ran.
void BlockColorPencil2(FilterRun& run) {
  refill_src32();
  kernel_step(FilterGrayscale, 0, {}, run.s.style1);
  kernel_step(FilterInvert, 1, {}, run.s.style1);
  const int32_t contrast = trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 2.55 + 1.0);
  vxl_block(run, VXL_EFFECT_RELIEF, {{3, contrast}, {4, 180}, {5, 90}, {7, 0}});
  composite_ending(filter_dst32(), kModeDodge, 255);
}

void BlockCrayon(FilterRun& run) {
  pencil_steps(run);
  crayon_step(run);
}

// The crayon, then Gaussian noise of variance pct4 x 200 on the refilled layer.
void BlockPointillism(FilterRun& run) {
  const VariantRandom random(run.s);
  pencil_steps(run);
  crayon_step(run);
  refill_src32();
  const double amount = trunc_i32(static_cast<double>(run.s.slider_pct(4)) * 200.0);
  const PageSize p = page_size();
  if (ISE3AddGaussianNoise(filter_src32(), p.w, p.h, 4, static_cast<int32_t>(p.row32()), amount, 0.0,
                           run.s.flag_low(1), kChannelsRGB))
    load_rgba32_page(filter_src32());
  else
    run.note_failure("ISE3AddGaussianNoise failed");
}

// Radius 2..12 and 0..255 brightness levels from the sliders; the flags
// choose blended edges (1) and enhanced contrast (2).
void BlockOilPaint(FilterRun& run) {
  const int32_t radius = trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 0.01 * 10.0 + 2.0);
  const int32_t levels = trunc_i32(static_cast<double>(run.s.slider_pct(2)) * 0.01 * 255.0);
  const uint32_t options = (run.s.flag_set(1) ? 1u : 0u) + (run.s.flag_set(2) ? 2u : 0u);
  rgb24_block(run, "ISE3OilPaintRGB failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3OilPaintRGB(src, w, h, w * 3, dst, w * 3, radius, levels, options);
  });
}

void BlockStipple(FilterRun& run) {
  const VariantRandom random(run.s);
  const int32_t size = trunc_i32(run.s.slider_pct(1));
  rgb24_block(run, "ISE3Stipple failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3Stipple(src, w, h, w * 3, dst, w * 3, size, run.s.style1, run.s.style2);
  });
}

// The photo-pop chain on the layer, the wash; ink lines along the edges of
// its inverted grey, softened by "Value Blur" and laid over it. The lines are
// the scribble's ink-line mode (sparse strokes at edges on mid-grey paper,
// which "Texturize2" leaves as it is), so the wash keeps its brightness and
// "Fewer Lines" (smoothing before the scribble) leaves fewer; the contour
// scribble's dense black strokes on white paper would darken most of the
// picture and whiten the rest. A failed scribble ends the block before
// anything of it reaches the layer.
void BlockWatercolorAndInk(FilterRun& run) {
  const VariantRandom random(run.s);
  refill_src32();
  photo_pop(run, run.s.slider_raw(1), run.s.slider_pct(2), run.s.flag[0]);
  kernel_step(FilterGrayscale, 0);
  kernel_step(FilterInvert, 1);
  {
    Rgb24Pair bufs;
    if (bufs.ready()) {
      const PageSize p = page_size();
      rgba_to_rgb(bufs.src, p.w, p.h, filter_dst32());
      if (!ISE3Scribble(bufs.src, p.w, p.h, bufs.dst, kScribbleInkLines, run.s.flag_low(2), 100)) {
        run.note_failure("ISE3Scribble failed");
        return;
      }
      rgb_to_rgba(filter_dst32(), p.w, p.h, bufs.dst);
    }
  }
  kernel_step(FilterValueBlur, 1, {1000, trunc_i32(1000.0 - run.s.slider_raw(3))});
  composite_ending(filter_dst32(), kModeTexturize2, 255);
}

}  // namespace mrl
