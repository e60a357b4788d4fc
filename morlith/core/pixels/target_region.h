// The region of a file compiled for one instruction set:
// MORLITH_TARGET_BEGIN("avx2") ... MORLITH_TARGET_END. Only the functions
// declared between the two may use the set's instructions. GCC takes the
// target pragma; clang, which has no such pragma, takes the target attribute
// pushed over every function of the region.
#pragma once

#define MORLITH_TARGET_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define MORLITH_TARGET_BEGIN(set) \
  MORLITH_TARGET_PRAGMA(clang attribute push(__attribute__((target(set))), apply_to = function))
#define MORLITH_TARGET_END MORLITH_TARGET_PRAGMA(clang attribute pop)
#else
#define MORLITH_TARGET_BEGIN(set) MORLITH_TARGET_PRAGMA(GCC push_options) MORLITH_TARGET_PRAGMA(GCC target(set))
#define MORLITH_TARGET_END MORLITH_TARGET_PRAGMA(GCC pop_options)
#endif
