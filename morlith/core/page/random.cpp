#include "morlith/core/page/random.h"

#include "morlith/core/page/frame.h"

namespace mrl {

thread_local RandomState t_random;

void engine_reseed() { engine_srand(static_cast<uint32_t>(g_frame.random_seed)); }

}  // namespace mrl
