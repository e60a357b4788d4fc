// Screen capture: a picture of the primary screen into the import buffer, or
// pasted at (0, 0) into the current layer.
#include <algorithm>
#include <memory>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/exchange/import_buffer.h"
#include "libraries/isl/isl.h"
#include "platform/screen/screen.h"

namespace mrl {
namespace {

struct PictureDeleter {
  void operator()(ScreenPicture* p) const { screen_free_picture(p); }
};
using HeldScreenPicture = std::unique_ptr<ScreenPicture, PictureDeleter>;

// The primary screen into the import buffer with alpha 255. Without a display,
// or for a picture the buffer cannot hold, false with the import buffer as it
// was; a failed allocation leaves it empty.
bool capture_screen() {
  HeldScreenPicture pic(screen_copy_primary());
  if (!pic) return false;
  const int32_t w = screen_picture_width(pic.get()), h = screen_picture_height(pic.get());
  if (!import_size_ok(w, h)) return false;
  uint8_t* dst = CreateNewRGBA(w, h);
  if (!dst) return false;
  if (!screen_picture_to_rgba(pic.get(), dst)) {
    free_new_rgba();
    return false;
  }
  SetAlphaRGBA32(dst, w, h, 255);
  return true;
}

// Frees the tool source buffer and the import buffer on every path: the
// capture into the layer uses both as scratch images.
struct ScratchRelease {
  ~ScratchRelease() {
    free_buffer_slot(g_imaging.tool_src32);
    free_new_rgba();
  }
};

// The page image (the current layer with the screen picture over its
// top-left corner, cut to the page) written into the layer with the coverage
// rule. Only the part the picture covers is written, so the rest of the layer
// keeps its 16-bit values instead of coming back through 8 bits.
bool capture_screen_into_layer() {
  LayerRecord* rec = current_layer();
  if (!rec || g_page.width <= 0 || g_page.height <= 0) return false;
  if (!capture_screen()) return false;
  ScratchRelease release;
  BufferSlot& tool = g_imaging.tool_src32;
  if (!alloc_page_slot(tool, 4)) return false;
  fill_rgba32_from_layer(tool);
  const NewRGBA& pic = g_new_rgba;
  const int32_t pw = g_page.width, ph = g_page.height;
  if (!IS3OverlayImage(tool.data, pw, ph, 4, pw * 4, pic.pixels, pic.width, pic.height,
                       pic.width * 4, 0, 0, 1.0, 1))
    return false;
  load_rgba32_layer(tool.data, int64_t(pw) * 4, rec, 0, 0, std::min(pw, pic.width),
                    std::min(ph, pic.height), true);
  return true;
}

}  // namespace
}  // namespace mrl

using namespace mrl;

extern "C" {

int32_t MRL_ScreenCapture(void) {
  return guarded("ScreenCapture Excpt", 0, [] { return capture_screen() ? 1 : 0; });
}

int32_t MRL_ScreenCaptureInto(void) {
  return guarded("ScreenCaptureInto Excpt", 0, [] { return capture_screen_into_layer() ? 1 : 0; });
}

}  // extern "C"
