// Numbered effects, one table row each: its number, the defaults of its
// values and the function that applies it to BGRA pixels in place.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/generators/generators.h"
#include "libraries/vxl/effects/remap.h"
#include "libraries/vxl/scripts/script.h"
#include "libraries/isl/common/parallel_rows.h"

namespace vxl {
namespace {

// 51: turns the image about its centre by value 3 degrees (counter-clockwise
// on screen) and scales it by value 4 percent.
bool rotate(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double scale = v[4] > 0 ? v[4] / 100.0 : 1.0;
  const double a = v[3] * std::numbers::pi / 180.0;
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  remap(px, w, h, {}, [&](double& x, double& y) {
    double dx = (x - cx) / scale, dy = (y - cy) / scale;
    turn_back(dx, dy, a);
    x = cx + dx;
    y = cy + dy;
  });
  return true;
}

void rotate_defaults(int32_t v[kValueCount]) { v[4] = 100; }

// 50: zooms about the image centre by value 3 percent (100 = none, values
// below 1 count as 1); the centre shows the source point moved by (value 4,
// value 5) pixels. Value 7 = 1 smooths: bilinear samples, and when shrinking
// the mean of up to 8 x 8 of them over each pixel's footprint; otherwise the
// nearest pixel. Points with no source become 0 in all four bytes.
bool zoom(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double scale = std::max(v[3], 1) / 100.0;
  const bool smooth = v[7] == 1;
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  const double ox = cx + v[4], oy = cy + v[5];
  // Samples per axis over a footprint of 1 / scale source pixels.
  const int64_t n = smooth && scale < 1.0 ? std::min<int64_t>(8, int64_t(std::ceil(1.0 / scale))) : 1;
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  const isl::SourcePlane src{copy.data(), w, h, 4, int64_t(w) * 4};
  const uint8_t zero[4] = {0, 0, 0, 0};
  isl::parallel_rows(h, int64_t(w), [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x) {
      uint8_t* out = px + (y * w + x) * 4;
      const double sx = ox + (double(x) - cx) / scale, sy = oy + (double(y) - cy) / scale;
      if (n == 1) {
        isl::sample_or_background(src, sx, sy, {}, smooth, zero, out);
        continue;
      }
      uint32_t sum[4] = {0, 0, 0, 0};
      const double step = 1.0 / (scale * double(n));
      for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
          uint8_t s[4] = {0, 0, 0, 0};
          isl::sample_or_background(src, sx + (double(i) - (n - 1) / 2.0) * step,
                                    sy + (double(j) - (n - 1) / 2.0) * step, {}, true, zero, s);
          for (int c = 0; c < 4; ++c) sum[c] += s[c];
        }
      const uint32_t count = uint32_t(n * n);
      for (int c = 0; c < 4; ++c) out[c] = uint8_t((sum[c] + count / 2) / count);
    }
  });
  return true;
}

void zoom_defaults(int32_t v[kValueCount]) { v[3] = 100; }

