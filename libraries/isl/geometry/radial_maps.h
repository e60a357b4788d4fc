// The spin's and the ripple's points over an arithmetic A (radial_math.h):
// the expressions of the transforms' point functions, in their order, with
// the layer's own sine and cosine. `reach` is false where an argument of the
// sine lies beyond kSinCosReach (the caller maps that point on its own).
#pragma once

#include "libraries/isl/geometry/radial_math.h"

namespace isl {

template <class A>
struct RadialMaps {
  using D = typename A::D;
  using M = typename A::M;

  static M within(D v) { return A::ge(A::set1(kSinCosReach), A::select(A::lt(v, A::set1(0.0)), A::sub(A::set1(0.0), v), v)); }

  static void spin(const SpinMap& m, D& x, D& y, M& reach) {
    const D dx = A::sub(x, A::set1(m.cx)), dy = A::sub(y, A::set1(m.cy));
    const D r2 = A::add(A::mul(dx, dx), A::mul(dy, dy));
    const M inside = A::lt(r2, A::set1(m.radius * m.radius));
    const D ease = A::sub(A::set1(1.0), A::div(A::sqrt(r2), A::set1(m.radius)));
    const D a = A::mul(A::mul(A::set1(m.rad), ease), ease);
    reach = within(a);
    D s, c;
    RadialMath<A>::sincos(a, s, c);
    const D nx = A::add(A::set1(m.cx), A::sub(A::mul(dx, c), A::mul(dy, s)));
    const D ny = A::add(A::set1(m.cy), A::add(A::mul(dx, s), A::mul(dy, c)));
    x = A::select(inside, nx, x);
    y = A::select(inside, ny, y);
  }

  static void ripple(const RippleMap& m, D& x, D& y, M& reach) {
    const D dx = A::sub(x, A::set1(m.cx)), dy = A::sub(y, A::set1(m.cy));
    const D r = A::sqrt(A::add(A::mul(dx, dx), A::mul(dy, dy)));
    const M still = A::or_m(A::ge(r, A::set1(m.radius)), A::eq(r, A::set1(0.0)));
    const D rho = A::div(r, A::set1(m.radius));
    D fall = A::set1(1.0);
    D s, c;
    switch (m.mode) {
      case 1: fall = A::sub(A::set1(1.0), rho); break;
      case 2: fall = A::sub(A::set1(1.0), A::mul(rho, rho)); break;
      case 3:
        RadialMath<A>::sincos(A::div(A::mul(A::sub(A::set1(1.0), rho), A::set1(kRadialPi)), A::set1(2.0)), s, c);
        fall = s;
        break;
      case 4:
        RadialMath<A>::sincos(A::mul(rho, A::set1(kRadialPi)), s, c);
        fall = A::div(A::add(A::set1(1.0), c), A::set1(2.0));
        break;
      default: break;
    }
    const D arg = A::div(A::mul(A::set1(2.0 * kRadialPi), r), A::set1(m.period));
    reach = within(arg);
    RadialMath<A>::sincos(arg, s, c);
    const D k = A::div(A::add(r, A::mul(A::mul(A::set1(m.amount), s), fall)), r);
    x = A::select(still, x, A::add(A::set1(m.cx), A::mul(dx, k)));
    y = A::select(still, y, A::add(A::set1(m.cy), A::mul(dy, k)));
  }
};

}  // namespace isl
