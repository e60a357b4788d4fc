// The work-buffer blocks: a copy of the current layer kept in work buffer
// style1 (0..3) between runs, and brought back by loading, swapping or merging.
#include "morlith/imaging/filters/buffer_blocks.h"

#include <algorithm>
#include <cstring>

#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

namespace {

// Opacity 0..255 of a percentage: int(pct x 2.559), kept in range for sliders
// outside the dialog's 0..1000.
int32_t opacity_255(float pct) {
  const double v = std::clamp(static_cast<double>(pct) * 2.559, 0.0, 255.0);
  return static_cast<int32_t>(v);
}

}  // namespace

void BlockCopyToBuffer(FilterRun& run) {
  uint8_t* buf = alloc_work_buffer(run.s.style1);
  if (buf) get_rgba32_layer(buf, page_size().row32(), current_layer());
}

void BlockSwapWithBuffer(FilterRun& run) {
  uint8_t* buf = alloc_work_buffer(run.s.style1);
  uint8_t* dst = filter_dst32();
  if (!buf || !dst) return;
  std::memcpy(dst, buf, static_cast<size_t>(page_image_bytes(4)));
  get_rgba32_layer(buf, page_size().row32(), current_layer());
  load_rgba32_page(dst);
}

void BlockLoadFromBuffer(FilterRun& run) {
  const uint8_t* buf = alloc_work_buffer(run.s.style1);
  if (buf) load_rgba32_page(buf);
}

void BlockMergeFromBuffer(FilterRun& run) {
  uint8_t* buf = alloc_work_buffer(run.s.style1);
  if (buf) composite_ending(buf, run.s.style2, opacity_255(run.s.slider_pct(1)));
}

}  // namespace mrl
