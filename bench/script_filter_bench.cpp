// A per-pixel filter script on a 1000 x 1000 page (read every pixel, adjust
// it, write it back) through the "Lua Filter" block, beside the same
// adjustment as a C loop over the filter buffers with the same refill and
// final layer load. An empty script and the bare C loop show what the run
// around the pixels costs. Reported as page pixels per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "morlith.h"
#include "morlith/imaging/shapes/page_images.h"
#include "platform/scripthost/script_services.h"

namespace {

constexpr int32_t kW = 1000, kH = 1000;

// Red inverted, green halved, blue and alpha kept.
const char* kScript =
    "for y = bound_y0, bound_y1 do for x = bound_x0, bound_x1 do "
    "local r, g, b = get_rgb(x, y) set_rgb(x, y, 1 - r, g * 0.5, b) end end\n";

void pixel_rate(benchmark::State& state) {
  bench::pixel_rates(state, static_cast<double>(kW) * kH, bench::kPxPerSecond);
}

void run_script(benchmark::State& state, const char* script) {
  const std::string path = "/tmp/mrl_bench_script_" + std::to_string(getpid()) + ".lua";
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(script, f);
    std::fclose(f);
  }
  const bench::FilterPage page(kW, kH, bench::odd_noise_rgba(kW, kH).data());
  for (auto _ : state)
    benchmark::DoNotOptimize(MRL_IPLImageProcess(0, "Lua Filter", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, path.c_str()));
  std::remove(path.c_str());
  pixel_rate(state);
}

void BM_ScriptPerPixel(benchmark::State& state) { run_script(state, kScript); }
BENCHMARK(BM_ScriptPerPixel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScriptEmpty(benchmark::State& state) { run_script(state, "\n"); }
BENCHMARK(BM_ScriptEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(mrl::trunc_i32(v * 255.0), 0, 255)); }

void adjust_in_c() {
  const uint8_t* src = mrl::filter_src32();
  uint8_t* dst = mrl::filter_dst32();
  for (int64_t i = 0; i < int64_t{kW} * kH * 4; i += 4) {
    dst[i] = to_byte(1 - src[i] / 255.0);
    dst[i + 1] = to_byte(src[i + 1] / 255.0 * 0.5);
    dst[i + 2] = to_byte(src[i + 2] / 255.0);
    dst[i + 3] = src[i + 3];
  }
  benchmark::ClobberMemory();
}

// range(0) = 1: with the refill and the final load, as the script run has them.
void BM_SameAdjustmentInC(benchmark::State& state) {
  const bench::FilterPage page(kW, kH, bench::odd_noise_rgba(kW, kH).data());
  for (auto _ : state) {
    if (state.range(0)) MRL_IPLUpdateSrcBuffer32();
    adjust_in_c();
    if (state.range(0)) MRL_LoadRGBA32(mrl::filter_dst32(), kW * 4, 1);
  }
  pixel_rate(state);
}
BENCHMARK(BM_SameAdjustmentInC)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
