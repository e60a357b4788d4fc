// The engine's thread pool: every item once, slots that are never shared,
// failures carried back to the caller, loops inside loops and loops from two
// host threads, the work-size rule, the machine's load read and turned into
// threads, no CPU spent once a loop has returned, workers awake between the
// loops of one call and asleep after it, and a pool that still works in a
// child after fork().
#include "platform/threads/parallel.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace parallel_test {

namespace {

// The thread limit and the split rule for one test, put back afterwards.
class Threads {
 public:
  explicit Threads(int32_t n, bool split_everything = true) {
    par::set_max_threads(n);
    par::set_split_everything(split_everything);
  }
  ~Threads() {
    par::set_max_threads(0);
    par::set_split_everything(false);
  }
};

double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TEST(ThreadPool, EveryItemRunsOnceWhateverTheThreadsAndItems) {
  struct Case {
    int64_t items;
    int32_t threads;
  };
  for (const Case c : {Case{0, 4}, Case{1, 4}, Case{2, 8}, Case{7, 3}, Case{1000, 8}, Case{5, 64},
                       Case{100000, 2}, Case{37, 1}}) {
    const Threads t(8);
    std::vector<std::atomic<int32_t>> seen(size_t(c.items));
    par::for_ranges(c.items, c.threads, [&](int64_t b, int64_t e, int32_t slot) {
      EXPECT_LE(0, b);
      EXPECT_LE(b, e);
      EXPECT_LE(e, c.items);
      EXPECT_LT(slot, std::max(c.threads, 1));
      for (int64_t i = b; i < e; ++i) seen[size_t(i)].fetch_add(1);
    });
    for (int64_t i = 0; i < c.items; ++i)
      ASSERT_EQ(seen[size_t(i)].load(), 1) << "item " << i << " of " << c.items << " on " << c.threads;
  }
}

TEST(ThreadPool, NoTwoRangesHoldOneSlotAtOnceAndTheCallerHoldsSlotZero) {
  const Threads t(8);
  constexpr int32_t kThreads = 6;
  std::atomic<int32_t> in_use[kThreads] = {};
  std::atomic<bool> clash{false};
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 20; ++round)
    par::for_ranges(4000, kThreads, [&](int64_t b, int64_t e, int32_t slot) {
      if (std::this_thread::get_id() == caller && slot != 0) clash = true;
      if (in_use[slot].fetch_add(1) != 0) clash = true;
      volatile int64_t sink = 0;
      for (int64_t i = b; i < e; ++i) sink = sink + i;
      in_use[slot].fetch_sub(1);
    });
  EXPECT_FALSE(clash.load());
}

TEST(ThreadPool, AFailureInsideAnyRangeReachesTheCallerAndThePoolGoesOn) {
  const Threads t(8);
  for (int64_t failing : {int64_t{0}, int64_t{511}, int64_t{999}}) {
    std::atomic<int64_t> ran{0};
    EXPECT_THROW(par::for_ranges(1000, 8,
                                 [&](int64_t b, int64_t e, int32_t) {
                                   for (int64_t i = b; i < e; ++i) {
                                     if (i == failing) throw std::runtime_error("inside");
                                     ran.fetch_add(1);
                                   }
                                 }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 1000);
  }
  std::atomic<int64_t> sum{0};
  par::for_each(1000, 1, par::Grain{0, 1}, [&](int64_t i) { sum.fetch_add(i); });
  EXPECT_EQ(sum.load(), 999 * 1000 / 2);
}

TEST(ThreadPool, ALoopInsideALoopAndLoopsFromTwoHostThreadsAllFinish) {
  const Threads t(4);
  std::atomic<int64_t> inner{0};
  par::for_ranges(8, 4, [&](int64_t b, int64_t e, int32_t) {
    for (int64_t i = b; i < e; ++i) {
      const std::thread::id here = std::this_thread::get_id();
      par::for_ranges(100, 4, [&](int64_t ib, int64_t ie, int32_t slot) {
        EXPECT_EQ(std::this_thread::get_id(), here) << "an inner loop runs on its own thread";
        EXPECT_EQ(slot, 0);
        inner.fetch_add(ie - ib);
      });
    }
  });
  EXPECT_EQ(inner.load(), 800);

  std::atomic<int64_t> total{0};
  auto host = [&] {
    for (int round = 0; round < 200; ++round)
      par::for_ranges(64, 4, [&](int64_t b, int64_t e, int32_t) { total.fetch_add(e - b); });
  };
  std::thread other(host);
  host();
  other.join();
  EXPECT_EQ(total.load(), 2 * 200 * 64);
}

// The benchmarks tell a case that used the workers from one whose loops all
// ran on the caller by this count.
TEST(ThreadPool, OnlyLoopsThatRanOnSeveralThreadsAreCountedAsParallel) {
  const Threads t(4);
  const int64_t before = par::parallel_loops();
  par::for_ranges(64, 1, [](int64_t, int64_t, int32_t) {});
  par::for_ranges(1, 4, [](int64_t, int64_t, int32_t) {});
  EXPECT_EQ(par::parallel_loops(), before) << "a loop on one thread or of one item";
  par::for_ranges(64, 4, [](int64_t, int64_t, int32_t) {
    par::for_ranges(64, 4, [](int64_t, int64_t, int32_t) {});  // inside a loop: on its own thread
  });
  EXPECT_EQ(par::parallel_loops(), before + 1);
}

TEST(ThreadPool, ALoopEarnsItsThreadsByItsWork) {
  const Threads t(8, false);
  const par::Grain g{1000, 300};
  struct Case {
    int64_t items, cost;
    int32_t threads;
  };
  for (const Case c : {Case{1, 1 << 20, 1},                // one item runs on the caller
                       Case{999, 1, 1},                    // below the serial size
                       Case{10, 99, 1}, Case{1000, 1, 3},  // 1000 units fed at 300 each
                       Case{3000, 1, 8},                   // capped by the limit
                       Case{4, 100000, 4},                 // capped by the items
                       Case{INT64_MAX, INT64_MAX, 8}}) {
    EXPECT_EQ(par::threads_for(c.items, c.cost, g), c.threads) << c.items << " x " << c.cost;
  }
  par::set_max_threads(1);
  EXPECT_EQ(par::threads_for(1 << 20, 1 << 20, g), 1);
  par::set_max_threads(0);
  EXPECT_GE(par::max_threads(), 1);
  EXPECT_GE(par::processors(), 1);
}

TEST(ThreadPool, TheRunnableTasksAreTheNumberBeforeTheSlashOfTheFourthField) {
  struct Case {
    const char* text;
    int32_t runnable;
  };
  for (const Case c : {Case{"0.52 0.58 0.59 3/1234 56789\n", 3}, Case{"12.00 9.81 7.02 17/2048 4242", 17},
                       Case{"0.00  0.01 0.05 1/90 7", 1},  // two spaces
                       Case{"", 0}, Case{"0.52 0.58 0.59", 0}, Case{"0.52 0.58 0.59 ", 0},
                       Case{"0.52 0.58 0.59 3", 0}, Case{"0.52 0.58 0.59 x/1234 1", 0},
                       Case{"0.52 0.58 0.59 -3/1234 1", 0}, Case{"0.52 0.58 0.59 99999999999/1 1", 0}}) {
    EXPECT_EQ(par::runnable_tasks(c.text), c.runnable) << '"' << c.text << '"';
  }
  // The machine's own line: the reading test is one of its runnable tasks.
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    EXPECT_GE(par::runnable_tasks(std::string_view(line, n)), 1) << line;
  }
}

