#include "morlith/imaging/tools/tool_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"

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
  // A buffer filled from a page-sized layer has every byte written: it is
  // not cleared first.
  const LayerRecord* rec = current_layer();
  const bool filled = fill == Fill::from_layer && rec && rec->pixels && is_page_sized(rec);
  if (!alloc_page_slot(slot_, 4, !filled)) return;
  if (fill == Fill::from_layer) fill_rgba32_from_layer(slot_);
  data_ = slot_.data;
}

ToolBuffer::~ToolBuffer() { free_buffer_slot(slot_); }

HeapBytes page_scratch(int32_t bpp) {
  const uint64_t bytes = pixel_count(g_page.width, g_page.height) * static_cast<uint64_t>(bpp);
  if (bytes == 0) return nullptr;
  HeapBytes p(x_NewCharUndoReduce(static_cast<int64_t>(bytes)));
  if (p) std::memset(p.get(), 0, static_cast<size_t>(bytes));
  return p;
}

}  // namespace mrl
