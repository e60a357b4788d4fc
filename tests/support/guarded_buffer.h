// Caller buffers with no room to stray: n bytes whose neighbouring pages are
// inaccessible, so a write or read one byte before or after the buffer faults
// at once (in the plain build too), and a run of a call in the test process
// that reports whether it returned normally within a time limit.
#pragma once

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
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

// Runs fn in this process; fn's result when it returned within `seconds`,
// -1 when it faulted (a guard page, or any other stray access) or ran out of
// time. A fault or the alarm returns here through siglongjmp, so that a case
// that strays fails on its own and the cases after it still run; a fault on
// another thread cannot return here and ends the process as it would have.
namespace detail {
inline sigjmp_buf g_return;
inline pthread_t g_caller;
inline void on_fault(int sig) {
  if (sig != SIGALRM && !pthread_equal(pthread_self(), g_caller)) {
    signal(sig, SIG_DFL);  // the access faults again, with the default action
    return;
  }
  siglongjmp(g_return, 1);
}
}  // namespace detail

inline int run_guarded(const std::function<int()>& fn, unsigned seconds = 20) {
  struct sigaction act {}, old_segv {}, old_bus {}, old_alrm {};
  act.sa_handler = detail::on_fault;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_NODEFER;
  detail::g_caller = pthread_self();
  sigaction(SIGSEGV, &act, &old_segv);
  sigaction(SIGBUS, &act, &old_bus);
  sigaction(SIGALRM, &act, &old_alrm);
  volatile int result = -1;
  if (sigsetjmp(detail::g_return, 1) == 0) {
    alarm(seconds);
    result = fn();
  }
  alarm(0);
  sigaction(SIGSEGV, &old_segv, nullptr);
  sigaction(SIGBUS, &old_bus, nullptr);
  sigaction(SIGALRM, &old_alrm, nullptr);
  return result;
}

}  // namespace guarded
