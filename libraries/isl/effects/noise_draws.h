// Zero-mean, unit-variance random draws of the noise kinds, shared by the
// noise adders and the coloured-noise generator.
#pragma once

#include <cmath>
#include <numbers>

#include "libraries/isl/random_source.h"

namespace isl {

enum class NoiseKind { gaussian, negative_exponential, rayleigh, uniform };

// The source values one draw of the kind takes.
inline int64_t draws_per_noise(NoiseKind kind) { return kind == NoiseKind::gaussian ? 4 : 2; }

// One draw of the kind from source values taken ahead (`d` moves past them).
inline double noise_from(NoiseKind kind, const int32_t*& d) {
  auto unit = [&] {
    const double u = unit_from(d[0], d[1]);
    d += 2;
    return u;
  };
  switch (kind) {
    case NoiseKind::gaussian: {
      // Box-Muller; the second value of the pair is not kept, so every draw
      // takes the same four source values.
      const double u1 = unit(), u2 = unit();
      return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }
    case NoiseKind::negative_exponential:
      return -std::log(unit()) - 1.0;  // mean 1, variance 1
    case NoiseKind::rayleigh: {
      // sigma 1: mean sqrt(pi / 2), variance (4 - pi) / 2.
      static const double mean = std::sqrt(std::numbers::pi / 2.0), sd = std::sqrt((4.0 - std::numbers::pi) / 2.0);
      return (std::sqrt(-2.0 * std::log(unit())) - mean) / sd;
    }
    case NoiseKind::uniform:
    default:
      return (2.0 * unit() - 1.0) * std::sqrt(3.0);
  }
}

// One draw of the kind from the layer's random source.
inline double noise_draw(NoiseKind kind) {
  int32_t d[4];
  for (int64_t i = 0; i < draws_per_noise(kind); ++i) d[i] = next_random();
  const int32_t* p = d;
  return noise_from(kind, p);
}

}  // namespace isl
