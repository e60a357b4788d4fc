// Blur blocks.
#include "morlith/imaging/filters/blur_blocks.h"

#include "morlith/imaging/shapes/library_shape.h"
#include "standins/imaging/imaging.h"

namespace mrl {

// The library's 3 x 3 blur on premultiplied colour, all four channels, mixed
// by slider1 as a percentage (0..100; the library keeps it in range).
void BlockBlur(FilterRun& run) {
  const int32_t amount = trunc_i32(run.s.slider_pct(1));
  library_block(run, "IS3BlurImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return IS3BlurImage(src, w, h, 4, w * 4, dst, w * 4, amount, kChannelsRGBA);
  });
}

}  // namespace mrl
