// Blur blocks.
#include "standins/imaging/imaging.h"
#include "morlith/imaging/block_shapes.h"
#include "morlith/imaging/filter_blocks.h"

namespace mrl {

// The library's 3 x 3 blur on premultiplied colour, all four channels, mixed
// by slider1 as a percentage (0..100; the library keeps it in range).
void BlockBlur(FilterRun& run) {
  const int32_t amount = trunc_i32(run.s.pct_of(1));
  library_block([&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return IS3BlurImage(src, w, h, 4, w * 4, dst, w * 4, amount, kChannelsRGBA);
  });
}

// The in-house "Box Blur" on premultiplied colour, all settings forwarded.
void BlockBoxBlur(FilterRun& run) { kernel_block(run.s, "Box Blur", true); }

}  // namespace mrl
