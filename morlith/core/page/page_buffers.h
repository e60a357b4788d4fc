// The image-processing buffer slots: work, tool and filter buffers.
//
// Every slot holds a tightly packed page image (rows top first): RGBA32 (bytes
// R, G, B, A) or RGB24 (R, G, B), each byte the high byte of the layer's 16-bit
// channel. A slot records the size it was allocated with; a slot whose size no
// longer matches the page is replaced at its next allocation, and the engine
// never reads past the recorded size.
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

constexpr int32_t kWorkBuffers = 4;

// Frees the four filter buffers (page creation, resizing and deletion), and
// with them the working planes the imaging layer's kernels keep between calls.
void free_filter_buffers();
// Frees one filter buffer (IPLSrcBuffer32 or IPLDstBuffer32) and those planes.
void free_filter_buffer(BufferSlot& slot);
void free_buffer_slot(BufferSlot& slot);

// Bytes of a page image with `bpp` bytes per pixel (4 or 3) at the current page size.
uint64_t page_image_bytes(int32_t bpp);
// True when the slot holds a buffer of exactly `bytes`.
inline bool slot_holds(const BufferSlot& s, uint64_t bytes) {
  return s.data != nullptr && bytes != 0 && s.size == bytes;
}
// The slot's buffer when it holds a page image of `bpp` bytes per pixel, else null.
uint8_t* page_buffer(const BufferSlot& s, int32_t bpp);

// The allocation rule: a buffer whose size differs from the page's is freed;
// an empty slot gets a new page image from the undo-reducing allocator (it
// stays empty when that fails), zero-filled unless the caller writes every
// byte of it before anything reads it (clear false). True when the slot then
// holds a buffer of the page size.
bool alloc_page_slot(BufferSlot& slot, int32_t bpp, bool clear = true);
// Source slots are then filled from the current layer (RGBA32 or its colour as
// RGB24); without a current layer with pixels they keep their content.
void fill_rgba32_from_layer(BufferSlot& slot);
void fill_rgb24_from_layer(BufferSlot& slot);

// Work buffer `index` (0..3) by the allocation rule; other indices do nothing.
// Returns the buffer when it exists afterwards.
uint8_t* alloc_work_buffer(int32_t index);
void free_work_buffer(int32_t index);

// IPLSrcBuffer32 refilled from the current layer when it exists.
void update_src_buffer32();
// Copies a caller's page image into a filter buffer that exists.
void set_buffer_from(BufferSlot& slot, const uint8_t* image);
// Alpha of IPLSrcBuffer32 scaled by the mask while the mask is enabled.
void apply_mask_to_src_alpha();

}  // namespace mrl
