// The spin's and the ripple's point maps over a lane type L: radial_maps.h
// on double lanes, so the points are those of the plain maps to the bit.
// Included by one file per instruction set, under its target.
#pragma once

#include <cstdint>

#include "libraries/isl/geometry/radial_maps.h"

namespace isl {
namespace {

// The arithmetic of radial_math.h on L's double lanes.
template <class L>
struct LaneMath {
  using D = typename L::D;
  using M = typename L::M;
  static D set1(double v) { return L::set1_d(v); }
  static D add(D a, D b) { return L::add_d(a, b); }
  static D sub(D a, D b) { return L::sub_d(a, b); }
  static D mul(D a, D b) { return L::mul_d(a, b); }
  static D div(D a, D b) { return L::div_d(a, b); }
  static D sqrt(D a) { return L::sqrt_d(a); }
  static D floor(D a) { return L::floor_d(a); }
  static M lt(D a, D b) { return L::lt_d(a, b); }
  static M ge(D a, D b) { return L::ge_d(a, b); }
  static M eq(D a, D b) { return L::eq_d(a, b); }
  static M or_m(M a, M b) { return L::or_m(a, b); }
  static D select(M m, D a, D b) { return L::select_d(m, a, b); }
};

template <class L>
struct RadialLanes {
  using A = LaneMath<L>;
  using D = typename L::D;
  using M = typename L::M;
  static constexpr uint32_t kAll = (1u << L::kD) - 1;

  // A block with an argument beyond the sine's reach goes plain.
  template <class Map, class Plain, void (*Point)(const Map&, D&, D&, M&)>
  static void map(const Map& m, int64_t n, double* x, double* y, Plain plain) {
    int64_t i = 0;
    for (; i + L::kD <= n; i += L::kD) {
      D px = L::load_d(x + i), py = L::load_d(y + i);
      M reach;
      Point(m, px, py, reach);
      if (L::bits(reach) != kAll) {
        plain(m, L::kD, x + i, y + i);
        continue;
      }
      L::store_d(x + i, px);
      L::store_d(y + i, py);
    }
    plain(m, n - i, x + i, y + i);
  }

  static void spin(const SpinMap& m, int64_t n, double* x, double* y) {
    map<SpinMap, decltype(&spin_map_plain), RadialMaps<A>::spin>(m, n, x, y, spin_map_plain);
  }
  static void ripple(const RippleMap& m, int64_t n, double* x, double* y) {
    map<RippleMap, decltype(&ripple_map_plain), RadialMaps<A>::ripple>(m, n, x, y, ripple_map_plain);
  }
};

}  // namespace
}  // namespace isl
