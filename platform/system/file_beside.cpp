#include "platform/system/file_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace sysfile {

namespace {

constexpr char kTempName[] = ".mrl-XXXXXX";

// The mode a new file gets: an existing file's own, else what the process's
// creation mask leaves of read and write for all.
mode_t new_file_mode(const struct stat* existing) {
  if (existing) return existing->st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The target's folder with its separator ("" for a name without one).
std::string folder_of(const char* target) {
  const char* slash = std::strrchr(target, '/');
  return slash ? std::string(target, size_t(slash - target) + 1) : std::string();
}

}  // namespace

TempBeside create_beside(const char* target) {
  TempBeside t;
  if (!target || !*target) return t;
  struct stat st;
  const bool exists = stat(target, &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return t;
  try {
    std::string temp = folder_of(target) + kTempName;
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return t;
    if (fchmod(fd, new_file_mode(exists && S_ISREG(st.st_mode) ? &st : nullptr)) != 0) {
      close(fd);
      unlink(temp.c_str());
      return t;
    }
    t.fd = fd;
    t.path = std::move(temp);
  } catch (...) {
    // No memory for the name: no temporary file.
  }
  return t;
}

bool put_in_place(const std::string& temp, const char* target) {
  if (target && std::rename(temp.c_str(), target) == 0) return true;
  discard(temp);
  return false;
}

void discard(const std::string& temp) {
  if (!temp.empty()) unlink(temp.c_str());
}

}  // namespace sysfile
