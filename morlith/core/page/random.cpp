#include "morlith/core/page/random.h"

#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "libraries/isl/random_source.h"

namespace mrl {

thread_local RandomState t_random;

void engine_reseed() { engine_srand(static_cast<uint32_t>(g_frame.random_seed)); }

namespace {

int32_t engine_rand_source() { return engine_rand(); }

// The calling thread's generator: the engine draws only on the calling
// thread (parallel rows take what they need drawn before the loop).
void reset_generator() {
  engine_srand(1);
  share_engine_random();
}

const bool g_random_registered = (share_engine_random(), true);
const bool g_generator_registered =
    own_state("generator", StateLayer::core, 95, reset_generator, {held(t_random)});

}  // namespace

void share_engine_random() { is_set_random_source(engine_rand_source); }

}  // namespace mrl
