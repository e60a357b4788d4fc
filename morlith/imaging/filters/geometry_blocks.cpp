// Geometry blocks: mirrors and the rotation.
#include "standins/imaging/imaging.h"
#include "morlith/imaging/block_shapes.h"
#include "morlith/imaging/filter_blocks.h"
#include "morlith/imaging/vxl_effect.h"

namespace mrl {

void BlockHorizontalFlip(FilterRun&) {
  inplace_library_block([](uint8_t* image, int32_t w, int32_t h) {
    return IS3HorizontalFlipImage(image, w, h, 4, w * 4);
  });
}

void BlockVerticalFlip(FilterRun&) {
  inplace_library_block([](uint8_t* image, int32_t w, int32_t h) {
    return IS3VerticalFlipImage(image, w * 4, h);
  });
}

// Effect 51 turns the image about its centre: value 3 the angle
// (slider1 0..1000 gives -360..360 degrees), value 4 the scale in percent.
void BlockRotate(FilterRun& run) {
  const int32_t angle = trunc_i32(static_cast<double>(run.s.pct_of(1)) * 7.2 - 360.0);
  const int32_t scale = trunc_i32(static_cast<double>(run.s.pct_of(2)) * 10.0);
  alpha_separated_vxl_block(run, 51, {{3, angle}, {4, scale}}, true);
}

}  // namespace mrl
