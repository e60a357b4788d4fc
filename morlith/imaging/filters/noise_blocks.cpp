// Noise blocks.
#include "morlith/imaging/filters/noise_blocks.h"

#include <algorithm>

#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/variant_random.h"
#include "libraries/isl/enhance.h"
#include "libraries/isl/noise_effects.h"

namespace mrl {

namespace {

// One adder in place on the refilled source with variance v and the mono
// flag; on success the source is merged by blend mode style1 at opacity
// trunc(pct2 x 2.559). A failed call leaves the layer as it was.
using NoiseCall = FnRef<int32_t(uint8_t* image, int32_t w, int32_t h, double variance, int32_t mono)>;

void noise_adder(FilterRun& run, const char* what, NoiseCall call) {
  uint8_t* src = filter_src32();
  if (!src) return;
  const VariantRandom random(run.s);
  const double variance = trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 200.0);
  refill_src32();
  const PageSize p = page_size();
  if (!call(src, p.w, p.h, variance, run.s.flag_low(1))) {
    run.note_failure(what);
    return;
  }
  composite_ending(src, run.s.style1, trunc_i32(static_cast<double>(run.s.slider_pct(2)) * 2.559));
}

}  // namespace

// MagickWand's noise-reducing enhancement of the layer, our own (enhance.h):
// the same bytes.
void BlockDenoise(FilterRun& run) {
  straight_block(run, "enhance failed", [](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return isl::enhance_rgba(src, w, h, w * 4, dst, w * 4) ? 1 : 0;
  });
}

void BlockDespeckle(FilterRun& run) {
  inplace_library_block(run, "IS3DespeckleImage failed", [](uint8_t* image, int32_t w, int32_t h) {
    return IS3DespeckleImage(image, w, h, 4, w * 4, kChannelsRGB);
  });
}

// Median over a square of at least radius 2 (slider1), applied where a value
// stands out by more than 255 - pct2 x 2.559, by pct3 percent.
void BlockDustAndScratches(FilterRun& run) {
  const int32_t radius = std::max(trunc_i32(run.s.slider_pct(1)), 2);
  const int32_t threshold = trunc_i32(255.0 - static_cast<double>(run.s.slider_pct(2)) * 2.559);
  const double amount = static_cast<float>(static_cast<double>(run.s.slider_pct(3)) * 0.01);
  rgb24_block(run, "ISE3DustAndScratches failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3DustAndScratches(src, w, h, dst, 3, w * 3, w * 3, radius, threshold, amount, kChannelsRGB);
  });
}

void BlockAddGaussianNoise(FilterRun& run) {
  noise_adder(run, "ISE3AddGaussianNoise failed", [](uint8_t* img, int32_t w, int32_t h, double v, int32_t mono) {
    return ISE3AddGaussianNoise(img, w, h, 4, w * 4, v, 0.0, mono, kChannelsRGB);
  });
}

void BlockAddNegativeExponentialNoise(FilterRun& run) {
  noise_adder(run, "ISE3AddNegativeExpNoise failed",
              [](uint8_t* img, int32_t w, int32_t h, double v, int32_t mono) {
                return ISE3AddNegativeExpNoise(img, w, h, 4, w * 4, v, mono, kChannelsRGB);
              });
}

void BlockAddRayleighNoise(FilterRun& run) {
  noise_adder(run, "ISE3AddRayleighNoise failed", [](uint8_t* img, int32_t w, int32_t h, double v, int32_t mono) {
    return ISE3AddRayleighNoise(img, w, h, 4, w * 4, v, mono, kChannelsRGB);
  });
}

void BlockAddUniformNoise(FilterRun& run) {
  noise_adder(run, "ISE3AddUniformNoise failed", [](uint8_t* img, int32_t w, int32_t h, double v, int32_t mono) {
    return ISE3AddUniformNoise(img, w, h, 4, w * 4, v, 0.0, mono, kChannelsRGB);
  });
}

}  // namespace mrl
