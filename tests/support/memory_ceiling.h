// Peak memory of one call, measured in a forked child: the child's peak
// resident size (getrusage) starts at its resident size when it is forked,
// so the growth it reports is what the call itself touched, whatever the test
// process used before.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace memory_ceiling {

// Bytes by which fn raised the peak resident size; -1 when the child did not
// finish normally (a crash is a failure of its own).
inline int64_t peak_growth(const std::function<void()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    fn();
    getrusage(RUSAGE_SELF, &after);
    const int64_t grown = int64_t(after.ru_maxrss - before.ru_maxrss) * 1024;  // kilobytes
    const ssize_t n = write(fds[1], &grown, sizeof grown);
    _exit(n == sizeof grown ? 0 : 1);
  }
  close(fds[1]);
  int64_t grown = -1;
  if (read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? grown : -1;
}

constexpr int64_t kMiB = int64_t(1) << 20;

}  // namespace memory_ceiling
