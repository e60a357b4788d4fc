// Transforms about a centre: spherize, lens, pinch, ripple, spin, spin wave
// and the bulge. Each changes only the inside of its radius; rho = r / radius
// is the normalised distance from the centre.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/geometry/radial_maps.h"
#include "libraries/isl/transform_list.h"

namespace isl {
namespace {

struct Centre {
  double x, y;
};

Centre centre_of(int32_t w, int32_t h, double ox, double oy) {
  return {(w - 1) / 2.0 + ox, (h - 1) / 2.0 + oy};
}

bool finite(std::initializer_list<double> vs) {
  for (double v : vs)
    if (!std::isfinite(v)) return false;
  return true;
}

// Spherize profile: a point at t (-1..1 across the region) reads from f(t);
// the slope 2/pi in the middle enlarges it, the rim is compressed.
double spherize(double t) { return std::asin(std::clamp(t, -1.0, 1.0)) * (2.0 / std::numbers::pi); }

// Turns (dx, dy) about the origin so that the picture appears turned
// counter-clockwise on screen by `radians` (the source point of a
// destination point).
void turn_back(double& dx, double& dy, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  const double x = dx * c - dy * s, y = dx * s + dy * c;
  dx = x;
  dy = y;
}

// The spin and the ripple map whole rows in lanes (radial_math.h).
class SpinTransform final : public Transform {
 public:
  explicit SpinTransform(const SpinMap& m) : m_(m) {}
  void map(int64_t n, double* x, double* y, uint8_t*) const override { lanes().spin_map(m_, n, x, y); }

 private:
  SpinMap m_;
};

class RippleTransform final : public Transform {
 public:
  explicit RippleTransform(const RippleMap& m) : m_(m) {}
  void map(int64_t n, double* x, double* y, uint8_t*) const override { lanes().ripple_map(m_, n, x, y); }

 private:
  RippleMap m_;
};

}  // namespace

// Points whose sine argument lies beyond the layer's sine take the library's.
void spin_map_plain(const SpinMap& m, int64_t n, double* x, double* y) {
  for (int64_t i = 0; i < n; ++i) {
    double px = x[i], py = y[i];
    bool reach;
    RadialMaps<ScalarMath>::spin(m, px, py, reach);
    if (!reach) {
      px = x[i];
      py = y[i];
      double dx = px - m.cx, dy = py - m.cy;
      const double r2 = dx * dx + dy * dy;
      if (r2 < m.radius * m.radius) {
        const double ease = 1.0 - std::sqrt(r2) / m.radius;
        turn_back(dx, dy, m.rad * ease * ease);
        px = m.cx + dx;
        py = m.cy + dy;
      }
    }
    x[i] = px;
    y[i] = py;
  }
}

void ripple_map_plain(const RippleMap& m, int64_t n, double* x, double* y) {
  for (int64_t i = 0; i < n; ++i) {
    double px = x[i], py = y[i];
    bool reach;
    RadialMaps<ScalarMath>::ripple(m, px, py, reach);
    if (!reach) {
      const double dx = x[i] - m.cx, dy = y[i] - m.cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      px = x[i];
      py = y[i];
      if (r < m.radius && r != 0) {
        const double rho = r / m.radius;
        double fall = 1.0;
        switch (m.mode) {
          case 1: fall = 1.0 - rho; break;
          case 2: fall = 1.0 - rho * rho; break;
          case 3: fall = std::sin((1.0 - rho) * std::numbers::pi / 2.0); break;
          case 4: fall = (1.0 + std::cos(rho * std::numbers::pi)) / 2.0; break;
          default: break;
        }
        const double k = (r + m.amount * std::sin(2.0 * std::numbers::pi * r / m.period) * fall) / r;
        px = m.cx + dx * k;
        py = m.cy + dy * k;
      }
    }
    x[i] = px;
    y[i] = py;
  }
}

}  // namespace isl

extern "C" {

int32_t is5_AddEllipticalTransform(int32_t w, int32_t h, double rx, double ry, int32_t ox,
                                   int32_t oy, int32_t type) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({rx, ry}) || rx <= 0 || ry <= 0 || type < 0 || type > 2) return isl::add_identity();
  const isl::Centre c = isl::centre_of(w, h, ox, oy);
  return isl::add_point_transform([=](double& x, double& y) {
    const double u = (x - c.x) / rx, v = (y - c.y) / ry;
    const double r2 = u * u + v * v;
    if (r2 >= 1.0) return;
    double su = u, sv = v;
    if (type == 0) {
      const double half = std::sqrt(1.0 - v * v);  // half chord of the row
      su = half * isl::spherize(u / half);
    } else if (type == 1) {
      const double half = std::sqrt(1.0 - u * u);
      sv = half * isl::spherize(v / half);
    } else {
      const double r = std::sqrt(r2);
      if (r > 0) {
        const double k = isl::spherize(r) / r;
        su = u * k;
        sv = v * k;
      }
    }
    x = c.x + su * rx;
    y = c.y + sv * ry;
  });
}

