// The engine's thread limit for a test.
#pragma once

#include <cstdint>

#include "platform/threads/parallel.h"

namespace ipltest {

// The engine's loops on n threads; with n > 1 every loop of two items or more
// is split, however small its work, so that small fixtures take the parallel
// paths. 0 returns to the default (which the engine reset before every test
// also does).
inline void use_threads(int32_t n) {
  par::set_max_threads(n);
  par::set_split_everything(n > 1);
}

}  // namespace ipltest
