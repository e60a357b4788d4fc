// Merging a 4000 x 3000 layer onto another with the rectangle worker, for
// "Normal", "Multiply", "HSL Color" and "Alpha Smooth Lum4 Gold", against a
// plain memcpy of the layer's bytes (96 MB) in the same run.
//
// Sources (range(2)): 0 "strokes", soft-edged discs on a transparent layer
// (about half transparent, a third opaque, the rest partial alpha on the
// edges, as a painted layer has); 1 "partial", every pixel with partial alpha
// (all through the float path); 2 "scattered", the three kinds in random
// order pixel by pixel (the worst case for branch prediction). The destination is an opaque painted layer, reset
// before every timed merge. Each iteration times the merge and the memcpy
// back to back; the fastest of the iterations counts. Counters: Mpixel/s of
// the merge, merge_ms and memcpy_ms, and time_ratio = memcpy time / merge time
// (1.0: the merge of a layer takes as long as copying it once). A merge moves
// 24 bytes a pixel (reads source and destination, writes destination), a copy
// 16, so bandwidth_ratio = time_ratio x 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/compositing/merge.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;
constexpr uint64_t kPixels = static_cast<uint64_t>(kW) * kH;
constexpr uint64_t kValues = kPixels * 4, kBytes = kPixels * 8;

struct Planes {
  std::vector<uint16_t> strokes, partial, scattered, dst0, dst, copy_src, copy_dst;
  Planes()
      : strokes(kValues), partial(kValues), scattered(kValues), dst0(kValues), dst(kValues), copy_src(kValues),
        copy_dst(kValues) {
    std::mt19937 gen(5);
    for (size_t i = 0; i < kValues; i += 4) {
      for (int c = 0; c < 3; ++c) {
        strokes[i + c] = partial[i + c] = scattered[i + c] = static_cast<uint16_t>(gen() & 0xFF00);
        dst0[i + c] = static_cast<uint16_t>(gen() & 0xFF00);
      }
      const uint32_t k = gen() % 3;
      const uint16_t a = static_cast<uint16_t>(0x100 + gen() % 0xFD00);
      scattered[i + 3] = k == 0 ? 0 : k == 1 ? 0xFFFF : a;
      partial[i + 3] = a;
      dst0[i + 3] = 0xFFFF;
    }
    // Discs of radius 120 on a 400-pixel grid, opaque inside 90, fading to 0 at 120.
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const double dx = x % 400 - 200.0, dy = y % 400 - 200.0;
        const double r = std::sqrt(dx * dx + dy * dy) - 30.0 * ((x / 400 + y / 400) % 3);
        const double alpha = r <= 90.0 ? 1.0 : r >= 120.0 ? 0.0 : (120.0 - r) / 30.0;
        strokes[(static_cast<size_t>(y) * kW + x) * 4 + 3] = static_cast<uint16_t>(alpha * 65535.0);
      }
    std::memset(copy_src.data(), 2, kBytes);
    std::memset(copy_dst.data(), 3, kBytes);
    mrl::calculate_smooth_lum4_presets();
  }
};

Planes& planes() {
  static Planes p;
  return p;
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): mode code; range(1): threads (0 = all cores); range(2): source.
void BM_MergeVsMemcpy(benchmark::State& state) {
  Planes& p = planes();
  const int32_t mode = static_cast<int32_t>(state.range(0));
  const bench::Threads threads(state, state.range(1));
  const std::vector<uint16_t>& src = state.range(2) == 0 ? p.strokes : state.range(2) == 1 ? p.partial : p.scattered;
  double t_merge = 1e9, t_copy = 1e9;
  for (auto _ : state) {
    std::memcpy(p.dst.data(), p.dst0.data(), kBytes);
    t_merge = std::min(t_merge, seconds([&] {
                         mrl::MergeRGBA64(src.data(), 0, 0, kW, kH, kW * 4, nullptr, p.dst.data(), 0, 0, kW * 4,
                                          mode, 0, 256, 255, 0, 0);
                       }));
    benchmark::DoNotOptimize(p.dst.data());
    t_copy = std::min(t_copy, seconds([&] { std::memcpy(p.copy_dst.data(), p.copy_src.data(), kBytes); }));
    benchmark::DoNotOptimize(p.copy_dst.data());
    benchmark::ClobberMemory();
  }
  static const char* const kSources[] = {"strokes", "partial", "scattered"};
  state.SetLabel(std::string(mrl::blend_mode_name(mode)) + ", " + kSources[state.range(2)]);
  state.counters["Mpixel/s"] = static_cast<double>(kPixels) / t_merge / 1e6;
  state.counters["merge_ms"] = t_merge * 1e3;
  state.counters["memcpy_ms"] = t_copy * 1e3;
  state.counters["memcpy_Mpixel/s"] = static_cast<double>(kPixels) / t_copy / 1e6;
  state.counters["time_ratio"] = t_copy / t_merge;
  state.counters["bandwidth_ratio"] = 1.5 * t_copy / t_merge;
}

void merge_args(benchmark::internal::Benchmark* b) {
  for (int mode : {mrl::kModeNormal, mrl::kModeMultiply, 26, 66})
    for (int threads : {1, 0}) b->Args({mode, threads, 0});
  for (int source : {1, 2})
    for (int threads : {1, 0}) b->Args({mrl::kModeNormal, threads, source});
}
BENCHMARK(BM_MergeVsMemcpy)->Apply(merge_args)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
