// Relief and texture blocks. The imaging-layer blocks work on the layer's
// colour through the RGB24 buffers (the alpha stays); the effect-script
// blocks on the refilled RGBA32 source.
#include "morlith/imaging/filters/relief_blocks.h"

#include <algorithm>

#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/kernel_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/shapes/magick_shape.h"
#include "morlith/imaging/variant_random.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/relief_effects.h"

namespace mrl {

namespace {

// trunc(pctN x k + d).
int32_t pct_value(const FilterRun& run, int32_t n, double k, double d = 0.0) {
  return trunc_i32(static_cast<double>(run.s.slider_pct(n)) * k + d);
}

// pctN x 3.6 degrees in radians of `full` per turn, rounded to single
// precision (the emboss angles: 6.28 for the azimuth, 3.14 for the elevation).
float pct_angle(const FilterRun& run, int32_t n, double full) {
  return static_cast<float>(static_cast<double>(run.s.slider_pct(n)) * 3.6 * 0.002777777777777778 * full);
}

}  // namespace

// ---- the imaging layer ----

// A bevelled frame on the colour: width in pixels, or in percent of half the
// smaller side when flag1 has any bit of its low byte set.
void BlockBevel(FilterRun& run) {
  const PageSize p = page_size();
  const int32_t half = std::min(p.w, p.h) / 2;
  const int32_t width = run.s.flag_any(1) ? trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 0.01 * half)
                                          : trunc_i32(run.s.slider_pct(1));
  const double left = pct_value(run, 2, 2.559), top = pct_value(run, 3, 2.559);
  const double right = pct_value(run, 4, 2.559), bottom = pct_value(run, 5, 2.559);
  const double smooth = pct_value(run, 6, 5.0);
  rgb24_inplace_block(run, "ISE3ShadeBevelEdge failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return ISE3ShadeBevelEdge(img, w, h, w * 3, width, 3, 0, left, top, right, bottom, smooth);
  });
}

void BlockCrackle(FilterRun& run) {
  const VariantRandom random(run.s);
  const int32_t amount = trunc_i32(run.s.slider_pct(1));
  rgb24_block(run, "ISE3CrackleRGB failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3CrackleRGB(src, w, h, w * 3, dst, w * 3, run.s.style1, amount, run.s.flag_low(1));
  });
}

// The colour embossed by the relief of its own grey.
void BlockEmboss(FilterRun& run) {
  const float azimuth = pct_angle(run, 1, 6.28), elevation = pct_angle(run, 2, 3.14);
  const int32_t depth = pct_value(run, 3, 0.5);
  const PageSize p = page_size();
  uint8_t* grey = run.temps.make(static_cast<int64_t>(pixel_count(p.w, p.h)), true);
  if (!grey) {
    run.note_failure("grey plane not allocated");
    return;
  }
  Rgb24Pair bufs;
  if (!bufs.ready()) return;
  if (!IS3ImageToGrayScale8Bit(bufs.src, p.w, p.h, 3, p.w * 3, grey, p.w, 0)) {
    run.note_failure("IS3ImageToGrayScale8Bit failed");
    return;
  }
  if (!IS3EmbossRGB(grey, p.w, p.h, p.w, azimuth, elevation, depth, bufs.src, p.w * 3, bufs.dst, p.w * 3)) {
    run.note_failure("IS3EmbossRGB failed");
    return;
  }
  load_rgb24_page(bufs.dst);
}

// Ridges along the contours of the source as the application left it (no
// refill), loaded as grey colour.
void BlockFingerprint(FilterRun& run) {
  const PageSize p = page_size();
  const int64_t n = static_cast<int64_t>(pixel_count(p.w, p.h));
  uint8_t* grey = run.temps.make(n, true);
  uint8_t* ridges = run.temps.make(n, true);
  if (!grey || !ridges) {
    run.note_failure("fingerprint planes not allocated");
    return;
  }
  const double density = trunc_i32(run.s.slider_pct(1));
  const int32_t smoothing = trunc_i32(run.s.slider_pct(2) * 0.1f);
  uint8_t* src = filter_src32();
  if (!alloc_page_slot(g_imaging.ipl_dst24, 3)) return;
  uint8_t* dst24 = page_buffer(g_imaging.ipl_dst24, 3);
  if (!IS3ImageToGrayScale8Bit(src, p.w, p.h, 4, p.w * 4, grey, p.w, 0))
    run.note_failure("IS3ImageToGrayScale8Bit failed");
  else if (!ISE3Fingerprint(grey, p.w, p.h, p.w, ridges, p.w, density, smoothing, run.s.flag_low(1)))
    run.note_failure("ISE3Fingerprint failed");
  else if (const uint8_t* planes[3] = {ridges, ridges, ridges};
           !IS3CombineImageChannels(planes, p.w, p.h, 3, p.w, dst24, p.w * 3))
    run.note_failure("IS3CombineImageChannels failed");
  else
    load_rgb24_page(dst24);
  free_buffer_slot(g_imaging.ipl_dst24);
}

