#include "platform/threads/parallel.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace par {
namespace {

// Chunks a thread's share is cut into: enough that the caller and the
// threads that did start can take over a share whose thread starts late.
constexpr int64_t kChunksPerThread = 4;
// No loop uses more threads than this, whatever the machine.
constexpr int32_t kThreadCap = 256;
// A loop's workers are woken as a tree: the caller wakes the first
// kCallerWakes, and worker i, once it runs, wakes workers
// kCallerWakes + kFanOut * i onwards. A wake is a system call of some
// microseconds on the caller's time; woken one by another in a chain, the
// last worker started after all the others' latencies. On the development
// machine (8 processors, a virtual machine whose idle processors take 10 us
// to 3 ms to start a woken thread) the caller waking all seven helpers beat
// waking three that wake the rest: dabs of size 999 paint 4-35 % faster and
// the loops of Box Blur, the merges and the view are as fast or faster
// (bench/dab_bench.cpp and others, two alternated runs of four rounds); a
// child's start waits for its parent's, and the parent's latency is the
// long one.
constexpr int32_t kCallerWakes = 7;
constexpr int32_t kFanOut = 2;
// How long a worker stays awake after a loop of an open call, waiting for
// the call's next loop: about what waking it would cost the next loop (the
// last of seven woken workers started 118-162 us after the first wake on
// the development machine), so that the wait costs at most about as much
// CPU as it can save time. A filter's loops follow each other 10-100 us
// apart (Box Blur, Gaussian Blur).
constexpr int64_t kLingerNs = 150'000;
// How often the pool reads the machine's runnable tasks: the read (open,
// read and close of /proc/loadavg) took 6 us on the 8-core development
// machine, so one in 5 ms costs 0.1 % of a busy caller's time.
constexpr int64_t kLoadEveryNs = 5'000'000;
// How long after a loop its workers may still be runnable on their way to
// sleep (see Pool::unloaded_threads).
constexpr int64_t kOwnRunnableNs = 1'000'000;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int32_t leading_number(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || v < 1) return 0;
  return int32_t(std::min<long>(v, kThreadCap));
}

int32_t affinity_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::clamp(CPU_COUNT(&set), 1, kThreadCap);
  return std::clamp(int32_t(std::thread::hardware_concurrency()), 1, kThreadCap);
}

int32_t default_threads() {
  if (int32_t n = leading_number(std::getenv("MORLITH_THREADS"))) return n;
  if (int32_t n = leading_number(std::getenv("OMP_NUM_THREADS"))) return n;
  return affinity_count();
}

int32_t online_processors() {
  static const int32_t n = int32_t(std::clamp<long>(sysconf(_SC_NPROCESSORS_ONLN), 1, kThreadCap));
  return n;
}

// The runnable tasks of the whole system now, 0 when unknown.
int32_t read_runnable() {
  const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  return n > 0 ? runnable_tasks(std::string_view(text, size_t(n))) : 0;
}

std::atomic<int32_t> g_limit{0};  // 0: the default
std::atomic<bool> g_split_everything{false};
std::atomic<int64_t> g_linger_ns{kLingerNs};
std::atomic<int32_t> g_lingering{0};
std::atomic<int64_t> g_parallel_loops{0};

// Set on the pool's workers for good and on a caller while its loop runs: a
// loop started there runs on its own thread.
thread_local bool t_inside_loop = false;

// The engine call open on this thread: how deep its scopes nest, and the
// token its loops let workers linger for (0 until one of them runs).
struct OpenCall {
  int32_t depth = 0;
  uint64_t token = 0;
};
thread_local OpenCall t_call;

// A worker's state. The caller moves it from kIdle to kWoken and wakes it;
// the worker moves kWoken to kRunning, or finds that the caller took it back
// to kIdle; a running worker returns to kIdle when the loop has no chunk left.
enum : uint32_t { kIdle = 0, kWoken = 1, kRunning = 2, kStop = 3 };

struct Worker {
  alignas(64) std::atomic<uint32_t> state{kIdle};
  std::thread thread;
};

class Pool {
 public:
  ~Pool() { stop(); }

