// Mask filter blocks.
#include "morlith/imaging/filters/mask_blocks.h"

#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/imaging/shapes/kernel_shape.h"
#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

namespace {

// "Clear Mask First" (flag1 at 1) makes the whole mask paintable before the
// kernel marks it; otherwise the kernel's values go over the mask as it is.
template <InHouseFilterFn Kernel>
void mask_kernel_block(FilterRun& run) {
  if (run.s.flag_set(1)) clear_mask(0, 0, 0);
  kernel_block<Kernel, Premultiply::no>(run);
}

}  // namespace

// Marks the pixels of the source buffer as the application left it (no
// refill) whose hue, saturation and lightness lie within the tolerances of
// the colour the sliders pick: fully protected in mode 0, 0xFF00 in mode 1
// (removing the mask). The layer is not written.
void BlockMaskGenerateHSL(FilterRun& run) {
  const FilterSettings& s = run.s;
  auto pct = [&](int32_t n) { return static_cast<double>(s.slider_pct(n)); };
  uint8_t r = 0, g = 0, b = 0;
  HSLToRGB(pct(1) * 3.6, pct(3) * 0.01, pct(5) * 0.01, r, g, b);
  if (s.flag_set(1)) clear_mask(0, 0, 0);
  mark_hsl_range(filter_src32(), r, g, b, pct(2) * 0.01, pct(4) * 0.01, pct(6) * 0.01, s.style1 == 0 ? 255 : 0);
}

void BlockMaskDetail(FilterRun& run) { mask_kernel_block<FilterMaskDetail>(run); }
void BlockMaskHighLow(FilterRun& run) { mask_kernel_block<FilterMaskHighLow>(run); }

}  // namespace mrl
