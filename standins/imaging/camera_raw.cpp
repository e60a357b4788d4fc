// Source hooks of the version-5 family and the raw reader that takes them.
#include "standins/imaging/camera_raw.h"

#include <cstring>

#include "standins/imaging/internal.h"

namespace {

// The hooks the raw reader keeps; zero-initialised, so the size field stays 0 until
// SARAW_SetImgSourceHooks accepts a block.
ISSourceHooks g_raw_hooks{};

}  // namespace

extern "C" {

void* is5_GetExtensionHooks(int32_t which) {
  // Only selector 0 has a hook set; any other value gets null without allocating anything.
  if (which != 0) return nullptr;
  auto* hooks = static_cast<ISSourceHooks*>(isl::block_alloc(sizeof(ISSourceHooks)));
  if (!hooks) return nullptr;
  hooks->size = sizeof(ISSourceHooks);
  hooks->seek = IS3Seek;
  hooks->guess_type = IS3GuessFileType;
  hooks->close = is5_CloseSource;
  return hooks;
}

int32_t SARAW_SetImgSourceHooks(const void* hooks) {
  if (!hooks) return 0;
  ISSourceHooks h;
  std::memcpy(&h, hooks, sizeof h);
  // A block whose size field differs from this build's struct is refused, and the stored hooks
  // stay as they were.
  if (h.size != sizeof(ISSourceHooks)) return 0;
  g_raw_hooks = h;
  return 1;
}

void* SARAW_ReadRAW(ISSource*, uint32_t*, uint32_t*, int32_t, double, int32_t, int32_t, const char*,
                    int32_t, int32_t, int32_t, uint32_t) {
  return nullptr;
}

}  // extern "C"