  void run(int64_t items, int32_t threads, RangeFn fn, void* ctx) {
    if (threads > 1 && items > 1 && !t_inside_loop) {
      std::unique_lock lock(busy_, std::try_to_lock);
      if (lock.owns_lock() && !stopped_) return run_locked(items, threads, fn, ctx);
    }
    fn(ctx, 0, items, 0);
  }

  // The call of `token` has closed: its lingering workers go to sleep.
  void end_call(uint64_t token) {
    uint64_t t = token;
    linger_token_.compare_exchange_strong(t, 0, std::memory_order_acq_rel);
  }

  // Workers of the parent do not exist in a child after fork(): forget them
  // (they stay reachable, so no leak is reported) and start new ones there.
  void forget_workers() {
    for (std::unique_ptr<Worker>& w : workers_) lost_.push_back(w.release());
    workers_.clear();
  }

  void stop() {
    std::lock_guard lock(busy_);
    stopped_ = true;
    for (std::unique_ptr<Worker>& w : workers_) {
      w->state.store(kStop, std::memory_order_release);
      w->state.notify_all();
    }
    for (std::unique_ptr<Worker>& w : workers_)
      if (w->thread.joinable()) w->thread.join();
    workers_.clear();
  }

 private:
  void run_locked(int64_t items, int32_t threads, RangeFn fn, void* ctx) {
    if (!g_split_everything.load(std::memory_order_relaxed)) threads = std::min(threads, unloaded_threads());
    const int32_t helpers = start_workers(std::min<int64_t>(threads, items) - 1);
    if (helpers == 0) return fn(ctx, 0, items, 0);
    g_parallel_loops.fetch_add(1, std::memory_order_relaxed);
    const int64_t chunks = std::min<int64_t>(items, int64_t(helpers + 1) * kChunksPerThread);
    fn_ = fn;
    ctx_ = ctx;
    items_ = items;
    chunk_ = (items + chunks - 1) / chunks;
    chunks_ = (items + chunk_ - 1) / chunk_;
    last_first_ = g_split_everything.load(std::memory_order_relaxed);
    next_.store(0, std::memory_order_relaxed);
    slots_.store(1, std::memory_order_relaxed);  // slot 0 is the caller's
    failure_ = nullptr;
    failed_.store(false, std::memory_order_relaxed);
    helpers_ = helpers;
    linger_token_.store(call_token(), std::memory_order_release);
    wake_children(-1);
    t_inside_loop = true;
    work(0);
    t_inside_loop = false;
    // Take back every woken worker that has not started; wait for those
    // that did. A worker is woken only by the caller or by its parent in the
    // tree, which has a lower index and wakes before it works: once the
    // parent is settled here, so is the child.
    for (int32_t i = 0; i < helpers; ++i) {
      std::atomic<uint32_t>& s = workers_[size_t(i)]->state;
      uint32_t v = kWoken;
      if (s.compare_exchange_strong(v, kIdle, std::memory_order_acq_rel)) continue;
      while ((v = s.load(std::memory_order_acquire)) != kIdle) s.wait(v, std::memory_order_acquire);
    }
    last_helpers_ = helpers;
    last_end_ns_ = now_ns();
    if (failed_.load(std::memory_order_relaxed)) std::rethrow_exception(failure_);
  }

  // The token a loop of the open call on this thread lets its workers
  // linger for (0 outside a call); the caller holds busy_.
  uint64_t call_token() {
    if (t_call.depth == 0) return 0;
    if (t_call.token == 0) t_call.token = ++last_token_;
    return t_call.token;
  }

  // Wakes the workers below `parent` in the tree (-1: the caller's), unless
  // the loop has no chunk left for them.
  void wake_children(int32_t parent) {
    const int32_t first = parent < 0 ? 0 : kCallerWakes + kFanOut * parent;
    const int32_t last = std::min(helpers_, parent < 0 ? kCallerWakes : first + kFanOut);
    for (int32_t i = first; i < last; ++i) {
      if (next_.load(std::memory_order_relaxed) >= chunks_) return;
      workers_[size_t(i)]->state.store(kWoken, std::memory_order_release);
      workers_[size_t(i)]->state.notify_one();
    }
  }

