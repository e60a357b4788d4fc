// The image-processing buffer slots: work, tool and filter buffers.
#pragma once

#include <cstdint>

namespace mrl {

struct BufferSlot {
  uint8_t* data = nullptr;
  uint64_t size = 0;  // bytes it was allocated with; 0 when missing
};

struct ImagingBuffers {
  BufferSlot wrk32[4];  // WrkBuffer32 0..3
  BufferSlot tool_src32, tool_dst32;
  BufferSlot ipl_src32, ipl_dst32;  // IPLSrcBuffer32, IPLDstBuffer32
  BufferSlot ipl_src24, ipl_dst24;  // IPLSrcBuffer24, IPLDstBuffer24
};

extern ImagingBuffers g_imaging;

// Frees the four filter buffers (page creation, resizing and deletion).
void free_filter_buffers();
void free_buffer_slot(BufferSlot& slot);

}  // namespace mrl
