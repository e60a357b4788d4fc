// Pattern and generator blocks.
#include "morlith/imaging/filters/pattern_blocks.h"

#include <algorithm>

#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/variant_random.h"
#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/noise_effects.h"

namespace mrl {

namespace {

// Cell and dot sizes: trunc(pct1 x 0.5), at least 1.
int32_t cell_size(const FilterRun& run) {
  return std::max(trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 0.5), 1);
}

// A generated grey plane (a temporary of the run) written as the layer's
// colour through IPLDstBuffer24; the alpha stays. A failed allocation or
// generator leaves the layer as it was.
void grey_noise(FilterRun& run, const char* what, FnRef<int32_t(uint8_t* plane, int32_t w, int32_t h)> generate) {
  const PageSize p = page_size();
  uint8_t* plane = run.temps.make(static_cast<int64_t>(p.w) * p.h, true);
  if (!plane) {
    run.note_failure("grey plane not allocated");
    return;
  }
  const VariantRandom random(run.s);
  alloc_page_slot(g_imaging.ipl_dst24, 3);
  if (uint8_t* dst24 = page_buffer(g_imaging.ipl_dst24, 3)) {
    const uint8_t* planes[3] = {plane, plane, plane};
    if (!generate(plane, p.w, p.h))
      run.note_failure(what);
    else if (!IS3CombineImageChannels(planes, p.w, p.h, 3, p.w, dst24, static_cast<int32_t>(p.row24())))
      run.note_failure("IS3CombineImageChannels failed");
    else
      load_rgb24_page(dst24);
  }
  free_buffer_slot(g_imaging.ipl_dst24);
}

}  // namespace

void BlockHalftone(FilterRun& run) {
  const int32_t size = cell_size(run);
  rgb24_inplace_block(run, "ISE3HalftoneImage failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return ISE3HalftoneImage(img, w, h, 3, w * 3, size, run.s.flag_low(1));
  });
}

// Squares of the premultiplied layer set to their mean.
void BlockMosaic(FilterRun& run) {
  const int32_t size = cell_size(run);
  run_page_step(run, "ISE3MosaicImage failed",
                {.premultiply = Premultiply::yes, .result = Result::source, .needs_destination = false},
                [&](uint8_t* img, uint8_t*, int32_t w, int32_t h) {
                  return ISE3MosaicImage(img, w, h, 4, w * 4, size) != 0;
                });
}

// Noise of the kind style1 in the dialog's colour laid over the layer's colour.
void BlockColorNoise(FilterRun& run) {
  const VariantRandom random(run.s);
  const int32_t size = trunc_i32(run.s.slider_pct(1));
  rgb24_inplace_block(run, "ISE3GenerateColoredNoise failed", [&](uint8_t* img, int32_t w, int32_t h) {
    return ISE3GenerateColoredNoise(img, w, h, w * 3, run.s.colour, size, run.s.style1);
  });
}

// Octaves 2..6 (slider1), smoothness 10..0 (slider2), scale 1..0 (slider3).
void BlockHugoNoise(FilterRun& run) {
  const float octaves = static_cast<float>(static_cast<double>(run.s.slider_pct(1)) * 0.04 + 2.0);
  const float smoothness = static_cast<float>(10.0 - static_cast<double>(run.s.slider_pct(2) * 0.1f));
  const float scale = static_cast<float>(1.0 - static_cast<double>(run.s.slider_pct(3)) * 0.01);
  grey_noise(run, "ISE3GenerateHugoNoise failed", [&](uint8_t* plane, int32_t w, int32_t h) {
    return ISE3GenerateHugoNoise(plane, w, h, w, trunc_i32(octaves), smoothness, scale);
  });
}

void BlockPerlinNoise(FilterRun& run) {
  const float scale = static_cast<float>(1.0 - static_cast<double>(run.s.slider_pct(1)) * 0.01);
  grey_noise(run, "ISE3GeneratePerlinNoise failed", [&](uint8_t* plane, int32_t w, int32_t h) {
    return ISE3GeneratePerlinNoise(plane, w, h, w, scale);
  });
}

}  // namespace mrl
