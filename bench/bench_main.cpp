// The benchmark program's main. With --benchmark_format=json every case
// carries the counter "parallel_loops": the engine loops that ran on more
// than one thread while the case ran (its set-up, warm-up and repetitions
// included). 0 means every loop of the case ran on the calling thread, the
// same code a one-thread run executes; bench/thread_scaling.py marks such
// rows. Any other format runs as Google Benchmark's own main does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/threads/parallel.h"

namespace {

class LoopCountingJson : public benchmark::JSONReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    // The aggregates of repetitions come in a second report of their own.
    std::vector<Run> runs = reports;
    const int64_t now = par::parallel_loops();
    for (Run& r : runs)
      if (r.run_type == Run::RT_Iteration)
        r.counters["parallel_loops"] = benchmark::Counter(static_cast<double>(now - seen_));
    seen_ = now;
    benchmark::JSONReporter::ReportRuns(runs);
  }

 private:
  int64_t seen_ = par::parallel_loops();
};

bool wants_json(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--benchmark_format=json") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = wants_json(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (json) {
    LoopCountingJson reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