int32_t is5_AddLensTransform(int32_t w, int32_t h, double radius, int32_t ox, int32_t oy) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({radius}) || radius <= 0) return isl::add_identity();
  const isl::Centre c = isl::centre_of(w, h, ox, oy);
  constexpr double kIndex = 1.5;
  return isl::add_point_transform([=](double& x, double& y) {
    const double dx = x - c.x, dy = y - c.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r >= radius || r == 0) return;
    // A vertical ray meets the sphere at height z, bends toward its normal
    // and reaches the picture shifted toward the centre.
    const double rho = r / radius;
    const double z = std::sqrt(1.0 - rho * rho);
    const double in = std::asin(rho), out = std::asin(rho / kIndex);
    const double shift = radius * z * std::tan(in - out);
    const double k = (r - shift) / r;
    x = c.x + dx * k;
    y = c.y + dy * k;
  });
}

int32_t is5_AddPinchTransform(int32_t w, int32_t h, double radius, double amount, int32_t cx,
                              int32_t cy) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({radius, amount}) || radius <= 0 || amount == 0) return isl::add_identity();
  const double k = std::clamp(amount, -100.0, 100.0) / 100.0;
  const isl::Centre c = isl::centre_of(w, h, cx, cy);
  return isl::add_point_transform([=](double& x, double& y) {
    const double dx = x - c.x, dy = y - c.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r >= radius || r == 0) return;
    // sin(rho pi / 2)^-k is 1 at the rim and grows toward the middle, where
    // the point then reads from further out.
    const double f = std::pow(std::sin(r / radius * std::numbers::pi / 2.0), -k);
    x = c.x + dx * f;
    y = c.y + dy * f;
  });
}

int32_t is5_AddRippleTransform(int32_t w, int32_t h, double radius, double amount, double period,
                               double cx, double cy, int32_t mode) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({radius, amount, period, cx, cy}) || radius <= 0 || period <= 0 || amount == 0 ||
      mode < 0 || mode > 4)
    return isl::add_identity();
  const isl::Centre c = isl::centre_of(w, h, cx, cy);
  return isl::add_transform(std::make_unique<isl::RippleTransform>(isl::RippleMap{c.x, c.y, radius, amount, period, mode}));
}

int32_t is5_AddSpinTransform(int32_t w, int32_t h, double radius, double angle, int32_t cx,
                             int32_t cy) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({radius, angle}) || radius <= 0 || angle == 0) return isl::add_identity();
  const double rad = angle * std::numbers::pi / 180.0;
  const isl::Centre c = isl::centre_of(w, h, cx, cy);
  return isl::add_transform(std::make_unique<isl::SpinTransform>(isl::SpinMap{c.x, c.y, radius, rad}));
}

int32_t is5_AddSpinWaveTransform(int32_t w, int32_t h, double radius, double angle, double period,
                                 int32_t cx, int32_t cy) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({radius, angle, period}) || radius <= 0 || period <= 0 || angle == 0)
    return isl::add_identity();
  const double rad = angle * std::numbers::pi / 180.0;
  const isl::Centre c = isl::centre_of(w, h, cx, cy);
  return isl::add_point_transform([=](double& x, double& y) {
    double dx = x - c.x, dy = y - c.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r >= radius) return;
    isl::turn_back(dx, dy, rad * std::sin(2.0 * std::numbers::pi * r / period) * (1.0 - r / radius));
    x = c.x + dx;
    y = c.y + dy;
  });
}

int32_t is5_AddWowTransform(int32_t w, int32_t h, double radius, int32_t mode) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!isl::finite({radius}) || radius <= 0 || mode < 0 || mode > 1) return isl::add_identity();
  const isl::Centre c = isl::centre_of(w, h, 0, 0);
  // A distance d inside the radius reads from d (1 + d / radius) / 2: half
  // the distance in the middle, continuous at the rim.
  auto bulge = [radius](double d) { return d * (0.5 + 0.5 * std::fabs(d) / radius); };
  if (mode == 0)
    return isl::add_point_transform([=](double& x, double& y) {
      const double dx = x - c.x, dy = y - c.y;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r >= radius || r == 0) return;
      const double k = bulge(r) / r;
      x = c.x + dx * k;
      y = c.y + dy * k;
    });
  return isl::add_point_transform([=](double& x, double& y) {
    const double dx = x - c.x, dy = y - c.y;
    if (std::fabs(dx) < radius) x = c.x + bulge(dx);
    if (std::fabs(dy) < radius) y = c.y + bulge(dy);
  });
}

}  // extern "C"
