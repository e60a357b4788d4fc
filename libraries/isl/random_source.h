/* Imaging layer: where the effects that make random choices (the noise
 * adders and generators, stipple, scribble) draw their numbers.
 *
 * Every draw is a value 0..32767 from one source, taken in a fixed order on
 * the calling thread, so the same source state gives the same pixels. The
 * layer's own source is the generator state x 214013 + 2531011, result bits
 * 16..30, one state per thread starting at 1; a program that keeps a
 * generator of its own hands it in, and the layer's choices then follow that
 * generator's seed. */
#ifndef MORLITH_ISL_RANDOM_SOURCE_H
#define MORLITH_ISL_RANDOM_SOURCE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*IsRandomSource)(void);

/* The source of every later draw; null returns to the layer's own. */
void is_set_random_source(IsRandomSource next);
/* The source now in use (the layer's own when none was set). */
IsRandomSource is_random_source(void);

#ifdef __cplusplus
}

namespace isl {

// The next value 0..32767 of the current source.
int32_t next_random();
// A uniform value in (0, 1) from two draws (30 bits), the first the high part.
inline double unit_from(int32_t hi, int32_t lo) { return (double(hi) * 32768.0 + double(lo) + 0.5) / 1073741824.0; }
inline double next_unit() {
  const int32_t hi = next_random(), lo = next_random();
  return unit_from(hi, lo);
}

}  // namespace isl
#endif

#endif
