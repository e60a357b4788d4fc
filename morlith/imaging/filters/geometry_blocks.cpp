// Geometry blocks: mirrors and the rotation.
#include "morlith/imaging/filters/geometry_blocks.h"

#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "standins/imaging/imaging.h"

namespace mrl {

void BlockHorizontalFlip(FilterRun& run) {
  inplace_library_block(run, "IS3HorizontalFlipImage failed", [](uint8_t* image, int32_t w, int32_t h) {
    return IS3HorizontalFlipImage(image, w, h, 4, w * 4);
  });
}

void BlockVerticalFlip(FilterRun& run) {
  inplace_library_block(run, "IS3VerticalFlipImage failed", [](uint8_t* image, int32_t w, int32_t h) {
    return IS3VerticalFlipImage(image, w * 4, h);
  });
}

// Effect 51 turns the image about its centre: value 3 the angle
// (slider1 0..1000 gives -360..360 degrees), value 4 the scale in percent.
void BlockRotate(FilterRun& run) {
  const int32_t angle = trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 7.2 - 360.0);
  const int32_t scale = trunc_i32(static_cast<double>(run.s.slider_pct(2)) * 10.0);
  alpha_separated_vxl_block(run, 51, {{3, angle}, {4, scale}}, Premultiply::yes);
}

}  // namespace mrl
