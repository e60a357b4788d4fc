// The filled rectangle and ellipse, and the linear and radial gradients: drawn
// into the tool's destination image and merged into the current layer in
// "Normal" mode through the texture and mask coverage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/imaging/tools/tool_values.h"
#include "morlith/imaging/tools/tools.h"
#include "libraries/isl/drawing.h"
#include "libraries/isl/gradients.h"

namespace mrl {

namespace {

constexpr int32_t kNormal = 0;

// Draws into the tool's destination image, cleared to (r, g, b, 0) first;
// when the drawing succeeds, merges it at the opacity. Nothing without a
// current layer or the image.
template <class Draw>
void shape_run(int32_t r, int32_t g, int32_t b, int32_t opacity, Draw&& draw) {
  if (!current_layer()) return;
  const ToolBuffer dst(g_imaging.tool_dst32, ToolBuffer::Fill::none);
  if (!dst.get()) return;
  const int32_t w = g_page.width, h = g_page.height;
  clear_rgba32(dst.get(), int64_t(w) * 4, w, h, r, g, b, 0);
  if (draw(dst.get(), w, h)) composite_ending(dst.get(), kNormal, opacity);
  MRL_InvalidateDirtyUndoCanvas();
}

}  // namespace

Corners shape_corners(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Corners c{};
  if (x0 < x1) {
    c.left = x0;
    c.right = x1 - 1;
  } else {
    c.left = static_cast<int32_t>(std::min<int64_t>(int64_t(x1) + 1, INT32_MAX));
    c.right = x0;
  }
  c.top = std::min(y0, y1);
  c.bottom = std::max(y0, y1);
  return c;
}

void draw_rectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t opacity_pct) {
  const Corners c = shape_corners(x0, y0, x1, y1);
  shape_run(r, g, b, percent_to_byte(opacity_pct), [&](uint8_t* img, int32_t w, int32_t h) {
    const ISRect rect{c.left, c.top, c.right, c.bottom};
    return IS3FillSolidRect(img, w, h, 4, w * 4, &rect, pack_rgba(r, g, b, 255), 0) != 0;
  });
}

void draw_ellipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  int32_t opacity_pct) {
  const Corners c = shape_corners(x0, y0, x1, y1);
  const int32_t rx = ellipse_radius(c.left, c.right), ry = ellipse_radius(c.top, c.bottom);
  const ISPoint centre{static_cast<int32_t>(int64_t(c.left) + rx), static_cast<int32_t>(int64_t(c.top) + ry)};
  shape_run(r, g, b, percent_to_byte(opacity_pct), [&](uint8_t* img, int32_t w, int32_t h) {
    // The library reads channel i from byte i, so the colour is packed R first.
    return IS3DrawEllipseOnImage(img, w, h, 4, w * 4, pack_rgba(r, g, b, 255), &centre, rx, ry, 1, 100.0, 0, 0,
                                 4) != 0;
  });
}

void draw_gradient(const GradientRequest& q) {
  if (!current_layer()) return;
  const ToolBuffer dst(g_imaging.tool_dst32, ToolBuffer::Fill::none);
  if (!dst.get()) return;
  // The engine holds four stops.
  const int32_t count = std::clamp(q.count, 0, 4);
  auto colour = [&](int32_t k, double pos, uint8_t fourth) {
    const int32_t* c = q.rgb[k];
    return ISGradientStop{pos, uint8_t(c[2]), uint8_t(c[1]), uint8_t(c[0]), fourth};
  };
  ISGradientStop stops[4];
  int32_t n = 2;
  if (count <= 1) {
    // One colour fading in (count 0) or out (count 1); fourth bytes become
    // transparency below.
    stops[0] = colour(0, 0.0, count == 0 ? 255 : 0);
    stops[1] = colour(0, 100.0, count == 0 ? 0 : 255);
  } else {
    const int32_t step = 100 / (count - 1);
    for (int32_t k = 0; k < count; ++k) stops[k] = colour(k, double(k * step), 0);
    n = count;
  }
  const int32_t w = g_page.width, h = g_page.height;
  int32_t done;
  if (q.type && std::strcmp(q.type, "Linear") == 0) {
    done = ISE3GradientFillImageLinear(dst.get(), w, h, 4, w * 4, q.x1, q.y1, q.x2, q.y2, stops, n, 1, 1.0, 0);
  } else {
    // Squares of whole differences; exact in double for any page.
    const double dx = double(int64_t(q.x2) - q.x1), dy = double(int64_t(q.y2) - q.y1);
    const double radius = std::fabs(std::sqrt(dx * dx + dy * dy));
    done = ISE3GradientFillImageRadial(dst.get(), w, h, 4, w * 4, radius, q.x1, q.y1, stops, n, 0, 1.0, 0);
  }
  if (done) {
    // A fourth byte of 0 is opaque, 255 transparent.
    invert_alpha_rgba32(dst.get());
    composite_ending(dst.get(), kNormal, 255);
  }
  MRL_InvalidateDirtyUndoCanvas();
}

}  // namespace mrl

extern "C" {

void MRL_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      int32_t opacity) {
  mrl::guarded_void("IPLRectangle Excpt", [&] { mrl::draw_rectangle(r, g, b, x0, y0, x1, y1, opacity); });
}

void MRL_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t opacity) {
  mrl::guarded_void("IPLEllipse Excpt", [&] { mrl::draw_ellipse(r, g, b, x0, y0, x1, y1, opacity); });
}

void MRL_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                     int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4, int32_t count, int32_t x1,
                     int32_t y1, int32_t x2, int32_t y2, const char* type) {
  mrl::guarded_void("IPLGradient Excpt", [&] {
    mrl::GradientRequest q;
    const int32_t rgb[4][3] = {{r1, g1, b1}, {r2, g2, b2}, {r3, g3, b3}, {r4, g4, b4}};
    std::memcpy(q.rgb, rgb, sizeof rgb);
    q.count = count;
    q.x1 = x1;
    q.y1 = y1;
    q.x2 = x2;
    q.y2 = y2;
    q.type = type;
    mrl::draw_gradient(q);
  });
}

}  // extern "C"
