/*
 * Opens the library with dlopen only when it is first needed, under the setting's name or the
 * default name, and caches each call it looks up by index until release.
 */
#include "platform/system/run_time_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace syslib {

bool RunTimeLibrary::open() {
  if (handle_) return true;
  const char* name = setting_ ? secure_getenv(setting_) : nullptr;
  if (!name || !*name) name = default_name_;
  handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL | (kept_loaded_ ? RTLD_NODELETE : 0));
  return handle_ != nullptr;
}

void* RunTimeLibrary::call(size_t index) {
  if (index >= count_ || index >= kMaxCalls || !open()) return nullptr;
  // A null from dlsym is stored as null, so a missing call is looked up again next time.
  if (!calls_[index]) calls_[index] = dlsym(handle_, names_[index]);
  return calls_[index];
}

void RunTimeLibrary::release() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  for (void*& c : calls_) c = nullptr;
}

}  // namespace syslib
