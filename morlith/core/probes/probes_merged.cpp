// The colour of one pixel of the flattened page: the stack merge of a 1 x 1
// rectangle into a one-pixel buffer, so the probe always agrees with the
// page as the merge and the renderer composite it.
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/probes/probes.h"

namespace mrl {

uint32_t color_at_merged(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= g_page.width || y >= g_page.height) return kOutsidePageColor;
  uint16_t* px = x_NewShortUndoReduce(4);
  if (!px) return 0;
  struct Release {
    uint16_t* p;
    ~Release() { heap_free(p); }
  } release{px};
  merge_rect(px, x, y, 1, 1);
  return color_form(px);
}

}  // namespace mrl

extern "C" {

MRL_API uint32_t MRL_GetColorAtMerged(int32_t x, int32_t y) {
  return mrl::guarded("MRL_GetColorAtMerged Excpt", 0u, [&] { return mrl::color_at_merged(x, y); });
}

}  // extern "C"
