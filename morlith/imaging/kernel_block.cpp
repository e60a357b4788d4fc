// The kernel block shape: an in-house kernel run on the filter buffers.
#include "morlith/imaging/block_shapes.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"

namespace mrl {

void kernel_block(const FilterSettings& s, const char* kernel, bool pre_post) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  refill_src32();
  if (pre_post) premultiply(src);
  InHouseArgs args;
  for (int i = 0; i < 6; ++i) {
    args.slider[i] = s.slider[i];
    args.flag[i] = s.flag[i];
  }
  args.style1 = s.style1;
  args.style2 = s.style2;
  args.red = s.red;
  args.green = s.green;
  args.blue = s.blue;
  RunInHouseFilter(kernel, 0, 0, args);
  if (pre_post) unpremultiply(dst);
  load_rgba32_page(dst);
}

}  // namespace mrl
