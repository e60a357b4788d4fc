// Blend-buffer count and selection.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"

namespace mrl {

BlendBuffers g_blend;

namespace {

void reset_blend_buffers() {
  set_blend_buffer_count(0);
  g_blend = BlendBuffers{};
}

const bool g_blend_registered =
    own_state("blend buffers", StateLayer::core, 22, reset_blend_buffers, {held(g_blend)});

void free_blend_buffers() {
  for (auto& b : g_blend.buffers) {
    heap_free(b.pixels);
    b.pixels = nullptr;
    b.width = b.height = b.row_stride = 0;
  }
}

// True when the first count buffers all have pixels of side n.
bool buffers_of_side(int32_t n) {
  for (int32_t i = 0; i < g_blend.count; ++i) {
    const LayerRecord& b = g_blend.buffers[i];
    if (!b.pixels || b.width != n || b.height != n || b.row_stride != n * 4) return false;
  }
  return true;
}

}  // namespace

void set_blend_buffer_count(int32_t n) {
  if (n < 0) return;
  if (n > kBlendBuffers) n = kBlendBuffers;
  const int32_t side = std::max(g_page.max_dab, 0);
  // Buffers of another N (a page created while one buffer was left) are never
  // used; they are made anew at the page's N.
  if (n != g_blend.count || !buffers_of_side(side)) {
    free_blend_buffers();
    g_blend.count = 0;
    const uint64_t values = pixel_count(side, side) * 4u;
    for (int32_t i = 0; i < n; ++i) {
      LayerRecord& b = g_blend.buffers[i];
      b.pixels = x_NewShortUndoReduce(static_cast<int64_t>(values));
      if (!b.pixels) {
        // No usable count is left, so the next call allocates again.
        free_blend_buffers();
        g_blend.selected = 0;
        set_last_error("SetBlendBufferCount Excpt");
        return;
      }
      std::memset(b.pixels, 0, values * 2u);
      b.width = side;
      b.height = side;
      b.row_stride = side * 4;
    }
    g_blend.count = n;
  }
  g_blend.selected = 0;
}

void select_blend_buffer(int32_t index) {
  if (g_blend.count <= 0) return;
  g_blend.selected = std::clamp(index, 0, g_blend.count - 1);
}

LayerRecord* selected_blend_buffer() {
  if (g_blend.count <= 0 || g_blend.selected < 0 || g_blend.selected >= g_blend.count) return nullptr;
  LayerRecord* b = &g_blend.buffers[g_blend.selected];
  const int32_t n = g_page.max_dab;
  if (!b->pixels || b->width != n || b->height != n || b->row_stride != n * 4) return nullptr;
  return b;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_SetBlendBufferCount(int32_t count) {
  guarded_void("SetBlendBufferCount Excpt", [&] { set_blend_buffer_count(count); });
}

void MRL_SelectBlendBuffer(int32_t index) { select_blend_buffer(index); }

}  // extern "C"
