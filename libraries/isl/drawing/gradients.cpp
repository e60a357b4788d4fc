// Linear and radial gradient fills over a list of stops.
#include "libraries/isl/gradients.h"

#include <algorithm>
#include <cmath>

#include "libraries/isl/common/internal.h"

namespace {

struct Gradient {
  const ISGradientStop* stops;
  int32_t count;
  bool pad_start;
  double opacity;
};

bool stops_ok(const ISGradientStop* stops, int32_t count) {
  if (!stops || count < 1) return false;
  for (int32_t k = 0; k < count; ++k) {
    if (!std::isfinite(stops[k].position)) return false;
    if (k > 0 && stops[k].position < stops[k - 1].position) return false;
  }
  return true;
}

// Stop colour in output order R, G, B, A.
void stop_colour(const ISGradientStop& s, double out[4]) {
  out[0] = s.r;
  out[1] = s.g;
  out[2] = s.b;
  out[3] = s.a;
}

// Interpolated and mixed values stay within 0..255, so rounding is a truncation.
uint8_t round_byte(double v) { return uint8_t(v + 0.5); }

// Writes the gradient's colour at position t (percent) into pixel p; pixels
// before the first stop stay unless the start is padded.
void shade(const Gradient& g, double t, uint8_t* p, int32_t bpp) {
  const ISGradientStop* s = g.stops;
  const int32_t n = g.count;
  double c[4];
  if (t < s[0].position) {
    if (!g.pad_start) return;
    stop_colour(s[0], c);
  } else if (t >= s[n - 1].position) {
    stop_colour(s[n - 1], c);
  } else {
    int32_t k = 0;
    while (t >= s[k + 1].position) ++k;
    // s[k].position <= t < s[k + 1].position, so the span is not empty.
    const double f = (t - s[k].position) / (s[k + 1].position - s[k].position);
    double a[4], b[4];
    stop_colour(s[k], a);
    stop_colour(s[k + 1], b);
    for (int i = 0; i < 4; ++i) c[i] = a[i] + (b[i] - a[i]) * f;
  }
  for (int32_t i = 0; i < bpp; ++i) {
    const double v = g.opacity >= 1.0 ? c[i] : p[i] + (c[i] - p[i]) * g.opacity;
    p[i] = round_byte(v);
  }
}

bool setup(Gradient& g, uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
           const ISGradientStop* stops, int32_t count, int32_t pad_start, double opacity) {
  if ((bpp != 3 && bpp != 4) || !isl::plane_ok(buf, w, h, bpp, row)) return false;
  if (!stops_ok(stops, count) || !std::isfinite(opacity)) return false;
  g = {stops, count, pad_start != 0, std::clamp(opacity, 0.0, 1.0)};
  return true;
}

}  // namespace

extern "C" {

int32_t ISE3GradientFillImageLinear(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    double x1, double y1, double x2, double y2,
                                    const ISGradientStop* stops, int32_t count, int32_t pad_start,
                                    double opacity, uint32_t) {
  Gradient g;
  if (!setup(g, buf, w, h, bpp, row, stops, count, pad_start, opacity)) return 0;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return 0;
  const double ax = x2 - x1, ay = y2 - y1, len2 = ax * ax + ay * ay;
  if (!(len2 > 0.0) || !std::isfinite(len2)) return 0;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* p = buf + y * row;
    const double py = (double(y) - y1) * ay;
    for (int64_t x = 0; x < w; ++x, p += bpp) shade(g, ((double(x) - x1) * ax + py) * 100.0 / len2, p, bpp);
  }
  return 1;
}

int32_t ISE3GradientFillImageRadial(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    double radius, double cx, double cy,
                                    const ISGradientStop* stops, int32_t count, int32_t pad_start,
                                    double opacity, uint32_t) {
  Gradient g;
  if (!setup(g, buf, w, h, bpp, row, stops, count, pad_start, opacity)) return 0;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || !(radius > 0.0)) return 0;
  // Percent per pixel of distance; a hair off the exact quotient at most,
  // which the rounding of each channel absorbs.
  const double scale = 100.0 / radius;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* p = buf + y * row;
    const double dy = double(y) - cy;
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const double dx = double(x) - cx;
      shade(g, std::sqrt(dx * dx + dy * dy) * scale, p, bpp);
    }
  }
  return 1;
}

}  // extern "C"
