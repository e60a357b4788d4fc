// Caller buffers with no room to stray: n bytes whose neighbouring pages are
// inaccessible, so a write or read one byte before or after the buffer faults
// at once (in the plain build too), and a run of a call in a forked child that
// reports whether it returned normally within a time limit.
#pragma once

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>

namespace guarded {

class Buffer {
 public:
  // n bytes ending right at an inaccessible page; `before` puts the buffer's
  // start at a page boundary instead, so that it is the byte before it that
  // faults.
  explicit Buffer(size_t n, bool before = false) : n_(n) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t body = (n + page - 1) / page * page;
    total_ = body + 2 * page;
    base_ = static_cast<uint8_t*>(mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + page, body, PROT_READ | PROT_WRITE);
    p_ = before ? base_ + page : base_ + page + body - n;
    std::memset(p_, 0xA5, n);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { munmap(base_, total_); }

  uint8_t* data() { return p_; }
  uint16_t* data16() { return reinterpret_cast<uint16_t*>(p_); }
  size_t size() const { return n_; }
  // True when every byte still holds the fill it was given.
  bool untouched() const {
    for (size_t i = 0; i < n_; ++i)
      if (p_[i] != 0xA5) return false;
    return true;
  }

 private:
  size_t n_, total_;
  uint8_t* base_;
  uint8_t* p_;
};

// Runs fn in a child process; the child's exit code (fn's result) when it
// returned within `seconds`, -1 when it crashed or ran out of time.
inline int run_in_child(const std::function<int()>& fn, unsigned seconds = 20) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    alarm(seconds);
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace guarded
