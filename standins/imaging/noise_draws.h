// Zero-mean, unit-variance random draws of the noise kinds, shared by the
// noise adders and the coloured-noise generator.
#pragma once

#include <cmath>

#include "standins/imaging/random_source.h"

namespace isl {

enum class NoiseKind { gaussian, negative_exponential, rayleigh, uniform };

// One draw of the kind from the layer's random source.
inline double noise_draw(NoiseKind kind) {
  constexpr double kPi = 3.14159265358979323846;
  switch (kind) {
    case NoiseKind::gaussian: {
      // Box-Muller; the second value of the pair is not kept, so every draw
      // takes the same four source values.
      const double u1 = next_unit(), u2 = next_unit();
      return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }
    case NoiseKind::negative_exponential:
      return -std::log(next_unit()) - 1.0;  // mean 1, variance 1
    case NoiseKind::rayleigh: {
      // sigma 1: mean sqrt(pi / 2), variance (4 - pi) / 2.
      static const double mean = std::sqrt(kPi / 2.0), sd = std::sqrt((4.0 - kPi) / 2.0);
      return (std::sqrt(-2.0 * std::log(next_unit())) - mean) / sd;
    }
    case NoiseKind::uniform:
    default:
      return (2.0 * next_unit() - 1.0) * std::sqrt(3.0);
  }
}

}  // namespace isl
