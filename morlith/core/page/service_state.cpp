// The settings of the services below the engine that tests and the host
// change: the thread limit, the memory status seam, the system parameters and
// the ImageMagick reads' deadline scale.
// The layers below core cannot reach the registry, so core owns them here.
#include "morlith/core/page/engine_state.h"
#include "morlith/outside/magick.h"
#include "platform/system/memory_status.h"
#include "platform/threads/parallel.h"
#include "platform/window/system_parameters.h"

namespace mrl {

namespace {

void reset_threads() {
  par::set_max_threads(0);
  par::set_split_everything(false);
  par::set_linger_ns(-1);
}

void reset_memory_status() { sys_set_memory_status_override(nullptr); }

void reset_magick_deadline() { magick_set_deadline_scale(1); }

const bool g_threads_registered = own_state("threads", StateLayer::seams, 0, reset_threads, {});
const bool g_memory_status_registered =
    own_state("memory status", StateLayer::seams, 2, reset_memory_status, {});
const bool g_system_parameters_registered =
    own_state("system parameters", StateLayer::seams, 3, sw_reset_system_parameters, {});
const bool g_magick_deadline_registered =
    own_state("ImageMagick deadline", StateLayer::seams, 4, reset_magick_deadline, {});

}  // namespace

}  // namespace mrl