// 54: tilts the picture like a plane turned away from the viewer: the bottom
// edge becomes value 3 pixels wider than the top edge (negative: narrower) and
// the right edge value 4 pixels taller than the left, each edge centred where
// it was; the picture follows in perspective. Values are limited to the
// image's width and height, and together to |value 3| / width + |value 4| /
// height <= 1, the strongest tilt of one edge alone: a pair beyond it is
// scaled down to it, keeping its direction. (At twice that the picture's
// corners would fold onto one line.) 0 and 0 change nothing; points with no
// source become 0 in all four bytes.
bool tilt(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] == 0 && v[4] == 0) return true;
  double a = std::clamp<double>(v[3], -w, w) / 4.0, b = std::clamp<double>(v[4], -h, h) / 4.0;
  const double together = 4.0 * (std::fabs(a) / w + std::fabs(b) / h);
  if (together > 1.0) {
    a /= together;
    b /= together;
  }
  // Corners of the picture (pixel edges) after the tilt: (0,0), (1,0), (1,1), (0,1) of the square.
  const double qx[4] = {a, w - a, w + a, -a}, qy[4] = {b, -b, h + b, h - b};
  // Square-to-quad projective map x = (m0 u + m1 v + m2) / (m6 u + m7 v + 1), y likewise.
  double m[8];
  const double dx1 = qx[1] - qx[2], dx2 = qx[3] - qx[2], dx3 = qx[0] - qx[1] + qx[2] - qx[3];
  const double dy1 = qy[1] - qy[2], dy2 = qy[3] - qy[2], dy3 = qy[0] - qy[1] + qy[2] - qy[3];
  const double den = dx1 * dy2 - dx2 * dy1;
  if (den == 0) return false;
  m[6] = (dx3 * dy2 - dx2 * dy3) / den;
  m[7] = (dx1 * dy3 - dx3 * dy1) / den;
  m[0] = qx[1] - qx[0] + m[6] * qx[1];
  m[1] = qx[3] - qx[0] + m[7] * qx[3];
  m[2] = qx[0];
  m[3] = qy[1] - qy[0] + m[6] * qy[1];
  m[4] = qy[3] - qy[0] + m[7] * qy[3];
  m[5] = qy[0];
  // Its inverse, as the adjugate: (u', v', q) = adj x (x, y, 1), u = u' / q.
  const double A = m[4] - m[5] * m[7], B = m[2] * m[7] - m[1], C = m[1] * m[5] - m[2] * m[4];
  const double D = m[5] * m[6] - m[3], E = m[0] - m[2] * m[6], F = m[2] * m[3] - m[0] * m[5];
  const double G = m[3] * m[7] - m[4] * m[6], H = m[1] * m[6] - m[0] * m[7], I = m[0] * m[4] - m[1] * m[3];
  const double det = m[0] * A + m[1] * D + m[2] * G;
  if (!(std::fabs(det) > 1e-12)) return false;
  remap(px, w, h, {}, [&](double& x, double& y) {
    const double X = x + 0.5, Y = y + 0.5;
    const double q = G * X + H * Y + I;
    if (!(q * det > 0)) {  // behind the viewer: no source
      x = y = -1e9;
      return;
    }
    x = (A * X + B * Y + C) / q * w - 0.5;
    y = (D * X + E * Y + F) / q * h - 0.5;
  });
  return true;
}

// 6: twirls. The image is cut into value 4 x value 5 cells; inside the
// ellipse of each cell the middle turns by value 3 degrees, easing to no
// turn at the rim. Value 7 = 1 turns every cell the same way; otherwise
// neighbouring cells turn in opposite directions, like a chequerboard.
bool twirl(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] == 0) return true;
  const int64_t nx = std::clamp<int64_t>(v[4], 1, w), ny = std::clamp<int64_t>(v[5], 1, h);
  const double cw = double(w) / double(nx), ch = double(h) / double(ny);
  const double a = v[3] * std::numbers::pi / 180.0;
  const bool same_way = v[7] == 1;
  const isl::Edges clamp{isl::Edge::kClamp, isl::Edge::kClamp};
  remap(px, w, h, clamp, [&](double& x, double& y) {
    const int64_t i = std::min<int64_t>(nx - 1, int64_t((x + 0.5) / cw));
    const int64_t j = std::min<int64_t>(ny - 1, int64_t((y + 0.5) / ch));
    const double ccx = (i + 0.5) * cw - 0.5, ccy = (j + 0.5) * ch - 0.5;
    const double u = (x - ccx) / (cw / 2), t = (y - ccy) / (ch / 2);
    const double rho2 = u * u + t * t;
    if (rho2 >= 1) return;
    const double ease = 1.0 - std::sqrt(rho2);
    const double sign = same_way || ((i + j) % 2 == 0) ? 1.0 : -1.0;
    double du = u, dt = t;
    turn_back(du, dt, sign * a * ease * ease);
    x = ccx + du * (cw / 2);
    y = ccy + dt * (ch / 2);
  });
  return true;
}

void twirl_defaults(int32_t v[kValueCount]) { v[4] = v[5] = 1; }

// 13: sine distortion. Rows shift sideways by value 3 pixels along value 6
// sine waves down the height, phase value 8 pixels; columns shift up and
// down by value 4 pixels along value 5 waves across the width, phase value 7
// pixels. Value 9 = 1 wraps around the edges (whole wave counts then tile
// seamlessly); otherwise what comes in from beyond them is transparent.
bool sine_distortion(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double ax = v[3], ay = v[4];
  const double kx = 2.0 * std::numbers::pi * v[5] / w, ky = 2.0 * std::numbers::pi * v[6] / h;
  const double phase_x = v[7], phase_y = v[8];
  const bool wrap = v[9] == 1;
  const isl::Edges edges = wrap ? isl::Edges{isl::Edge::kWrap, isl::Edge::kWrap} : isl::Edges{};
  remap(px, w, h, edges, [&](double& x, double& y) {
    const double sx = x + ax * std::sin(ky * (y + phase_y));
    const double sy = y + ay * std::sin(kx * (x + phase_x));
    x = sx;
    y = sy;
  });
  return true;
}

