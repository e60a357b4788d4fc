// The view-state setters: zoom, view size, offset, area of interest and the
// checkerboard greys; the grid blur and the two do-nothing view calls.
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/compositing/view.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/outside/magick.h"

namespace mrl {

void set_scale(int32_t n, float f) {
  g_view.int_zoom = n;
  g_view.float_zoom = f;
}

void set_view_size(int32_t width, int32_t height) {
  g_view.view_width = width;
  g_view.view_height = height;
}

void set_trans_checker_color(int32_t grey1, int32_t grey2) {
  g_checker.grey1 = static_cast<uint16_t>(grey1 & 0xFFFF);
  g_checker.grey2 = static_cast<uint16_t>(grey2 & 0xFFFF);
}

void GaussianBlurLayerMagick() {
  LayerRecord* rec = current_layer();
  // The plane is handed over as one packed page image, so only a page-sized
  // plane qualifies.
  if (!rec || !is_page_sized(rec)) return;
  magick_gaussian_blur_rgba64(rec->pixels, g_page.width, g_page.height, 5.0, 5.0);
}

}  // namespace mrl

extern "C" {

MRL_API void MRL_SetScale(int32_t n, float f) { mrl::set_scale(n, f); }

MRL_API void MRL_SetViewSize(int32_t width, int32_t height) { mrl::set_view_size(width, height); }

// Stored; nothing reads the offset or the area of interest.
MRL_API void MRL_SetOffset(int32_t x, int32_t y) {
  mrl::g_view.offset_x = x;
  mrl::g_view.offset_y = y;
}

MRL_API void MRL_SetAOI(int32_t a, int32_t b, int32_t c, int32_t d) {
  mrl::g_view.aoi[0] = a;
  mrl::g_view.aoi[1] = b;
  mrl::g_view.aoi[2] = c;
  mrl::g_view.aoi[3] = d;
}

MRL_API void MRL_SetTransCheckerColor(int32_t grey1, int32_t grey2) {
  mrl::set_trans_checker_color(grey1, grey2);
}

// Despite its name, blurs the current layer in place (radius 5, sigma 5) with
// no undo step; nothing happens without a current page-sized layer.
MRL_API void MRL_SetGrid(int32_t) {
  mrl::guarded_void("SetGrid Excpt", [] { mrl::GaussianBlurLayerMagick(); });
}

// One operation under two names; it does nothing.
MRL_API void MRL_SetGridSpacing(int32_t) {}
MRL_API void MRL_UpdateFade(int32_t) {}

}  // extern "C"
