// The peer cases (peer_cases.h) as benchmarks: every case's named filter or
// page call, our kernel alone, OpenCV and libvips, on one thread and on all
// cores, side by side in one run. The names read
// "peers/<case>/<ours|kernel|opencv|vips>/<threads>"; the table program
// (peer_table.cpp) prints the same cases with the round trip and the ratios.
#include <benchmark/benchmark.h>

#include <string>

#include "peer_cases.h"
#include "platform/threads/parallel.h"

namespace {

void run(benchmark::State& st, const std::function<void()>& f, const std::function<void()>& before,
         int32_t threads) {
  peers::set_threads(threads);
  st.counters["engine_threads"] = threads == 1 ? 1 : peers::all_cores();
  // One untimed run first: the pictures and buffers are made on first use.
  if (before) before();
  f();
  for (auto _ : st) {
    if (before) {
      st.PauseTiming();
      before();
      st.ResumeTiming();
    }
    f();
  }
  peers::set_threads(0);
  par::set_max_threads(0);  // the engine's default: the environment's limit
}

const bool registered = [] {
  for (const peers::Case& c : peers::cases()) {
    struct Variant {
      const char* name;
      const std::function<void()>* f;
      bool with_before;
    } variants[] = {{"ours", &c.ours, true}, {"kernel", &c.kernel, false}, {"opencv", &c.opencv, false},
                    {"vips", &c.vips, false}};
    for (const Variant& v : variants) {
      if (!*v.f) continue;
      for (int32_t threads : {1, 0}) {
        const std::string name = "peers/" + c.name + "/" + v.name + "/" + (threads == 1 ? "1" : "all");
        const std::function<void()>* f = v.f;
        const std::function<void()>* before = v.with_before ? &c.before : nullptr;
        benchmark::RegisterBenchmark(name.c_str(), [f, before, threads](benchmark::State& st) {
          run(st, *f, before ? *before : std::function<void()>{}, threads);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
      }
    }
  }
  return true;
}();

}  // namespace