void no_defaults(int32_t[kValueCount]) {}

// 49: kaleidoscope. Around the image centre the picture is cut into value 6
// faces (1: twelve, otherwise eight) that mirror the first one; that face
// shows the image from the centre moved by (value 3, value 4) pixels, scaled
// down value 5 times (values below 1 count as 1). The image repeats beyond
// its edges, so every face is filled.
bool kaleidoscope(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const int faces = v[6] == 1 ? 12 : 8;
  const double face = 2.0 * std::numbers::pi / faces;
  const double zoom = v[5] >= 1 ? double(v[5]) : 1.0;
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  const double ox = cx + v[3], oy = cy + v[4];
  const isl::Edges wrap{isl::Edge::kWrap, isl::Edge::kWrap};
  remap(px, w, h, wrap, [&](double& x, double& y) {
    const double dx = x - cx, dy = y - cy;
    const double r = std::sqrt(dx * dx + dy * dy) * zoom;
    double a = std::fmod(std::atan2(dy, dx), 2 * face);
    if (a < 0) a += 2 * face;
    if (a > face) a = 2 * face - a;
    x = ox + r * std::cos(a);
    y = oy + r * std::sin(a);
  });
  return true;
}

void kaleidoscope_defaults(int32_t v[kValueCount]) { v[5] = 1; }

struct EffectRow {
  int32_t number;
  void (*defaults)(int32_t v[kValueCount]);
  bool (*apply)(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h);
};

const EffectRow kEffects[] = {
    {VXL_EFFECT_TWIRL, twirl_defaults, twirl},
    {VXL_EFFECT_SINE_DISTORTION, no_defaults, sine_distortion},
    {VXL_EFFECT_WAVES, no_defaults, waves},
    {VXL_EFFECT_DIVIDER, no_defaults, divider},
    {VXL_EFFECT_CARPET, no_defaults, carpet},
    {VXL_EFFECT_EDGES, no_defaults, edges},
    {VXL_EFFECT_VOXEL, no_defaults, voxel},
    {VXL_EFFECT_RELIEF, no_defaults, relief},
    {VXL_EFFECT_MAXIMUM, no_defaults, maximum},
    {VXL_EFFECT_MINIMUM, no_defaults, minimum},
    {VXL_EFFECT_BUMP, no_defaults, bump},
    {VXL_EFFECT_COLORIZE, no_defaults, colorize},
    {VXL_EFFECT_GLASS, no_defaults, glass},
    {VXL_EFFECT_KALEIDOSCOPE, kaleidoscope_defaults, kaleidoscope},
    {VXL_EFFECT_ZOOM, zoom_defaults, zoom},
    {VXL_EFFECT_ROTATE, rotate_defaults, rotate},
    {VXL_EFFECT_SEAMLESS, no_defaults, seamless},
    {VXL_EFFECT_TILT, no_defaults, tilt},
    {VXL_EFFECT_SCRATCHES, no_defaults, scratches},
};

const EffectRow* find(int32_t effect) {
  for (const auto& r : kEffects)
    if (r.number == effect) return &r;
  return nullptr;
}

}  // namespace

// The generators keep a table of their own (generators.cpp).
bool effect_known(int32_t effect) { return find(effect) != nullptr || find_generator(effect) != nullptr; }

void effect_defaults(int32_t effect, int32_t values[kValueCount]) {
  std::memset(values, 0, sizeof(int32_t) * kValueCount);
  if (const EffectRow* r = find(effect)) r->defaults(values);
  else if (const GeneratorEffect* g = find_generator(effect)) generator_defaults(*g, values);
}

bool apply_effect(int32_t effect, const int32_t values[kValueCount], uint8_t* bgra, int32_t w,
                  int32_t h) {
  if (const EffectRow* r = find(effect)) return r->apply(values, bgra, w, h);
  const GeneratorEffect* g = find_generator(effect);
  return g && run_generator(*g, values, bgra, w, h);
}

}  // namespace vxl
