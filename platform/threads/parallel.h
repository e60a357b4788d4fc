// The engine's parallel loops: one pool of worker threads that sleep between
// calls, and a loop call that earns its threads.
//
// The engine is a guest in a program on a busy desktop, called from the
// host's UI thread for every dab and every filter. So:
// - a worker that has nothing to do sleeps on a futex at once; nothing spins
//   after a call returns, whatever the environment holds;
// - a loop below its measured work size runs on the calling thread, and above
//   it takes only as many threads as the work can feed (Grain);
// - the caller works too, and the work is cut into more chunks than threads
//   and claimed one at a time, so a worker the system does not schedule soon
//   holds up nothing: the caller takes back a worker it woke that has not
//   started yet instead of waiting for it;
// - the caller wakes up to seven of the loop's workers itself, so that their
//   starts overlap; on larger machines each of those wakes more (a tree), so
//   that the caller pays for few wakes;
// - a loop called from inside another loop's body, or from a second host
//   thread while a loop runs, runs on its own calling thread;
// - between the loops of one engine call (a CallScope open on the caller)
//   the workers of a loop wait for the next loop a short while, awake,
//   instead of going back to sleep: a filter runs several loops a few
//   microseconds apart, and a sleeping worker starts 100-160 us after it is
//   woken on the development machine. When the caller's outermost scope
//   closes they sleep at once;
// - on a machine that other programs keep busy a loop takes only the
//   processors they leave idle (the caller's among them, so at least one):
//   a worker that waits for a processor, or is preempted holding a chunk,
//   holds up the caller by a time slice. The pool reads the instant count of
//   runnable tasks of the system (/proc/loadavg's fourth field; the caller
//   and the workers of a loop that has just ended not counted) at most every
//   5 ms and keeps the larger of the thread counts its last two readings
//   give, so that a passing task does not take the threads away; without
//   the file nothing changes.
//
// Results never depend on the threads: a body writes only the items of its
// range, and per-thread scratch is indexed by the slot it is given.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace par {

// The thread limit of every loop: MORLITH_THREADS when it holds a number of
// at least 1, else OMP_NUM_THREADS's first number, else the processors this
// process may run on. 1 runs every loop on the calling thread.
int32_t max_threads();
// Tests and benchmarks: n >= 1 sets the limit, 0 returns to the default.
void set_max_threads(int32_t n);
// The processors this process may run on.
int32_t processors();
// Tests: true makes every loop of two items or more take the thread limit's
// threads (up to one an item), however small its work and however busy the
// machine, so that small fixtures run the parallel paths; its chunks are
// handed out from the last, so that a loop whose chunks read what another
// chunk writes gives a different picture than on one thread, whoever runs
// them.
void set_split_everything(bool on);

// How a loop earns its threads, in the loop's own work units (pixels, bytes
// or rows x pixels): below serial_below the whole loop runs on the caller;
// above it every thread gets at least per_thread units.
struct Grain {
  int64_t serial_below;
  int64_t per_thread;
};

// Threads a loop of `items` items of `cost` units each gets: 1 .. max_threads().
int32_t threads_for(int64_t items, int64_t cost, Grain grain);

// The runnable tasks a /proc/loadavg text gives (its fourth field,
// "runnable/total"), or 0 when it gives none.
int32_t runnable_tasks(std::string_view loadavg);
// The threads a loop may take on `online` processors when `runnable` tasks
// are runnable, `own` of them the caller and the pool's awake workers: the
// processors the others leave, at least 1. runnable 0 (unknown) leaves all.
int32_t threads_left(int32_t runnable, int32_t own, int32_t online);

// Marks one call into the engine on the calling thread (scopes nest; the
// outermost counts). Loops run inside it may keep their workers awake for
// the next loop of the same call; none stays awake after it closes.
class CallScope {
 public:
  CallScope() noexcept;
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

// Tests: how long workers stay awake after a loop of an open call (ns; a
// negative value returns to the default), and how many are awake so.
void set_linger_ns(int64_t ns);
int32_t lingering_workers();
// Benchmarks: the loops that have run on more than one thread in this
// process, so that a case whose loops all ran on the caller can be told from
// one that used the workers.
int64_t parallel_loops();

using RangeFn = void (*)(void* ctx, int64_t begin, int64_t end, int32_t slot);

// Calls fn(ctx, begin, end, slot) over disjoint ranges that cover
// [0, items) once, on up to `threads` threads, the caller among them; slot is
// 0 .. threads - 1 and no two threads hold the same slot during the call.
// Returns when every range is done.
void run_ranges(int64_t items, int32_t threads, RangeFn fn, void* ctx);

// body(begin, end, slot) over [0, items) on `threads` threads.
template <class F>
void for_ranges(int64_t items, int32_t threads, F&& body) {
  using Body = std::remove_reference_t<F>;
  run_ranges(items, threads,
             [](void* ctx, int64_t b, int64_t e, int32_t slot) { (*static_cast<Body*>(ctx))(b, e, slot); },
             const_cast<void*>(static_cast<const void*>(&body)));
}

// body(i) for every i in [0, items), the threads chosen by threads_for.
template <class F>
void for_each(int64_t items, int64_t cost, Grain grain, F&& body) {
  for_ranges(items, threads_for(items, cost, grain), [&](int64_t b, int64_t e, int32_t) {
    for (int64_t i = b; i < e; ++i) body(i);
  });
}

}  // namespace par