  // The threads the machine's other work leaves this loop: the larger of
  // the last two readings, so that a task that runs for a moment does not
  // take the threads away. The workers of a loop that ended less than
  // kOwnRunnableNs ago count as our own: a worker stays runnable for a while
  // as it goes to sleep (the standard wait spins and yields a few times
  // first; on a busy machine each yield can last a time slice), and read
  // right after a loop, on a quiet machine, half the readings showed 2-9
  // runnable tasks where 1 was ours.
  int32_t unloaded_threads() {
    const int64_t now = now_ns();
    if (now >= next_read_ns_) {
      next_read_ns_ = now + kLoadEveryNs;
      const int32_t own = 1 + (now - last_end_ns_ < kOwnRunnableNs ? last_helpers_ : 0);
      left_before_ = left_now_;
      left_now_ = threads_left(read_runnable(), own, online_processors());
    }
    return std::max(left_now_, left_before_);
  }

  void work(int32_t slot) {
    for (;;) {
      const int64_t c = next_.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks_) return;
      const int64_t b = (last_first_ ? chunks_ - 1 - c : c) * chunk_;
      try {
        fn_(ctx_, b, std::min(b + chunk_, items_), slot);
      } catch (...) {
        // The first failure ends the loop: no chunk starts after it, and the
        // caller rethrows it once every thread has left.
        next_.store(chunks_, std::memory_order_relaxed);
        std::lock_guard lock(failure_lock_);
        if (!failed_.exchange(true, std::memory_order_relaxed)) failure_ = std::current_exception();
        return;
      }
    }
  }

  // Makes sure `wanted` workers exist (as many as can be started); returns
  // how many do.
  int32_t start_workers(int64_t wanted) {
    wanted = std::min<int64_t>(wanted, kThreadCap - 1);
    while (int64_t(workers_.size()) < wanted) {
      auto w = std::make_unique<Worker>();
      try {
        w->thread = std::thread(&Pool::serve, this, w.get(), int32_t(workers_.size()));
      } catch (const std::exception&) {
        break;
      }
      workers_.push_back(std::move(w));
    }
    return int32_t(std::min<int64_t>(wanted, int64_t(workers_.size())));
  }

  void serve(Worker* w, int32_t index) {
    t_inside_loop = true;
    for (;;) {
      uint32_t s = w->state.load(std::memory_order_acquire);
      if (s == kIdle) {
        w->state.wait(kIdle, std::memory_order_acquire);
        continue;
      }
      if (s == kStop) return;
      if (s != kWoken || !w->state.compare_exchange_strong(s, kRunning, std::memory_order_acq_rel)) continue;
      wake_children(index);
      work(slots_.fetch_add(1, std::memory_order_relaxed));
      const uint64_t token = linger_token_.load(std::memory_order_acquire);
      w->state.store(kIdle, std::memory_order_release);
      w->state.notify_all();
      if (token != 0) linger(w, token);
    }
  }

  // Stays awake while the call of `token` is open, for at most kLingerNs or
  // until the worker is woken for the next loop.
  void linger(Worker* w, uint64_t token) {
    const int64_t until = now_ns() + g_linger_ns.load(std::memory_order_relaxed);
    g_lingering.fetch_add(1, std::memory_order_relaxed);
    for (bool waiting = true; waiting;) {
      for (int i = 0; i < 64 && waiting; ++i) {
        waiting = w->state.load(std::memory_order_relaxed) == kIdle &&
                  linger_token_.load(std::memory_order_relaxed) == token;
        pause();
      }
      waiting = waiting && now_ns() < until;
    }
    g_lingering.fetch_sub(1, std::memory_order_relaxed);
  }

  std::mutex busy_;  // one loop at a time runs on the pool
  bool stopped_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Worker*> lost_;
  // The machine's load, read by the loop's caller (under busy_), and the
  // workers of the last loop that had any, with the time it ended.
  int64_t next_read_ns_ = 0;
  // 0 before the first reading, so that the first loops of a process on a
  // busy machine do not take every processor until a second reading.
  int32_t left_now_ = 0, left_before_ = 0;
  int64_t last_end_ns_ = 0;
  int32_t last_helpers_ = 0;
  uint64_t last_token_ = 0;  // under busy_
  // Nonzero while the workers of the last loop may stay awake for the next
  // loop of its call.
  alignas(64) std::atomic<uint64_t> linger_token_{0};

  // The loop that runs: written by its caller before it wakes any worker.
  RangeFn fn_ = nullptr;
  void* ctx_ = nullptr;
  int64_t items_ = 0, chunk_ = 1, chunks_ = 0;
  bool last_first_ = false;  // chunks handed out from the last (tests)
  int32_t helpers_ = 0;
  alignas(64) std::atomic<int64_t> next_{0};
  alignas(64) std::atomic<int32_t> slots_{0};
  std::atomic<bool> failed_{false};
  std::mutex failure_lock_;
  std::exception_ptr failure_;
};

