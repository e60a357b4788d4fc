#include "morlith/imaging/shapes/magick_shape.h"

#include "morlith/outside/magick.h"

namespace mrl {

void magick_block(FilterRun& run, const char* what, FnRef<MagickBooleanType(MagickWand* wand)> operation) {
  WandHolder holder;
  if (!holder.wand) {
    run.note_failure("NewMagickWand failed");
    return;
  }
  run_page_step(run, what, {}, [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return MagickConstituteRGBA32(holder.wand, src, w, h) && operation(holder.wand) != MagickFalse &&
           MagickExportRGBA32(holder.wand, dst, w, h);
  });
}

}  // namespace mrl
