// The spin's and the ripple's point maps written once over an arithmetic A:
// plain doubles (ScalarMath) or double lanes (radial_lanes.h), the same
// operations in the same order, so that both give the same points to the
// bit. Their sine and cosine are the layer's own: the argument reduced by
// pi / 2 in three parts (Cody and Waite), then polynomials of degree 13 and
// 14 on [-pi / 4, pi / 4] (the coefficients of fdlibm's kernels), within an
// ulp or two of the exact values.
#pragma once

#include <cmath>
#include <cstdint>

namespace isl {

constexpr double kRadialPi = 3.14159265358979323846;

// Arguments up to this size keep their reduction exact (the quotient stays
// below 2^20 and its products with the parts of pi / 2 exact); beyond it the
// maps leave their points where they are.
constexpr double kSinCosReach = 1e5;

struct ScalarMath {
  using D = double;
  using M = bool;
  static D set1(double v) { return v; }
  static D add(D a, D b) { return a + b; }
  static D sub(D a, D b) { return a - b; }
  static D mul(D a, D b) { return a * b; }
  static D div(D a, D b) { return a / b; }
  static D sqrt(D a) { return std::sqrt(a); }
  static D floor(D a) { return std::floor(a); }
  static M lt(D a, D b) { return a < b; }
  static M ge(D a, D b) { return a >= b; }
  static M eq(D a, D b) { return a == b; }
  static M or_m(M a, M b) { return a || b; }
  static D select(M m, D a, D b) { return m ? a : b; }
};

template <class A>
struct RadialMath {
  using D = typename A::D;
  using M = typename A::M;

  // s = sin x, c = cos x for |x| <= kSinCosReach.
  static void sincos(D x, D& s, D& c) {
    const D round = A::set1(6755399441055744.0);  // 1.5 x 2^52: adding and taking it off rounds to the nearest
    const D k = A::sub(A::add(A::mul(x, A::set1(6.36619772367581382433e-01)), round), round);
    D r = A::sub(x, A::mul(k, A::set1(1.57079632673412561417e+00)));
    r = A::sub(r, A::mul(k, A::set1(6.07710050630396597660e-11)));
    r = A::sub(r, A::mul(k, A::set1(2.02226624871116645580e-21)));
    const D z = A::mul(r, r);
    D ps = A::add(A::set1(-2.50507602534068634195e-08), A::mul(z, A::set1(1.58969099521155010221e-10)));
    ps = A::add(A::set1(2.75573137070700676789e-06), A::mul(z, ps));
    ps = A::add(A::set1(-1.98412698298579493134e-04), A::mul(z, ps));
    ps = A::add(A::set1(8.33333333332248946124e-03), A::mul(z, ps));
    ps = A::add(A::set1(-1.66666666666666324348e-01), A::mul(z, ps));
    const D sin_r = A::add(r, A::mul(A::mul(z, r), ps));
    D pc = A::add(A::set1(2.08757232129817482790e-09), A::mul(z, A::set1(-1.13596475577881948265e-11)));
    pc = A::add(A::set1(-2.75573143513906633035e-07), A::mul(z, pc));
    pc = A::add(A::set1(2.48015872894767294178e-05), A::mul(z, pc));
    pc = A::add(A::set1(-1.38888888888741095749e-03), A::mul(z, pc));
    pc = A::add(A::set1(4.16666666666666019037e-02), A::mul(z, pc));
    const D cos_r = A::add(A::sub(A::set1(1.0), A::mul(A::set1(0.5), z)), A::mul(A::mul(z, z), pc));
    // The quarter k mod 4 picks and signs the two.
    const D q = A::sub(k, A::mul(A::set1(4.0), A::floor(A::mul(k, A::set1(0.25)))));
    const M odd = A::or_m(A::eq(q, A::set1(1.0)), A::eq(q, A::set1(3.0)));
    const D s0 = A::select(odd, cos_r, sin_r), c0 = A::select(odd, sin_r, cos_r);
    const M neg_s = A::ge(q, A::set1(2.0));
    const M neg_c = A::or_m(A::eq(q, A::set1(1.0)), A::eq(q, A::set1(2.0)));
    s = A::select(neg_s, A::sub(A::set1(0.0), s0), s0);
    c = A::select(neg_c, A::sub(A::set1(0.0), c0), c0);
  }
};

// Spin inside the radius about the centre: the turn eases from `rad` in the
// middle to 0 at the rim, rad (1 - r / radius)^2.
struct SpinMap {
  double cx, cy, radius, rad;
};

// Concentric ripples inside the radius: a point reads from amount x
// sin(2 pi r / period) x falloff further out (transform_list.h).
struct RippleMap {
  double cx, cy, radius, amount, period;
  int32_t mode;
};

// The maps of n points in place, one at a time (the reference of the lanes).
void spin_map_plain(const SpinMap& m, int64_t n, double* x, double* y);
void ripple_map_plain(const RippleMap& m, int64_t n, double* x, double* y);

}  // namespace isl
