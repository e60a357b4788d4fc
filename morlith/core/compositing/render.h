// The view renderer: composites the visible layers, the paint layer, the trace
// layer, the checkerboard and the mask tint for a page rectangle at the
// current zoom into a caller's BGR24 buffer.
//
// Arithmetic: the alpha rules, Layer Mask factor, opacity, paint merge, trace,
// checkerboard and tint are unsigned 32-bit integer steps on 16-bit values
// (the tint in 64 bits, so odd tint colours cannot wrap). The layer stack
// accumulates colour (1.0 = 65280) and alpha (1.0 = 65535) in single-precision
// floats. A blend forms its inputs in single precision (Sa = a / 65535,
// Sca = channel x (Sa / 65280), Dca = colour x Da), runs the blend modes' own
// colour formula (double), and stores clamp(Ra) and clamp(Rca x (1 / Ra)) as
// floats; the float result becomes 16-bit by trunc(colour x 65280) and
// trunc(alpha x 65535). A layer taken whole keeps its 16-bit values, which are
// output unchanged when nothing blends above them. Every zoom path and every
// thread count gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/layers.h"

namespace mrl {

constexpr int32_t kMaxListed = kLayerSlots - 1;  // slots 1..271
constexpr int32_t kCheckerShift = 5;            // 32 x 32 page-pixel cells

// One layer of the render list, with what the composite reads of it.
struct ListedLayer {
  const uint16_t* pixels = nullptr;  // page-sized RGBA64 plane
  int32_t mode = 0;                  // stored code
  int32_t folded = 0;                // 48..69 taken as 48
  int32_t preset = 0;                // Alpha Smooth Lum4 entry
  ColourFormulaFn formula = nullptr; // colour formula of the folded mode
  uint32_t opacity = 256;            // 0..256
  bool lock_alpha = false;
};

// Everything one render reads of the page, gathered once per call.
struct RenderList {
  ListedLayer layers[kMaxListed];
  int32_t count = 0;
  bool background_listed = false;  // slot 1 is list index 0
  int32_t paint_position = -1;     // list index the paint layer is merged at, or -1
  // Paint layer (when page-sized and paint_position >= 0).
  const uint16_t* paint = nullptr;
  int32_t paint_mode = 0;          // stored code, not folded
  int32_t paint_opacity = 256;
  uint32_t paint_strength = 255;
  bool global_alpha_lock = false;
  // Trace layer when tracing is on and it is page-sized, else null.
  const uint16_t* trace = nullptr;
  // Mask plane when the mask is enabled and displayed, else null.
  const uint16_t* mask = nullptr;
  bool mask_solid = false;
  uint32_t tint_first[3] = {};   // odd cells, 16-bit channels r, g, b
  uint32_t tint_second[3] = {};  // even cells
  uint32_t grey_odd = 0x9FFF, grey_even = 0xFFFF;
  int64_t stride = 0;            // page row stride in 16-bit units
  int32_t page_width = 0;
};

// Builds the render list from the layer table, the paint layer, the tracing
// flag, the mask and the checkerboard greys. Layers whose plane is not of the
// page's size and stride are left out.
void build_render_list(RenderList& list);

enum class ZoomPath { None, OneToOne, Magnify, Reduce };

// Chooses the path from the integer zoom n and the float zoom f: f == n gives
// 1:1, f < n magnifies by n, f > n reduces by f; a NaN f gives none.
ZoomPath choose_zoom_path(int32_t n, float f);

// The output size of a render and, per output column and row, the page column
// and row it shows. Empty (0 x 0) when nothing is to be drawn.
struct ZoomMaps {
  ZoomPath path = ZoomPath::None;
  int32_t n = 1;  // repetition of the magnifying path
  int32_t cols = 0, rows = 0;
  std::vector<int32_t> col_x, row_y;
};

// x, y, w, h as clamped to the page; view_w, view_h the view size.
void build_zoom_maps(ZoomPath path, int32_t n, float f, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t view_w, int32_t view_h, ZoomMaps& maps);

// MRL_Render.
void render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace mrl
