// Numbered effects, one table row each: its number, the defaults of its
// values and the function that applies it to BGRA pixels in place.
#include <cmath>
#include <cstring>
#include <vector>

#include "standins/effectscript/effectscript.h"
#include "standins/effectscript/script.h"

namespace vxl {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns the image about its centre by value 3 degrees (counter-clockwise on
// screen) and scales it by value 4 percent; bilinear on all four bytes, with
// 0 outside the source so that edges fade into transparency.
bool rotate(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const double scale = v[4] > 0 ? v[4] / 100.0 : 1.0;
  const double a = v[3] * kPi / 180.0;
  const double cs = std::cos(a) / scale, sn = std::sin(a) / scale;
  const std::vector<uint8_t> src(px, px + size_t(w) * size_t(h) * 4);
  const double cx = w / 2.0, cy = h / 2.0;
  auto at = [&](int64_t x, int64_t y, int c) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0;
    return src[size_t((y * w + x) * 4 + c)];
  };
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const double u = x + 0.5 - cx, t = y + 0.5 - cy;
      // Inverse of a counter-clockwise turn with y pointing down.
      const double sx = cs * u - sn * t + cx - 0.5, sy = sn * u + cs * t + cy - 0.5;
      const double fx = std::floor(sx), fy = std::floor(sy);
      const double ax = sx - fx, ay = sy - fy;
      const int64_t x0 = int64_t(fx), y0 = int64_t(fy);
      uint8_t* o = px + (y * w + x) * 4;
      if (x0 < -1 || y0 < -1 || x0 > w || y0 > h) {
        std::memset(o, 0, 4);
        continue;
      }
      for (int c = 0; c < 4; ++c) {
        const double top = at(x0, y0, c) * (1 - ax) + at(x0 + 1, y0, c) * ax;
        const double bot = at(x0, y0 + 1, c) * (1 - ax) + at(x0 + 1, y0 + 1, c) * ax;
        const double r = top * (1 - ay) + bot * ay + 0.5;
        o[c] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
      }
    }
  return true;
}

void rotate_defaults(int32_t v[kValueCount]) { v[4] = 100; }

struct EffectRow {
  int32_t number;
  void (*defaults)(int32_t v[kValueCount]);
  bool (*apply)(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h);
};

const EffectRow kEffects[] = {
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
