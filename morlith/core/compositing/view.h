// View state of the renderer: zoom, view size and the checkerboard greys.
#pragma once

#include <cstdint>

namespace mrl {

struct ViewState {
  int32_t int_zoom = 0;     // magnification factor n
  float float_zoom = 0.0f;  // reduction factor f (page pixels per view pixel)
  int32_t offset_x = 0, offset_y = 0;
  int32_t view_width = 0, view_height = 0;
  int32_t aoi[4] = {};
};

struct TransCheckerColor {
  uint16_t grey1 = 0x9FFF;  // odd cells
  uint16_t grey2 = 0xFFFF;  // even cells
};

extern ViewState g_view;
extern TransCheckerColor g_checker;

// Integer zoom 1, float zoom 1.0, offset (0, 0): done by page creation and resizing.
void reset_view();

// Blurs the current layer's 16-bit plane in place through MagickWand (radius
// 5, sigma 5). Nothing happens without a current page-sized layer.
void GaussianBlurLayerMagick();

}  // namespace mrl
