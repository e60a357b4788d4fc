// "Borderize": rings of one colour from the image edge inward, each ring
// taking the colour found at its own depth at one point of the edge.
#include <algorithm>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

struct Point {
  int64_t x, y;
};

// The point at fraction f of the way round the edge of ring b, clockwise
// from the top left: top side, right side, bottom side, left side.
Point edge_point(double f, int32_t b, int32_t w, int32_t h) {
  if (f < 0.25) return {trunc_i32(f * 4 * w), b};
  if (f < 0.5) return {w - b - 1, trunc_i32((f - 0.25) * 4 * h)};
  if (f < 0.75) return {trunc_i32(w - w * (f - 0.5) * 4), h - b - 1};
  return {b, trunc_i32(h - h * (f - 0.75) * 4)};
}

void put_rgb(int32_t x, int32_t y, const KernelRGBA& c) {
  if (!KernelInside(x, y)) return;
  uint8_t* d = KernelWritePixel(x, y);
  d[0] = KernelClampByte(c.r);
  d[1] = KernelClampByte(c.g);
  d[2] = KernelClampByte(c.b);
}

}  // namespace

// "Source" p1 (where on the edge the colours are taken), "Size" p2 (the
// share of half the shorter side that is covered). Alpha stays; a sample
// point off the image gives black.
void FilterBorderize() {
  const InHouseFilterState& s = g_inhouse;
  if (!KernelImagesReady()) return;
  const int32_t w = s.width, h = s.height;
  // Rings deeper than half the longer side write nothing; the loop stops there.
  const int64_t rings = std::min<int64_t>(trunc_i32((std::min(w, h) / 2) * s.p2),
                                          std::max(w, h) / 2 + 1);
  for (int32_t b = 0; b < rings; ++b) {
    const Point at = edge_point(s.p1, b, w, h);
    const bool inside = at.x >= 0 && at.x < w && at.y >= 0 && at.y < h;
    const KernelRGBA colour =
        inside ? KernelGetRGB(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)) : KernelRGBA{};
    for (int32_t x = b; x <= w - b - 1; ++x) {
      put_rgb(x, b, colour);
      put_rgb(x, h - b - 1, colour);
    }
    for (int32_t y = b; y <= h - b - 1; ++y) {
      put_rgb(b, y, colour);
      put_rgb(w - b - 1, y, colour);
    }
  }
}

}  // namespace mrl
