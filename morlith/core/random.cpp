/*
 * Thread-local random state, and reseeding the engine from the frame's seed.
 */
#include "morlith/core/random.h"

#include "morlith/core/frame.h"

namespace mrl {

thread_local RandomState t_random;

void engine_reseed() { engine_srand(static_cast<uint32_t>(g_frame.random_seed)); }

}  // namespace mrl
