// Transforms that shift along waves and noise: wave, zig zag, marble and the
// gradient-noise displacement.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>

#include "libraries/isl/transform_list.h"

namespace isl {
namespace {

// Triangle wave of period 1 through 0 at t = 0, peaking at +1 and -1.
double triangle(double t) {
  // Tracing the shift: t = 0.25 gives u - floor(u) = 0.5 and so +1, while t = 0.75 gives u = 1, a
  // fractional part of 0 and so 1 - 4 * 0.5 = -1.
  const double u = t + 0.25;
  return 1.0 - 4.0 * std::fabs(u - std::floor(u) - 0.5);
}

// Two-dimensional gradient noise on a unit lattice, about -1..1, from a fixed
// permutation (the same every run).
class GradientNoise {
 public:
  // Shuffles 0..255 from the back with a linear congruential generator. Each draw drops the low 8
  // bits, whose periods are short in this generator, before taking the index j in 0..i.
  explicit GradientNoise(uint32_t seed) {
    std::iota(perm_, perm_ + 256, 0);
    for (int i = 255; i > 0; --i) {
      seed = seed * 1664525u + 1013904223u;
      const int j = int((seed >> 8) % uint32_t(i + 1));
      std::swap(perm_[i], perm_[j]);
    }
    // The second copy lets perm_[ix + 1] + iy + 1 reach index 511 (255 + 255 + 1) with no wrap.
    for (int i = 0; i < 256; ++i) perm_[256 + i] = perm_[i];
  }

  double operator()(double x, double y) const {
    const double fx = std::floor(x), fy = std::floor(y);
    // Masking the lattice corner to 0..255 makes the noise repeat every 256 units. With two's
    // complement, -1 maps to 255. This needs floor(x) to fit int64_t, which the minimum scale in
    // noise_scale_ok is there to bound.
    const int ix = int(int64_t(fx) & 255), iy = int(int64_t(fy) & 255);
    const double tx = x - fx, ty = y - fy;
    // fade is 6t^5 - 15t^4 + 10t^3, whose slope and curvature are zero at 0 and 1, so neighbouring
    // cells join without creases.
    const double u = fade(tx), v = fade(ty);
    const int a = perm_[ix] + iy, b = perm_[ix + 1] + iy;
    // Each corner's hashed gradient is dotted with the point's offset from that corner, so the
    // noise is 0 at every lattice point.
    const double n00 = grad(perm_[a], tx, ty), n10 = grad(perm_[b], tx - 1, ty);
    const double n01 = grad(perm_[a + 1], tx, ty - 1), n11 = grad(perm_[b + 1], tx - 1, ty - 1);
    const double top = n00 + (n10 - n00) * u, bot = n01 + (n11 - n01) * u;
    return top + (bot - top) * v;
  }

 private:
  static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  // One of eight directions picked by the hash.
  static double grad(int hash, double x, double y) {
    // Only the low three bits of the permutation value choose the direction.
    switch (hash & 7) {
      case 0: return x + y;
      case 1: return -x + y;
      case 2: return x - y;
      case 3: return -x - y;
      case 4: return x;
      case 5: return -x;
      case 6: return y;
      default: return -y;
    }
  }
  int perm_[512];
};

// The table is built once, on the first call, even when several threads make that call together.
// Later calls share it.
const GradientNoise& noise() {
  static const GradientNoise n(0x5EED1234u);
  return n;
}

// Lattice coordinates stay small enough for exact integer parts.
bool noise_scale_ok(double s) { return std::isfinite(s) && s >= 1e-3; }

}  // namespace
}  // namespace isl

extern "C" {

// An invalid size gives 0, while a zero distance or an unknown style adds the identity. With
// period 40, k makes the shift repeat every 40 pixels along the other axis.
int32_t is5_AddWaveTransform(int32_t w, int32_t h, double distance, double period, int32_t style) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!std::isfinite(distance) || !std::isfinite(period) || distance == 0 || period <= 0 ||
      style < 0 || style > 3)
    return isl::add_identity();
  const double k = 2.0 * std::numbers::pi / period;
  switch (style) {
    case 0: return isl::add_point_transform([=](double& x, double& y) { y += distance * std::sin(k * x); });
    case 1: return isl::add_point_transform([=](double& x, double& y) { x += distance * std::sin(k * y); });
    case 2: return isl::add_point_transform([=](double& x, double& y) { y += distance * std::cos(k * x); });
    default: return isl::add_point_transform([=](double& x, double& y) { x += distance * std::cos(k * y); });
  }
}

int32_t is5_AddZigZagTransform(int32_t w, int32_t h, double distance, int32_t period,
                               int32_t style) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!std::isfinite(distance) || distance == 0 || period <= 0 || style < 0 || style > 1)
    return isl::add_identity();
  const double p = period;
  if (style == 0)
    return isl::add_point_transform([=](double& x, double& y) { y += distance * isl::triangle(x / p); });
  return isl::add_point_transform([=](double& x, double& y) { x += distance * isl::triangle(y / p); });
}

int32_t is5_AddMarbleTransform(int32_t w, int32_t h, double amount, double scale_x,
                               double scale_y) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!std::isfinite(amount) || amount == 0 || !isl::noise_scale_ok(scale_x) ||
      !isl::noise_scale_ok(scale_y))
    return isl::add_identity();
  // Every point moves the same distance, reach, and only the direction varies. For example, amount
  // 2 moves each point 8 pixels.
  const double reach = amount * 4.0;
  const isl::GradientNoise& n = isl::noise();
  return isl::add_point_transform([=, &n](double& x, double& y) {
    const double u = x / scale_x, v = y / scale_y;
    double turbulence = 0, f = 1;
    // Four octaves double the frequency and halve the weight. Summing |noise| (turbulence) rather
    // than signed noise gives the sharp, vein-like creases.
    for (int octave = 0; octave < 4; ++octave, f *= 2) turbulence += std::fabs(n(u * f, v * f)) / f;
    const double a = 2.0 * std::numbers::pi * turbulence;
    x += reach * std::cos(a);
    y += reach * std::sin(a);
  });
}

int32_t is5_AddPerlinDisplacementTransform(int32_t w, int32_t h, double amount, double scale_x,
                                           double scale_y) {
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!std::isfinite(amount) || amount == 0 || !isl::noise_scale_ok(scale_x) ||
      !isl::noise_scale_ok(scale_y))
    return isl::add_identity();
  // Two octaves reach at most 1.5; scaled so that the peak is amount / 10.
  const double reach = amount / 10.0 / 1.5;
  const isl::GradientNoise& n = isl::noise();
  return isl::add_point_transform([=, &n](double& x, double& y) {
    const double u = x / scale_x, v = y / scale_y;
    // The y displacement reads the noise at offset positions, so it does not copy nx. The second
    // octave's offsets are twice the first's, so both octaves sample the same shifted field.
    const double nx = n(u, v) + 0.5 * n(2 * u, 2 * v);
    const double ny = n(u + 31.7, v + 17.3) + 0.5 * n(2 * u + 63.4, 2 * v + 34.6);
    x += reach * nx;
    y += reach * ny;
  });
}

}  // extern "C"
