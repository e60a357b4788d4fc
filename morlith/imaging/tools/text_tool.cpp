// The text tool: the text drawn into the filter source (a fresh copy of the
// current layer) and loaded back through the texture and mask coverage.
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/layers.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/imaging/tools/text_tools.h"
#include "morlith/imaging/tools/tool_values.h"
#include "libraries/isl/text.h"

namespace mrl {

namespace {

// The imaging layer's smoothing value for whole pixels.
constexpr int32_t kSharp = 1;

}  // namespace

void draw_text(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, const char* text, bool smooth) {
  if (!current_layer()) return;
  uint8_t* src = filter_src32();
  if (!src) {
    MRL_InvalidateDirtyUndoCanvas();
    return;
  }
  const SfFont& font = g_text_fonts.tool;
  if (!text || !*text) return;
  refill_src32();
  const PageSize p = page_size();
  const ISRect box{x, y, p.w, p.h};
  const uint32_t colour = pack_rgba(r, g, b, 255);
  int32_t drawn;
  if (smooth) {
    // Antialiased edges mix with the colour under them: transparent pixels
    // count as black, and the text goes over premultiplied colour.
    set_color_alpha_rgba_buf(src, p.w, p.h, 0, 0, 0);
    premultiply(src);
    drawn = is5_DrawSmoothTextOnRGBA2(src, p.w, p.h, int32_t(p.row32()), text, &font, &box, kSmoothText, 0, 0, colour);
    unpremultiply(src);
  } else {
    drawn = is5_DrawSmoothTextOnRGBA2(src, p.w, p.h, int32_t(p.row32()), text, &font, &box, kSharp, 0, 0, colour);
  }
  if (drawn) load_rgba32_page(src);
  MRL_InvalidateDirtyUndoCanvas();
}

}  // namespace mrl

extern "C" {

void MRL_IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t unused1, int32_t unused2,
                 int32_t unused3, int32_t unused4, const char* text, int32_t smooth) {
  mrl::guarded_void("IPLText Excpt", [&] { mrl::draw_text(r, g, b, x, y, text, mrl::flag_on(smooth)); });
}

}  // extern "C"
