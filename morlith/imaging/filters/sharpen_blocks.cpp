// Glow and sharpening blocks.
#include "morlith/imaging/filters/sharpen_blocks.h"

#include <algorithm>
#include <cstring>

#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "libraries/isl/adaptive_blur.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/sharpen_effects.h"
#include "libraries/isl/tone_effects.h"

namespace mrl {

namespace {

}  // namespace

// The premultiplied layer blurred by a Gaussian of sigma pct1 x 0.4 + 0.6,
// laid over it in "Overlay" at up to 250.
void BlockRadiant(FilterRun& run) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const double sigma = single(static_cast<double>(run.s.slider_pct(1) * 0.4f) + 0.6);
  const PageSize p = page_size();
  const int32_t row = static_cast<int32_t>(p.row32());
  refill_src32();
  premultiply(src);
  if (!is5_GaussianBlurImage(src, p.w, p.h, 4, row, dst, row, sigma, kChannelsRGBA5)) {
    run.note_failure("is5_GaussianBlurImage failed");
    return;
  }
  unpremultiply(dst);
  composite_ending(dst, kModeOverlay, trunc_i32(pct(run, 2) * 2.5));
}

// The contrast-masked layer inverted and laid over it in "Texturize".
void BlockRadiant2(FilterRun& run) {
  uint8_t* src = filter_src32();
  if (!src || !filter_dst32()) return;
  const PageSize p = page_size();
  refill_src32();
  if (!is5_ContrastMaskImage(src, p.w, p.h, 4, static_cast<int32_t>(p.row32()), 0, 43.0 / 9.0, 0)) {
    run.note_failure("is5_ContrastMaskImage failed");
    return;
  }
  FilterValues v;
  v.red = run.s.red;
  v.green = run.s.green;
  v.blue = run.s.blue;
  RunInHouseKernel(FilterInvert, 0, v);
  composite_ending(filter_dst32(), kModeTexturize, trunc_i32(pct(run, 1) * 2.559));
}

void BlockSharpen(FilterRun& run) {
  const int32_t level = trunc_i32(run.s.slider_pct(1));
  rgb24_block(run, "IS3SharpenImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return IS3SharpenImage(src, w, h, 3, w * 3, dst, w * 3, level, kChannelsRGB);
  });
}

// Square-mean sharpening: radius pct1 x 0.1 (0..10), amount pct2 percent.
void BlockSharpenMore(FilterRun& run) {
  const int32_t radius = trunc_i32(run.s.slider_pct(1) * 0.1f);
  const double amount = single(pct(run, 2) * 0.01);
  rgb24_block(run, "ISE3SharpenImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3SharpenImage(src, w, h, dst, 3, w * 3, w * 3, radius, amount, kChannelsRGB);
  });
}

// 1..10 passes (slider4) of the unsharp mask, each on the previous result:
// threshold pct1 x 2.559, amount pct2 percent, sigma pct3 x 0.04 + 0.2. A
// failed pass ends the block with the layer as it was.
void BlockUnsharpMask(FilterRun& run) {
  const int32_t threshold = trunc_i32(pct(run, 1) * 2.559);
  const double amount = single(pct(run, 2) * 0.01);
  const double sigma = single(static_cast<double>(run.s.slider_pct(3) * 0.04f) + 0.2);
  const int32_t passes = std::clamp(trunc_i32(run.s.slider_pct(4) * 0.1f), 1, 10);
  Rgb24Pair bufs(Rgb24Pair::DstWrites::whole);  // each pass writes every pixel
  if (!bufs.ready()) return;
  const PageSize p = page_size();
  const int32_t row = static_cast<int32_t>(p.row24());
  for (int32_t i = 0; i < passes; ++i) {
    if (!IS3UnsharpMaskImage(bufs.src, p.w, p.h, 3, row, bufs.dst, row, threshold, amount, sigma, kChannelsRGB)) {
      run.note_failure("IS3UnsharpMaskImage failed");
      return;
    }
    // The next pass sharpens this one's result; after the last one the
    // source buffer is freed unread, so it is not copied.
    if (i + 1 < passes) std::memcpy(bufs.src, bufs.dst, static_cast<size_t>(p.row24() * p.h));
  }
  load_rgb24_page(bufs.dst);
}

// IPLSrcBuffer32 as the application left it, premultiplied, sharpened where
// its detail stands out against threshold 255 - pct1 x 2.559.
void BlockAdaptiveUnsharpMask(FilterRun& run) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const int32_t threshold = trunc_i32(255.0 - pct(run, 1) * 2.559);
  const double amount = single(pct(run, 2) * 0.01);
  const PageSize p = page_size();
  const int32_t row = static_cast<int32_t>(p.row32());
  set_buffer_from(g_imaging.ipl_dst32, src);
  premultiply(src);
  if (!is5_AdaptiveUnsharpMask(src, p.w, p.h, 4, row, dst, row, threshold, amount, 2, 0)) {
    run.note_failure("is5_AdaptiveUnsharpMask failed");
    return;
  }
  unpremultiply(dst);
  load_rgba32_page(dst);
}

// MagickWand's adaptive sharpening, our own (adaptive_blur.h): radius pct1,
// sigma the radius moved by (pct2 - 50) x 0.1; both sliders are taken within
// the dialog's range. Colour only, alpha kept.
void BlockAdaptiveSharpen(FilterRun& run) {
  const double radius = std::clamp(pct(run, 1), 0.0, 100.0);
  const double sigma = single((std::clamp(pct(run, 2), 0.0, 100.0) - 50.0) * 0.1 + radius);
  straight_block(run, "adaptive sharpen failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return isl::adaptive_filter(src, w, h, w * 4, dst, w * 4, radius, sigma, isl::Adaptive::sharpen) ? 1 : 0;
  });
}

void BlockEnhanceDetail(FilterRun& run) {
  const int32_t strength = trunc_i32(pct(run, 1) * 2.0 + 20.0);
  const double smoothing = pct(run, 2) + 10.0;
  rgb24_block(run, "is6_EnhanceDetails failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is6_EnhanceDetails(src, w, h, 3, w * 3, dst, w * 3, strength, smoothing, 0);
  });
}

}  // namespace mrl
