// The move: the filter source (the layer's content, which the application has
// read out and cleared from the layer) shifted into the filter destination and
// merged back into the current layer.
#include <cstring>

#include "morlith.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/imaging/tools/tool_values.h"
#include "morlith/imaging/tools/tools.h"
#include "libraries/isl/isl.h"

namespace mrl {

void pan(int32_t dx, int32_t dy, int32_t wrap, int32_t r, int32_t g, int32_t b, int32_t a, bool apply) {
  LayerRecord* rec = current_layer();
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!rec || !src || !dst) return;
  const int32_t w = g_page.width, h = g_page.height;
  int32_t done;
  if (wrap == 0) {
    // A plain shifted copy: what nothing covers stays transparent black.
    std::memset(dst, 0, static_cast<size_t>(pixel_count(w, h) * 4u));
    done = IS40_OverlayImage(dst, w, h, 4, w * 4, src, w, h, w * 4, dx, dy, 1.0, 0.0, 0, 0);
  } else {
    is5_ClearAllTransforms();
    done = is5_AddOffsetTransform(w, h, dx, dy, wrap) &&
           is5_TransformProcess(src, w, h, 4, w * 4, dst, w * 4, 0, pack_rgba(r, g, b, a), 0);
  }
  if (!done) return;
  if (apply) {
    composite_ending(dst, 0, 255);
  } else {
    MergeRGBA32IntoLayer(dst, *rec, 0, 0, 255, rec->lock_alpha);
  }
}

}  // namespace mrl

extern "C" {

void MRL_IPLPan(int32_t dx, int32_t dy, int32_t wrap, int32_t r, int32_t g, int32_t b, int32_t a,
                int32_t apply) {
  mrl::guarded_void("IPLPan Excpt", [&] { mrl::pan(dx, dy, wrap, r, g, b, a, mrl::flag_on(apply)); });
}

}  // extern "C"
