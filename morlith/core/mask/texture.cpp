// The texture plane: a grey relief of one layer that scales what apply-writes
// and dabs deposit.
#include <algorithm>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"

namespace mrl {

void create_texture(int32_t slot) {
  guarded_void("CreateTexture Excpt", [&] {
    const LayerRecord* rec = layer_slot(slot);
    // A slot without a page-sized plane would feed stale bytes: leave the state alone.
    if (!rec || !rec->pixels || !is_page_sized(rec)) return;
    const uint64_t n = pixel_count(g_page.width, g_page.height);
    if (n == 0) return;
    // An existing plane always has the page size (resizing frees it).
    if (!g_mask.texture) {
      g_mask.texture = x_NewCharUndoReduce(static_cast<int64_t>(n));
      if (!g_mask.texture) return;
    }
    const uint16_t* p = rec->pixels;
    for (uint64_t i = 0; i < n; ++i, p += 4) {
      const uint32_t grey = ((static_cast<uint32_t>(p[0]) + p[1] + p[2]) / 3u) >> 8;
      g_mask.texture[i] = static_cast<uint8_t>(std::clamp<uint32_t>(grey, 4u, 250u));
    }
  });
}

void delete_texture() {
  heap_free(g_mask.texture);
  g_mask.texture = nullptr;
}

}  // namespace mrl

extern "C" {

void MRL_CreateTexture(int32_t slot) { mrl::create_texture(slot); }

void MRL_DeleteTexture(void) { mrl::delete_texture(); }

}  // extern "C"
