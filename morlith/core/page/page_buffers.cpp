/*
 * Holds the one global ImagingBuffers and the rules for sizing, filling and freeing its slots
 * against the current page size. page_image_bytes gives the size every slot must match.
 * alloc_page_slot frees a slot whose size differs from it and allocates a fresh one. page_buffer
 * hands a slot out only while its recorded size still equals that size. The filter slots are
 * always freed together with the imaging library's scratch planes, and the registered reset frees
 * every slot before returning the struct to its empty values.
 */
#include <cstring>
#include <initializer_list>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/core/page/page_buffers.h"
#include "libraries/isl/scratch.h"

namespace mrl {

ImagingBuffers g_imaging;

void free_buffer_slot(BufferSlot& slot) {
  heap_free(slot.data);
  slot.data = nullptr;
  slot.size = 0;
}

void free_filter_buffers() {
  for (BufferSlot* s : {&g_imaging.ipl_src32, &g_imaging.ipl_dst32, &g_imaging.ipl_src24, &g_imaging.ipl_dst24})
    free_buffer_slot(*s);
  isl::release_scratch();
}

void free_filter_buffer(BufferSlot& slot) {
  free_buffer_slot(slot);
  isl::release_scratch();
}

namespace {

// Work and tool slots are freed here, and the four filter slots through free_filter_buffers,
// before the assignment nulls every pointer; assigning first would drop the pointers without
// freeing them.
void reset_imaging_buffers() {
  for (auto& slot : g_imaging.wrk32) free_buffer_slot(slot);
  free_buffer_slot(g_imaging.tool_src32);
  free_buffer_slot(g_imaging.tool_dst32);
  free_filter_buffers();
  g_imaging = ImagingBuffers{};
}

const bool g_imaging_registered =
    own_state("filter buffers", StateLayer::core, 80, reset_imaging_buffers, {held(g_imaging)});

}  // namespace

uint64_t page_image_bytes(int32_t bpp) {
  return pixel_count(g_page.width, g_page.height) * static_cast<uint64_t>(bpp);
}

uint8_t* page_buffer(const BufferSlot& s, int32_t bpp) {
  return slot_holds(s, page_image_bytes(bpp)) ? s.data : nullptr;
}

bool alloc_page_slot(BufferSlot& slot, int32_t bpp, bool clear) {
  const uint64_t bytes = page_image_bytes(bpp);
  // A slot sized for an earlier page is freed. For example, a 100 x 100 page at bpp 4 needs 40000
  // bytes, so a slot left holding 30000 is freed and then reallocated below.
  if (slot.data && slot.size != bytes) free_buffer_slot(slot);
  if (!slot.data && bytes != 0) {
    uint8_t* p = x_NewCharUndoReduce(static_cast<int64_t>(bytes));
    if (p) {
      // A new buffer starts transparent black, so a buffer that was never
      // filled can only ever hand on zeros.
      if (clear) std::memset(p, 0, static_cast<size_t>(bytes));
      slot.data = p;
      slot.size = bytes;
    }
  }
  // False for a zero-size page and when the allocator returns null, in which case the slot stays
  // empty.
  return slot_holds(slot, bytes);
}

void fill_rgba32_from_layer(BufferSlot& slot) {
  uint8_t* buf = page_buffer(slot, 4);
  if (buf) get_rgba32_layer(buf, static_cast<int64_t>(g_page.width) * 4, current_layer());
}

void fill_rgb24_from_layer(BufferSlot& slot) {
  uint8_t* buf = page_buffer(slot, 3);
  if (buf) get_rgb24_layer(buf, static_cast<int64_t>(g_page.width) * 3, current_layer());
}

uint8_t* alloc_work_buffer(int32_t index) {
  if (index < 0 || index >= kWorkBuffers) return nullptr;
  BufferSlot& slot = g_imaging.wrk32[index];
  return alloc_page_slot(slot, 4) ? slot.data : nullptr;
}

void free_work_buffer(int32_t index) {
  if (index >= 0 && index < kWorkBuffers) free_buffer_slot(g_imaging.wrk32[index]);
}

void update_src_buffer32() { fill_rgba32_from_layer(g_imaging.ipl_src32); }

void set_buffer_from(BufferSlot& slot, const uint8_t* image) {
  if (!image || !slot.data) return;
  // Never more than the slot holds, and never more than a page image.
  uint64_t n = page_image_bytes(4);
  if (n > slot.size) n = slot.size;
  std::memcpy(slot.data, image, static_cast<size_t>(n));
}

void apply_mask_to_src_alpha() {
  uint8_t* buf = page_buffer(g_imaging.ipl_src32, 4);
  if (!buf || g_mask.enabled == 0) return;
  // The rectangle is the whole page with inclusive corners, and the row stride is width x 4 bytes.
  apply_mask_to_alpha_rect(buf, g_page.width * 4, 0, 0, g_page.width - 1, g_page.height - 1);
}

}  // namespace mrl
