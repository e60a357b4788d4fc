/*
 * Keeps g_blend's pick-up buffers for the page. set_blend_buffer_count frees every buffer and
 * allocates the first n as cleared N x N RGBA64 planes, with N = g_page.max_dab.
 * selected_blend_buffer returns the selected buffer only while it is below the count and has
 * pixels.
 */
#include <cstring>

#include "morlith/core/alloc.h"
#include "morlith/core/blend_buffers.h"
#include "morlith/core/frame.h"

namespace mrl {

BlendBuffers g_blend;

void set_blend_buffer_count(int32_t n) {
  guarded_void("SetBlendBufferCount Excpt", [&] {
    if (n > kBlendBuffers) n = kBlendBuffers;
    if (n < 0) n = 0;
    // Only a changed count reallocates. For example, N = 64 gives 64 x 64 x 4 = 16384 values, or
    // 32768 bytes, per buffer.
    if (n != g_blend.count) {
      for (auto& b : g_blend.buffers) {
        heap_free(b.pixels);
        b.pixels = nullptr;
      }
      const int32_t side = g_page.max_dab;
      const uint64_t values = pixel_count(side, side) * 4u;
      for (int32_t i = 0; i < n; ++i) {
        LayerRecord& b = g_blend.buffers[i];
        b.pixels = x_NewShortUndoReduce(static_cast<int64_t>(values));
        if (!b.pixels) {
          // A failed allocation leaves no usable count, so a retry reallocates.
          for (auto& f : g_blend.buffers) {
            heap_free(f.pixels);
            f.pixels = nullptr;
          }
          g_blend.count = 0;
          g_blend.selected = 0;
          return;
        }
        std::memset(b.pixels, 0, values * 2u);
        b.width = side;
        b.height = side;
        b.row_stride = side * 4;
      }
      // The count is set only after all n buffers exist, because it alone marks which records are
      // live.
      g_blend.count = n;
    }
    g_blend.selected = 0;
  });
}

LayerRecord* selected_blend_buffer() {
  if (g_blend.count <= 0 || g_blend.selected < 0 || g_blend.selected >= g_blend.count) return nullptr;
  LayerRecord* b = &g_blend.buffers[g_blend.selected];
  return b->pixels ? b : nullptr;
}

}  // namespace mrl
