/*
 * Runs one wand operation as a refilled page step, without premultiplying, inside a newly made
 * wand.
 */
#include "morlith/imaging/shapes/magick_shape.h"

namespace mrl {

void magick_block(FilterRun& run, const WandCall& call) {
  WandImage image;
  if (!image.ready()) {
    run.note_failure("NewMagickWand failed");
    return;
  }
  run_page_step(run, wand_call_failure(call), {}, [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return image.run(call, src, dst, w, h);
  });
}

}  // namespace mrl
