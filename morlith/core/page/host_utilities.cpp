// Host utilities: start folder, random seed, window redraw requests and file rename.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/random.h"
#include "platform/window/window_services.h"

namespace mrl {

void set_start_dir(const char* path) {
  if (!path) path = "";
  const size_t len = strnlen(path, sizeof(g_frame.start_dir));
  if (len >= sizeof(g_frame.start_dir)) return;  // too long: the old folder stays
  std::memcpy(g_frame.start_dir, path, len + 1);
}

void set_random_seed(int32_t seed) {
  g_frame.random_seed = seed;
  engine_srand(static_cast<uint32_t>(seed));
}

bool rename_file(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return false;
  // An existing target is never replaced: the rename fails and both files stay.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: check the target first.
  struct stat st;
  if (lstat(to, &st) == 0 || errno != ENOENT) return false;
  return std::rename(from, to) == 0;
}

}  // namespace mrl

extern "C" {

void MRL_SetStartDir(const char* path) { mrl::set_start_dir(path); }

void MRL_SetRandomSeed(int32_t seed) { mrl::set_random_seed(seed); }

int32_t MRL_SetWindowRedraw(void* window, int32_t on) {
  return static_cast<int32_t>(sw_send_message(static_cast<SwWindow*>(window), SW_WM_SETREDRAW,
                                              mrl::flag_byte(on), 0));
}

int32_t MRL_RedrawWindow(void* window) {
  return sw_redraw_window(static_cast<SwWindow*>(window),
                          SW_RDW_INVALIDATE | SW_RDW_ERASE | SW_RDW_ALLCHILDREN | SW_RDW_FRAME);
}

int32_t MRL_RenameFile(const char* from, const char* to) { return mrl::rename_file(from, to) ? 1 : 0; }

}  // extern "C"