TEST(ThreadPool, ABusyMachineLeavesALoopItsIdleProcessorsAndAtLeastTheCaller) {
  struct Case {
    int32_t runnable, own, online, threads;
  };
  for (const Case c : {Case{1, 1, 8, 8},     // quiet: the caller alone
                       Case{8, 8, 8, 8},     // the pool's own awake workers are not load
                       Case{5, 1, 8, 4},     // four others busy
                       Case{9, 1, 8, 1},     // every processor busy: the caller alone
                       Case{40, 1, 8, 1},    // more than the processors
                       Case{12, 4, 8, 1},    // eight others
                       Case{0, 1, 8, 8},     // unknown: no limit
                       Case{1, 3, 8, 8},     // a reading below our own count
                       Case{3, 1, 1, 1}}) {  // one processor
    EXPECT_EQ(par::threads_left(c.runnable, c.own, c.online), c.threads)
        << c.runnable << " runnable, " << c.own << " ours, " << c.online << " online";
  }
}

// A worker that is woken and finds the loop done goes back to sleep; nothing
// spins after the call returns.
TEST(ThreadPool, NoThreadSpendsCpuOnceTheLoopHasReturned) {
  const Threads t(8);
  std::vector<double> v(1 << 20, 1.0);
  for (int round = 0; round < 50; ++round)
    par::for_ranges(int64_t(v.size()), 8, [&](int64_t b, int64_t e, int32_t) {
      for (int64_t i = b; i < e; ++i) v[size_t(i)] = v[size_t(i)] * 1.000001 + 1.0;
    });
  const double others0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double others1 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
  EXPECT_LT(others1 - others0, 0.02) << "CPU seconds spent by other threads while the caller slept";
}

// Four items that each wait until all four threads hold one, so that every
// woken worker runs.
void meet_on_four_threads() {
  std::atomic<int32_t> arrived{0};
  par::for_ranges(4, 4, [&](int64_t, int64_t, int32_t) {
    arrived.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (arrived.load() < 4 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  });
  ASSERT_EQ(arrived.load(), 4);
}

// Polls for up to two seconds until the count of lingering workers is n.
bool lingering_becomes(int32_t n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (par::lingering_workers() != n && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return par::lingering_workers() == n;
}

// Workers stay awake between the loops of one call (here for up to ten
// seconds, so that only the call's end can put them to sleep within the
// test's two), take the call's next loop, and sleep as soon as the
// outermost scope closes; a loop outside any call keeps none awake.
TEST(ThreadPool, WorkersWaitForTheNextLoopOfAnOpenCallAndSleepWhenItCloses) {
  const Threads t(4);
  par::set_linger_ns(10'000'000'000);
  meet_on_four_threads();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(par::lingering_workers(), 0) << "outside a call";
  {
    const par::CallScope call;
    meet_on_four_threads();
    EXPECT_TRUE(lingering_becomes(3)) << "after the call's first loop";
    meet_on_four_threads();
    EXPECT_TRUE(lingering_becomes(3)) << "after the call's second loop";
    {
      const par::CallScope inner;  // an export called from inside another
      meet_on_four_threads();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(par::lingering_workers(), 3) << "an inner scope's end leaves the call open";
  }
  EXPECT_TRUE(lingering_becomes(0)) << "after the call returned";
  const double others0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double others1 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
  EXPECT_LT(others1 - others0, 0.02) << "CPU seconds spent by other threads after the call";
  par::set_linger_ns(-1);
}

TEST(ThreadPool, AChildAfterForkRunsItsLoops) {
  const Threads t(4);
  par::for_ranges(1000, 4, [](int64_t, int64_t, int32_t) {});  // the parent's workers exist
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int64_t> n{0};
    for (int round = 0; round < 10; ++round)
      par::for_ranges(1000, 4, [&](int64_t b, int64_t e, int32_t) { n.fetch_add(e - b); });
    _exit(n.load() == 10000 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

}  // namespace parallel_test
