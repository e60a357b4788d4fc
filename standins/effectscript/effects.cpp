// Numbered effects, one table row each: its number, the defaults of its
// values and the function that applies it to BGRA pixels in place.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "standins/effectscript/effectscript.h"
#include "standins/imaging/backward_map.h"
#include "standins/effectscript/script.h"

namespace vxl {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Rewrites the image through a backward map: each pixel becomes the bilinear
// sample of the original at map(x, y), with the shared resampler's edge rule;
// pixels beyond a background edge read as 0 in all four bytes.
template <class Map>
void remap(uint8_t* px, int32_t w, int32_t h, isl::Edges edges, Map map) {
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  const isl::SourcePlane src{copy.data(), w, h, 4, int64_t(w) * 4};
  const uint8_t zero[4] = {0, 0, 0, 0};
#pragma omp parallel for schedule(static) if (int64_t(w) * h >= (1 << 16))
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      double sx = double(x), sy = double(y);
      map(sx, sy);
      isl::sample_or_background(src, sx, sy, edges, true, zero, px + (y * w + x) * 4);
    }
}

// Turns (dx, dy) so that the picture appears turned counter-clockwise on
// screen by `radians` (the source offset of a destination offset).
void turn_back(double& dx, double& dy, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  const double x = dx * c - dy * s, y = dx * s + dy * c;
  dx = x;
  dy = y;
}

// 51: turns the image about its centre by value 3 degrees (counter-clockwise
// on screen) and scales it by value 4 percent.
bool rotate(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double scale = v[4] > 0 ? v[4] / 100.0 : 1.0;
  const double a = v[3] * kPi / 180.0;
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

// 6: twirls. The image is cut into value 4 x value 5 cells; inside the
// ellipse of each cell the middle turns by value 3 degrees, easing to no
// turn at the rim. Value 7 = 1 turns every cell the same way; otherwise
// neighbouring cells turn in opposite directions, like a chequerboard.
bool twirl(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] == 0) return true;
  const int64_t nx = std::clamp<int64_t>(v[4], 1, w), ny = std::clamp<int64_t>(v[5], 1, h);
  const double cw = double(w) / double(nx), ch = double(h) / double(ny);
  const double a = v[3] * kPi / 180.0;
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
  const double kx = 2.0 * kPi * v[5] / w, ky = 2.0 * kPi * v[6] / h;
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
  const double face = 2.0 * kPi / faces;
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
    {VXL_EFFECT_COLORIZE, no_defaults, colorize},
    {VXL_EFFECT_KALEIDOSCOPE, kaleidoscope_defaults, kaleidoscope},
    {VXL_EFFECT_ROTATE, rotate_defaults, rotate},
};

const EffectRow* find(int32_t effect) {
  for (const auto& r : kEffects)
    if (r.number == effect) return &r;
  return nullptr;
}

}  // namespace

bool effect_known(int32_t effect) { return find(effect) != nullptr; }

void effect_defaults(int32_t effect, int32_t values[kValueCount]) {
  std::memset(values, 0, sizeof(int32_t) * kValueCount);
  if (const EffectRow* r = find(effect)) r->defaults(values);
}

bool apply_effect(int32_t effect, const int32_t values[kValueCount], uint8_t* bgra, int32_t w,
                  int32_t h) {
  const EffectRow* r = find(effect);
  return r && r->apply(values, bgra, w, h);
}

}  // namespace vxl
