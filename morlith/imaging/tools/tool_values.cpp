#include "morlith/imaging/tools/tool_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace mrl {

uint32_t colour_tolerance(int32_t t) {
  const long double v = static_cast<long double>(t) * static_cast<long double>(0.00002f) *
                        static_cast<long double>(195075.0f);
  return v <= 0.0L ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0L));
}

int32_t percent_to_byte(int32_t p) {
  const double v = std::trunc(static_cast<double>(p) * 2.559);
  return static_cast<int32_t>(std::clamp(v, 0.0, 255.0));
}

ToolBuffer::ToolBuffer(BufferSlot& slot, Fill fill) : slot_(slot) {
  const LayerRecord* rec = current_layer();
  if (fill == Fill::from_layer) {
    const uint64_t bytes = page_image_bytes(4);
    if (bytes != 0) kept_ = isl::ScratchLease(bytes);
    if (kept_) {
      data_ = kept_.data();
      fill_from_layer(data_, rec);
      return;
    }
  }
  // A buffer filled from a page-sized layer has every byte written: it is
  // not cleared first.
  const bool filled = fill == Fill::from_layer && rec && rec->pixels && is_page_sized(rec);
  if (!alloc_page_slot(slot_, 4, !filled)) return;
  if (fill == Fill::from_layer) fill_rgba32_from_layer(slot_);
  data_ = slot_.data;
}

ToolBuffer::~ToolBuffer() { free_buffer_slot(slot_); }

void ToolBuffer::fill_from_layer(uint8_t* img, const LayerRecord* rec) {
  // The layer's part of the page is written from it; only the rest, where a
  // layer smaller than the page (or none) leaves the page image, is cleared
  // (a new page image starts transparent black).
  const int64_t w = g_page.width, h = g_page.height, row = w * 4;
  const WrittenPart part = get_rgba32_layer(img, row, rec);
  if (part.cols < w)
    for (int64_t y = 0; y < part.rows; ++y)
      std::memset(img + y * row + part.cols * 4, 0, static_cast<size_t>((w - part.cols) * 4));
  if (part.rows < h) std::memset(img + part.rows * row, 0, static_cast<size_t>((h - part.rows) * row));
}

HeapBytes page_scratch(int32_t bpp) {
  const uint64_t bytes = pixel_count(g_page.width, g_page.height) * static_cast<uint64_t>(bpp);
  if (bytes == 0) return nullptr;
  HeapBytes p(x_NewCharUndoReduce(static_cast<int64_t>(bytes)));
  if (p) std::memset(p.get(), 0, static_cast<size_t>(bytes));
  return p;
}

}  // namespace mrl
