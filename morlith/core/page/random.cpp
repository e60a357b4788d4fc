#include "morlith/core/page/random.h"

#include "morlith/core/page/frame.h"
#include "standins/imaging/random_source.h"

namespace mrl {

thread_local RandomState t_random;

void engine_reseed() { engine_srand(static_cast<uint32_t>(g_frame.random_seed)); }

namespace {

int32_t engine_rand_source() { return engine_rand(); }

const bool g_random_shared = (share_engine_random(), true);

}  // namespace

void share_engine_random() { is_set_random_source(engine_rand_source); }

}  // namespace mrl
