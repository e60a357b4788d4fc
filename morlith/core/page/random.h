// The engine's pseudo-random generator: one 32-bit state per thread,
// state := state * 214013 + 2531011 (mod 2^32), result bits 16..30 (0..32767).
// Every thread starts at state 1; MRL_SetRandomSeed seeds the calling thread.
#pragma once

#include <cstdint>

namespace mrl {

struct RandomState {
  uint32_t state = 1;
};

extern thread_local RandomState t_random;

inline int32_t engine_rand() {
  t_random.state = t_random.state * 214013u + 2531011u;
  return static_cast<int32_t>((t_random.state >> 16) & 0x7FFFu);
}

inline void engine_srand(uint32_t seed) { t_random.state = seed; }

// Reseeds the calling thread's generator from the stored page seed.
void engine_reseed();

// Makes the imaging layer's random choices draw from this generator (done
// when the library loads).
void share_engine_random();

}  // namespace mrl