// Blur at least 0.01; blur, sharpness and clarity in single precision.
void BlockGausy(FilterRun& run) {
  const float blur = static_cast<float>(std::max(static_cast<double>(run.s.slider_pct(1)) * 0.01, 0.01));
  const float sharpness = static_cast<float>(static_cast<double>(run.s.slider_pct(2)) * 0.01);
  const float clarity = static_cast<float>(static_cast<double>(run.s.slider_pct(3)) * 0.01);
  rgb24_block(run, "ISE3GauzyRGB failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3GauzyRGB(src, w, h, w * 3, dst, w * 3, blur, sharpness, clarity, run.s.style1);
  });
}

void BlockScribble(FilterRun& run) {
  const VariantRandom random(run.s);
  const int32_t darkness = trunc_i32(run.s.slider_pct(1));
  rgb24_block(run, "ISE3Scribble failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3Scribble(src, w, h, dst, run.s.style1, run.s.flag_low(1), darkness);
  });
}

// ---- the effect-script layer ----

void BlockEdge(FilterRun& run) {
  refill_src32();
  vxl_block(run, VXL_EFFECT_EDGES, {{3, pct_value(run, 1, 2.559)}, {4, pct_value(run, 2, 1.0)}, {5, pct_value(run, 3, 1.0)}});
}

// Brightness 1..256, contrast 1..51, depth -25..25.
void BlockBump(FilterRun& run) {
  refill_src32();
  vxl_block(run, VXL_EFFECT_BUMP,
            {{3, pct_value(run, 1, 2.559, 1.0)}, {4, pct_value(run, 2, 0.5, 1.0)}, {5, pct_value(run, 3, 0.5, -25.0)}});
}

// Relief by contrast, angle, elevation and distance.
void BlockEmboss2(FilterRun& run) {
  refill_src32();
  vxl_block(run, VXL_EFFECT_RELIEF,
            {{3, pct_value(run, 1, 2.559, 1.0)}, {4, pct_value(run, 2, 3.6)}, {5, pct_value(run, 3, 1.8)},
             {7, pct_value(run, 4, 1.0)}});
}

// The colour layer in relief (light at 45 degrees), dodged by its inverted
// grey whether or not the relief ran.
void BlockEmboss3(FilterRun& run) {
  refill_src32();
  kernel_step(FilterGrayscale, 0, {}, run.s.style1);
  kernel_step(FilterInvert, 1, {}, run.s.style1);
  vxl_block(run, VXL_EFFECT_RELIEF, {{3, pct_value(run, 1, 2.559, 1.0)}, {4, pct_value(run, 2, 3.6)}, {5, 45}, {7, 0}});
  composite_ending(filter_dst32(), kModeDodge, 255);
}

// MagickWand's grey shading: azimuth pct1 x 3.6 degrees, elevation pct2 degrees.
void BlockEmboss4(FilterRun& run) {
  const double azimuth = static_cast<double>(run.s.slider_pct(1)) * 3.6;
  const double elevation = static_cast<double>(run.s.slider_pct(2));
  magick_block(run, wand::shade(azimuth, elevation));
}

// Square of 2 trunc(pct1 x 0.25 + 1) - 1 pixels: 1 (none) to 51.
void BlockMaximum(FilterRun& run) {
  refill_src32();
  vxl_block(run, VXL_EFFECT_MAXIMUM, {{3, pct_value(run, 1, 0.25, 1.0)}});
}

// On premultiplied colour, so that colour and alpha shrink together.
void BlockMinimum(FilterRun& run) {
  premultiplied_vxl_block(run, VXL_EFFECT_MINIMUM, {{3, pct_value(run, 1, 0.25, 1.0)}});
}

}  // namespace mrl
