#include "morlith/core/pixels/compressed_layer.h"

#include <memory>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace mrl {

namespace {

struct HeapFree {
  void operator()(uint8_t* p) const { heap_free(p); }
};
using TempBuffer = std::unique_ptr<uint8_t, HeapFree>;

// Byte size of a w x h RGBA32 image, or 0 when it is empty or does not fit
// the imaging layer's 32-bit sizes.
uint32_t rgba32_bytes(int32_t w, int32_t h) {
  const uint64_t n = pixel_count(w, h) * 4u;
  return n <= UINT32_MAX ? static_cast<uint32_t>(n) : 0u;
}

}  // namespace

int32_t get_rgba32_layer_compressed(uint8_t* dst, int32_t capacity, int32_t slot,
                                    int32_t level) {
  const LayerRecord* rec = layer_slot(slot);
  if (!dst || capacity <= 0 || !rec || !is_page_sized(rec)) return 0;
  const uint32_t bytes = rgba32_bytes(rec->width, rec->height);
  if (bytes == 0) return 0;
  TempBuffer buf(x_NewCharUndoReduce(bytes));
  if (!buf) return 0;
  get_rgba32_layer(buf.get(), static_cast<int64_t>(rec->width) * 4, rec);
  const uint32_t n =
      IS3ZDeflateBuffer(buf.get(), bytes, dst, static_cast<uint32_t>(capacity), level);
  return static_cast<int32_t>(n);  // never above capacity
}

void load_rgba32_layer_compressed(const uint8_t* data, int32_t length, int32_t slot) {
  LayerRecord* rec = layer_slot(slot);
  if (!data || length <= 0 || !rec || !rec->pixels) return;
  const uint32_t bytes = rgba32_bytes(rec->width, rec->height);
  if (bytes == 0) return;
  TempBuffer buf(x_NewCharUndoReduce(bytes));
  if (!buf) return;
  // A stream that fails or inflates short would leave part of the buffer
  // unset; only a whole image is loaded.
  if (IS3ZInflateBuffer(data, static_cast<uint32_t>(length), buf.get(), bytes, 0) != bytes)
    return;
  load_rgba32_layer(buf.get(), static_cast<int64_t>(rec->width) * 4, rec, 0, 0, rec->width,
                    rec->height, false);
}

}  // namespace mrl

extern "C" {

MRL_API int32_t MRL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t unused, int32_t capacity,
                                             int32_t slot, int32_t level) {
  return mrl::guarded("GetRGBA32Layer Excpt", int32_t{0},
                      [&] { return mrl::get_rgba32_layer_compressed(dst, capacity, slot, level); });
}

MRL_API void MRL_LoadRGBA32LayerCompressed(const uint8_t* data, int32_t unused_stride,
                                           int32_t length, int32_t slot) {
  mrl::guarded_void("LoadRGBA32LayerCompressed Excpt",
                    [&] { mrl::load_rgba32_layer_compressed(data, length, slot); });
}

}  // extern "C"
