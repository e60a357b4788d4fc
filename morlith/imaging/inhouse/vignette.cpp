// "Vignette": the image fades toward a border colour and toward opaque (or
// transparent) outside a soft ellipse or rectangle. The shape is drawn into a
// byte plane, blurred into a second one, and the blurred value m / 255 mixes
// each pixel with the border: inside (m = 1) the pixel stays.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "morlith/core/page/alloc.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/drawing.h"

namespace mrl {

namespace {

struct PlaneFree {
  void operator()(uint8_t* p) const { heap_free(p); }
};
using Plane = std::unique_ptr<uint8_t, PlaneFree>;

uint8_t byte_of(int64_t v) { return KernelClampByte(v); }
int32_t saturate_i32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// "Red", "Green", "Blue" p1..p3 (the border colour), "Blur" p4 (sigma as a
// share of a tenth of the longer side), "Size" p5 (the shape's share of each
// side), "Strength" p6; "Color border" flag1 (at 1) mixes the colour toward
// the border, "Transparent border" flag2 (at 1) fades alpha to 0 instead of
// 1, "Invert" flag3 (at 1) swaps inside and outside, "Rectangle" flag4,
// "Fixed Size Edges" flag5 (equal margins, those of the longer side) and
// "Current Color" flag6 (the brush colour as the border), each non-zero.
void FilterVignette() {
  InHouseFilterState& s = g_inhouse;
  if (!KernelImagesReady()) return;
  const int32_t w = s.width, h = s.height;
  const int64_t n = int64_t{w} * h;
  // Both planes or nothing: a failed allocation writes nothing.
  Plane shape(x_NewCharUndoReduce(n));
  if (!shape) return;
  Plane soft(x_NewCharUndoReduce(n));
  if (!soft) return;

  // Background of the shape plane and the value the shape is drawn with.
  uint8_t background = 0, inside = 255;
  if (s.flag3 == 0)
    background = byte_of(trunc_i32(255.0 - s.p6 * 255.0));
  else if (s.flag3 == 1)
    inside = byte_of(trunc_i32(s.p6 * 255.0));
  std::fill_n(shape.get(), n, background);

  int64_t mx = (w - 2 * int64_t{trunc_i32(w * s.p5)}) / 2;
  int64_t my = (h - 2 * int64_t{trunc_i32(h * s.p5)}) / 2;
  if (s.flag5 != 0) {
    if (w < h)
      mx = my;
    else
      my = mx;
  }
  const int32_t rx = saturate_i32(std::max<int64_t>((w - 2 * mx) / 2, 2));
  const int32_t ry = saturate_i32(std::max<int64_t>((h - 2 * my) / 2, 2));
  double sigma = std::max(w, h) * 0.1 * s.p4;
  if (sigma == 0) sigma = 0.1;

  if (s.flag4 == 0) {
    const ISPoint centre{w / 2, h / 2};
    IS40_DrawEllipseOnImage(shape.get(), w, h, 1, w, inside, &centre, rx, ry, 1, 1.0, 0, 0, 0);
  } else if (w - mx - 1 > mx && h - my > my) {
    // The library's rectangles end one past their last column and row.
    const ISRect rect{saturate_i32(mx), saturate_i32(my), saturate_i32(w - mx - 1),
                      saturate_i32(h - my)};
    IS40_FillSolidRect(shape.get(), w, h, 1, w, &rect, inside, 0);
  }
  // A blur that fails leaves its plane as it was: start from the sharp shape.
  std::copy_n(shape.get(), n, soft.get());
  is5_GaussianBlurImage(shape.get(), w, h, 1, w, soft.get(), w, sigma, kChannelsRGBA5);

  if (s.p1 == 0.0) s.p1 = 0.001;
  const bool colour_border = s.flag1 == 1, invert = s.flag3 == 1;
  const double target_alpha = s.flag2 == 1 ? 0.0 : 1.0;
  const KernelTriple border =
      s.flag6 != 0 ? KernelBrushColour() : KernelTriple{s.p1, s.p2, s.p3};
  const uint8_t* m_plane = soft.get();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // m is the plane's value / 255 in single precision; k = 1 - m exactly,
      // so that m + k = 1 and an opaque pixel faded toward opaque stays 255.
      double m = static_cast<float>(m_plane[int64_t{y} * w + x]) / 255.0f;
      if (invert) m = 1.0 - m;
      const double k = 1.0 - m;
      KernelRGBAf c = KernelGetRGBAf(x, y);
      if (colour_border) {
        if (c.a == 0.0) {
          c.r = border.x;
          c.g = border.y;
          c.b = border.z;
        } else {
          c.r = m * c.r + k * border.x;
          c.g = m * c.g + k * border.y;
          c.b = m * c.b + k * border.z;
        }
      }
      c.a = m * c.a + k * target_alpha;
      KernelPutRGBAf(x, y, c.r, c.g, c.b, c.a);
    }
}

}  // namespace mrl
