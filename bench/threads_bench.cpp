// The engine's thread pool beside oneTBB and OpenMP (libgomp), the two
// schedulers a library could use instead, in the same run:
//
// - BM_LoopCall: one parallel loop of `items` items with an almost empty body
//   on every core: what a loop costs before any work (waking the workers,
//   handing out the items, waiting for them);
// - BM_NarrowLoop: the engine's cheapest pixel loop (16-bit RGBA to 8-bit,
//   about 0.3 ns a pixel on one core) over `pixels` pixels, on one thread and
//   on every core: where the threads start to pay for themselves, which is
//   what the work sizes of the engine's loops (par::Grain) are chosen from;
// - BM_IdleAfterLoop: a loop on every core, then the caller sleeps 2 ms;
//   counter idle_cpu = CPU time the other threads spent during the sleep per
//   second of sleep (0: they sleep; 1 a core: one thread spins).
//
// Backend 0 is the engine's pool, 1 oneTBB (parallel_for in an arena of the
// thread count, auto partitioner), 2 OpenMP (parallel for, static schedule).
// bench/thread_scaling.py runs them quiet and again with every core busy
// beside them, each backend in a process of its own.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/threads/parallel.h"

namespace {

enum Backend : int64_t { kPool = 0, kTbb = 1, kOpenMp = 2 };
const char* backend_name(int64_t b) { return b == kPool ? "pool" : b == kTbb ? "tbb" : "openmp"; }

tbb::task_arena& arena(int32_t threads) {
  static std::map<int32_t, std::unique_ptr<tbb::task_arena>> arenas;
  auto& a = arenas[threads];
  if (!a) a = std::make_unique<tbb::task_arena>(threads);
  return *a;
}

// body(begin, end) over [0, items) on `threads` threads of the backend.
template <class F>
void run(int64_t backend, int64_t items, int32_t threads, F&& body) {
  switch (backend) {
    case kPool:
      par::for_ranges(items, threads, [&](int64_t b, int64_t e, int32_t) { body(b, e); });
      break;
    case kTbb:
      arena(threads).execute([&] {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, items),
                          [&](const tbb::blocked_range<int64_t>& r) { body(r.begin(), r.end()); });
      });
      break;
    default: {
#pragma omp parallel for schedule(static) num_threads(threads)
      for (int64_t i = 0; i < items; ++i) body(i, i + 1);
    }
  }
}

int32_t thread_arg(int64_t v) { return v == 0 ? par::processors() : int32_t(v); }

void BM_LoopCall(benchmark::State& st) {
  const int64_t backend = st.range(0), items = st.range(1);
  const int32_t threads = par::processors();
  par::set_max_threads(threads);
  std::vector<int64_t> out(static_cast<size_t>(items), 0);
  for (auto _ : st) run(backend, items, threads, [&](int64_t b, int64_t e) {
      for (int64_t i = b; i < e; ++i) out[size_t(i)] += i;
    });
  benchmark::DoNotOptimize(out.data());
  st.SetLabel(backend_name(backend));
  par::set_max_threads(0);
}
BENCHMARK(BM_LoopCall)
    ->ArgNames({"backend", "items"})
    ->ArgsProduct({{kPool, kTbb, kOpenMp}, {8, 64, 1024}})
    ->Unit(benchmark::kMicrosecond);

struct Planes {
  explicit Planes(int64_t pixels) : wide(size_t(pixels) * 4, 0x1234), narrow(size_t(pixels) * 4) {}
  std::vector<uint16_t> wide;
  std::vector<uint8_t> narrow;
};

void BM_NarrowLoop(benchmark::State& st) {
  const int64_t backend = st.range(0), pixels = st.range(1);
  const int32_t threads = thread_arg(st.range(2));
  par::set_max_threads(threads);
  Planes p(pixels);
  constexpr int64_t kRow = 2000;  // pixels a row, as on a 2000-pixel-wide page
  const int64_t rows = std::max<int64_t>(1, pixels / kRow), cols = pixels / rows;
  for (auto _ : st) run(backend, rows, threads, [&](int64_t b, int64_t e) {
      for (int64_t y = b; y < e; ++y) {
        const uint16_t* s = p.wide.data() + y * cols * 4;
        uint8_t* d = p.narrow.data() + y * cols * 4;
        for (int64_t i = 0; i < cols * 4; ++i) d[i] = uint8_t(s[i] >> 8);
      }
    });
  benchmark::DoNotOptimize(p.narrow.data());
  st.counters["Mpx/s"] = benchmark::Counter(double(pixels) * double(st.iterations()) * 1e-6,
                                            benchmark::Counter::kIsRate);
  st.SetLabel(backend_name(backend));
  par::set_max_threads(0);
}
BENCHMARK(BM_NarrowLoop)
    ->ArgNames({"backend", "pixels", "threads"})
    ->ArgsProduct({{kPool, kTbb, kOpenMp}, {4000, 16000, 64000, 256000, 1000000, 3000000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_IdleAfterLoop(benchmark::State& st) {
  const int64_t backend = st.range(0);
  const int32_t threads = par::processors();
  par::set_max_threads(threads);
  Planes p(1000000);
  double idle_cpu = 0, slept = 0;
  for (auto _ : st) {
    run(backend, 500, threads, [&](int64_t b, int64_t e) {
      for (int64_t y = b; y < e; ++y)
        for (int64_t i = y * 8000; i < (y + 1) * 8000; ++i) p.narrow[size_t(i)] = uint8_t(p.wide[size_t(i)] >> 8);
    });
    const double others0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    slept += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    idle_cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - others0;
  }
  st.counters["idle_cpu"] = idle_cpu / slept;
  st.SetLabel(backend_name(backend));
  par::set_max_threads(0);
}
BENCHMARK(BM_IdleAfterLoop)->ArgNames({"backend"})->Arg(kPool)->Arg(kTbb)->Arg(kOpenMp)->Unit(benchmark::kMillisecond);

}  // namespace
