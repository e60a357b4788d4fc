// A random source of the tests' own for the imaging layer, so its random
// effects can be run from a chosen state (the engine's is restored before
// every test).
#pragma once

#include <cstdint>

#include "libraries/isl/random_source.h"

namespace test_random {

inline uint32_t& state() {
  static uint32_t s = 1;
  return s;
}

inline int32_t next() {
  state() = state() * 1103515245u + 12345u;
  return static_cast<int32_t>((state() >> 16) & 0x7FFF);
}

// Makes the layer draw from the tests' source, starting at `seed`.
inline void use(uint32_t seed) {
  state() = seed;
  is_set_random_source(next);
}

}  // namespace test_random