// Made on first use; its workers are joined when the library is unloaded or
// the process ends.
Pool& pool() {
  static Pool p;
  static const bool fork_handler = [] {
    pthread_atfork(nullptr, nullptr, [] { pool().forget_workers(); });
    return true;
  }();
  (void)fork_handler;
  return p;
}

}  // namespace

CallScope::CallScope() noexcept { ++t_call.depth; }

CallScope::~CallScope() {
  if (--t_call.depth > 0 || t_call.token == 0) return;
  pool().end_call(t_call.token);
  t_call.token = 0;
}

int32_t max_threads() {
  int32_t n = g_limit.load(std::memory_order_relaxed);
  if (n > 0) return n;
  static const int32_t fallback = default_threads();
  return fallback;
}

int32_t processors() { return affinity_count(); }

void set_linger_ns(int64_t ns) { g_linger_ns.store(ns < 0 ? kLingerNs : ns, std::memory_order_relaxed); }

int32_t lingering_workers() { return g_lingering.load(std::memory_order_relaxed); }

int64_t parallel_loops() { return g_parallel_loops.load(std::memory_order_relaxed); }

void set_split_everything(bool on) { g_split_everything.store(on, std::memory_order_relaxed); }

void set_max_threads(int32_t n) { g_limit.store(std::clamp(n, 0, kThreadCap), std::memory_order_relaxed); }

int32_t threads_for(int64_t items, int64_t cost, Grain grain) {
  const int32_t limit = max_threads();
  if (items <= 1 || limit <= 1) return 1;
  if (g_split_everything.load(std::memory_order_relaxed)) return int32_t(std::min<int64_t>(items, limit));
  cost = std::max<int64_t>(cost, 1);
  const int64_t work = items > INT64_MAX / cost ? INT64_MAX : items * cost;
  if (work < grain.serial_below) return 1;
  const int64_t fed = grain.per_thread > 0 ? work / grain.per_thread : limit;
  return int32_t(std::clamp<int64_t>(std::min<int64_t>(fed, items), 1, limit));
}

int32_t runnable_tasks(std::string_view loadavg) {
  // "0.52 0.58 0.59 3/1234 56789": the fourth field's number before '/'.
  size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = loadavg.find(' ', at);
    if (at == std::string_view::npos) return 0;
    at = loadavg.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return 0;
  }
  int32_t n = 0;
  const char* end = loadavg.data() + loadavg.size();
  const auto [stop, error] = std::from_chars(loadavg.data() + at, end, n);
  if (error != std::errc() || stop == end || *stop != '/' || n < 0) return 0;
  return n;
}

int32_t threads_left(int32_t runnable, int32_t own, int32_t online) {
  if (runnable <= 0) return std::max(online, 1);
  const int32_t others = std::max(runnable - std::max(own, 0), 0);
  return std::clamp(online - others, 1, std::max(online, 1));
}

void run_ranges(int64_t items, int32_t threads, RangeFn fn, void* ctx) {
  if (items <= 0) return;
  pool().run(items, std::min(threads, max_threads()), fn, ctx);
}

}  // namespace par
