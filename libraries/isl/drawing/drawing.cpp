// Filled ellipses and rectangles drawn into caller planes.
#include <algorithm>
#include <cmath>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/drawing.h"

namespace isl {
namespace {

// Drawing takes only 1, 3 or 4 bytes a pixel, on top of the layer's plane checks.
bool draw_plane_ok(const uint8_t* img, int64_t w, int64_t h, int64_t bpp, int64_t row) {
  return (bpp == 1 || bpp == 3 || bpp == 4) && plane_ok(img, w, h, bpp, row);
}

// Channel values of a packed colour.
struct Colour {
  // Byte i of the packed colour, 0 to 255; a 1-byte plane uses only c[0].
  double c[4];
  explicit Colour(uint32_t packed) {
    for (int i = 0; i < 4; ++i) c[i] = double((packed >> (8 * i)) & 0xFF);
  }
};

// An amount of 1 or more copies the colour bytes; below that each channel moves toward the colour
// and is rounded, for example old 100, colour 200, amount 0.25 gives 125.
inline void paint(uint8_t* p, int64_t bpp, const Colour& col, double amount) {
  if (amount >= 1.0) {
    for (int64_t i = 0; i < bpp; ++i) p[i] = uint8_t(col.c[i]);
    return;
  }
  for (int64_t i = 0; i < bpp; ++i) p[i] = round_byte(p[i] + (col.c[i] - p[i]) * amount);
}

// Share of the pixel square around (dx, dy) (offsets from the centre) inside
// the ellipse of radii rx, ry: exact 0 or 1 when the whole square lies on one
// side, else from 4 x 4 samples.
double coverage(double dx, double dy, double rx, double ry) {
  // The square's furthest corner inside means full cover; its nearest point outside, clamped to 0
  // on an axis the square spans, means none; the samples sit 0.125 and 0.375 from the centre.
  auto inside = [&](double x, double y) { return (x / rx) * (x / rx) + (y / ry) * (y / ry) <= 1.0; };
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  if (inside(ax + 0.5, ay + 0.5)) return 1.0;
  if (!inside(std::max(ax - 0.5, 0.0), std::max(ay - 0.5, 0.0))) return 0.0;
  int n = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) n += inside(dx - 0.375 + 0.25 * i, dy - 0.375 + 0.25 * j);
  return n / 16.0;
}

int32_t draw_ellipse(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, uint32_t colour,
                     const ISPoint* centre, int32_t rx, int32_t ry, int32_t fill, double opacity,
                     int32_t outline_width, uint32_t flags) {
  // Bad arguments return 0 without writing.
  if (!draw_plane_ok(img, w, h, bpp, row) || !centre || rx < 1 || ry < 1) return 0;
  const double a = clamp_value(opacity, 0.0, 1.0);
  // A zero opacity succeeds without touching the plane.
  if (a == 0.0) return 1;
  const Colour col(colour);
  // Either bit 2 or bit 4 turns on the smooth edge.
  const bool smooth = (flags & 6u) != 0;
  const double orx = rx, ory = ry;
  // A rim is the ellipse less the one width pixels inside it.
  const int64_t width = std::max(outline_width, 1);
  // A rim needs width below both radii; otherwise fill 0 paints the whole ellipse, for example rx
  // 10, ry 4, width 5.
  const bool rim = fill == 0 && width < rx && width < ry;
  const double irx = double(rx - width), iry = double(ry - width);
  const int64_t cx = centre->x, cy = centre->y;
  // The box reaches one pixel past each radius and is clipped to the image.
  const int64_t y0 = std::max<int64_t>(cy - ry - 1, 0), y1 = std::min<int64_t>(cy + ry + 1, h - 1);
  const int64_t x0 = std::max<int64_t>(cx - rx - 1, 0), x1 = std::min<int64_t>(cx + rx + 1, w - 1);
  auto hard = [](double dx, double dy, double ex, double ey) {
    return (dx / ex) * (dx / ex) + (dy / ey) * (dy / ey) <= 1.0 ? 1.0 : 0.0;
  };
  for (int64_t y = y0; y <= y1; ++y) {
    uint8_t* line = img + y * row;
    const double dy = double(y - cy);
    for (int64_t x = x0; x <= x1; ++x) {
      const double dx = double(x - cx);
      double cov = smooth ? coverage(dx, dy, orx, ory) : hard(dx, dy, orx, ory);
      // Rim cover is outer less inner cover: with hard edges 1 between the ellipses and 0 inside
      // the inner one, and with smooth edges fractions near either edge.
      if (rim && cov > 0.0) cov -= smooth ? coverage(dx, dy, irx, iry) : hard(dx, dy, irx, iry);
      // Opacity scales the cover: opacity 0.5 and cover 0.75 paint at 0.375.
      if (cov > 0.0) paint(line + x * bpp, bpp, col, a * cov);
    }
  }
  return 1;
}

// The rectangle clipped to the image; false when it covers no pixel.
bool clip(const ISRect& r, int64_t w, int64_t h, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
  // Right and bottom are exclusive: left -5, right 3 on a width of 10 covers x 0 to 2.
  x0 = std::max<int64_t>(r.left, 0);
  y0 = std::max<int64_t>(r.top, 0);
  x1 = std::min<int64_t>(r.right, w);
  y1 = std::min<int64_t>(r.bottom, h);
  return x0 < x1 && y0 < y1;
}

int32_t fill_rect(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, const ISRect* rect,
                  uint32_t colour, double opacity) {
  if (!draw_plane_ok(img, w, h, bpp, row) || !rect) return 0;
  int64_t x0, y0, x1, y1;
  const double a = clamp_value(opacity, 0.0, 1.0);
  // Zero opacity or an empty clip succeeds without writing.
  if (a == 0.0 || !clip(*rect, w, h, x0, y0, x1, y1)) return 1;
  const Colour col(colour);
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) paint(img + y * row + x * bpp, bpp, col, a);
  return 1;
}

}  // namespace
}  // namespace isl

extern "C" {

// The unused argument is dropped; both ellipse names draw the same way.
int32_t IS40_DrawEllipseOnImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                uint32_t colour, const ISPoint* centre, int32_t rx, int32_t ry,
                                int32_t fill, double opacity, int32_t outline_width, int32_t,
                                uint32_t flags) {
  return isl::draw_ellipse(img, w, h, bpp, row, colour, centre, rx, ry, fill, opacity,
                           outline_width, flags);
}

int32_t IS3DrawEllipseOnImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                              uint32_t colour, const ISPoint* centre, int32_t rx, int32_t ry,
                              int32_t fill, double opacity, int32_t outline_width, int32_t,
                              uint32_t flags) {
  return isl::draw_ellipse(img, w, h, bpp, row, colour, centre, rx, ry, fill, opacity,
                           outline_width, flags);
}

// Solid fills pass opacity 1, so paint copies the colour bytes without mixing.
int32_t IS40_FillSolidRect(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                           const ISRect* rect, uint32_t colour, uint32_t) {
  return isl::fill_rect(img, w, h, bpp, row, rect, colour, 1.0);
}

int32_t IS3FillSolidRect(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                         const ISRect* rect, uint32_t colour, uint32_t) {
  return isl::fill_rect(img, w, h, bpp, row, rect, colour, 1.0);
}

// The caller's opacity is clamped to 0..1 inside fill_rect.
int32_t IS3FillTransparentRectOnImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                      int32_t row, const ISRect* rect, uint32_t colour,
                                      double opacity, uint32_t) {
  return isl::fill_rect(img, w, h, bpp, row, rect, colour, opacity);
}

}  // extern "C"
