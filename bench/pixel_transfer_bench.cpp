// Loading and reading a 4000 x 3000 layer (RGBA32 -> RGBA64 and back) against
// a plain memcpy of the layer's bytes in the same run; the RGB24 read and
// load and the premultiply pair (the conversions every filter pays) beside
// a memcpy of as many bytes.
//
// Bandwidth counts every byte read plus every byte written: a load reads 4 and
// writes 8 bytes a pixel, a read reads 8 and writes 4, a memcpy of n bytes
// moves 2n. BM_TransferVsMemcpy times all of them back to back and reports the
// ratios transfer / memcpy (a single memcpy call, and memcpy split over the
// same worker threads the transfers use), on one thread and on all cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "morlith.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;
constexpr int32_t kSlot = 2;
constexpr uint64_t kPixels = static_cast<uint64_t>(kW) * kH;
constexpr uint64_t kBytes32 = kPixels * 4, kBytes64 = kPixels * 8;

struct Page {
  std::vector<uint8_t> rgba32;
  std::vector<uint8_t> out32;
  std::vector<uint8_t> copy_src, copy_dst;  // the layer's byte count
  Page() : rgba32(kBytes32), out32(kBytes32), copy_src(kBytes64), copy_dst(kBytes64) {
    MRL_CreateImage(nullptr, kW, kH, 64, 0);
    MRL_CreateLayer(kSlot, kW, kH);
    MRL_SetLayer(kSlot);
    std::mt19937 gen(3);
    for (auto& v : rgba32) v = static_cast<uint8_t>(gen());
    std::memset(out32.data(), 1, out32.size());
    std::memset(copy_src.data(), 2, copy_src.size());
    std::memset(copy_dst.data(), 3, copy_dst.size());
  }
};

Page& page() {
  static Page p;
  return p;
}

void load() { MRL_LoadRGBA32Layer(page().rgba32.data(), kW * 4, kSlot, 0, 0, kW, kH, 0); }
void read() { MRL_GetRGBA32Layer(page().out32.data(), kW * 4, kSlot); }
void copy_plain() { std::memcpy(page().copy_dst.data(), page().copy_src.data(), kBytes64); }
// The same bytes in one block of rows per thread, as the transfers split them.
void copy_parallel() {
  const int64_t row = static_cast<int64_t>(kW) * 8;
  uint8_t* d = page().copy_dst.data();
  const uint8_t* s = page().copy_src.data();
  par::for_ranges(kH, par::max_threads(), [&](int64_t b, int64_t e, int32_t) {
    std::memcpy(d + b * row, s + b * row, static_cast<size_t>((e - b) * row));
  });
}

void BM_LoadRGBA32Layer(benchmark::State& state) {
  page();
  for (auto _ : state) {
    load();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kBytes32 + kBytes64)));
}
BENCHMARK(BM_LoadRGBA32Layer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetRGBA32Layer(benchmark::State& state) {
  page();
  for (auto _ : state) {
    read();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kBytes32 + kBytes64)));
}
BENCHMARK(BM_GetRGBA32Layer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyLayerBytes(benchmark::State& state) {
  page();
  for (auto _ : state) {
    copy_plain();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kBytes64));
}
BENCHMARK(BM_MemcpyLayerBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyLayerBytesAllCores(benchmark::State& state) {
  page();
  for (auto _ : state) {
    copy_parallel();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kBytes64));
}
BENCHMARK(BM_MemcpyLayerBytesAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// All four back to back each iteration, on state.range(0) threads (0 = all);
// the fastest of the iterations counts for each, which keeps the figures
// steady on a busy machine. Counters: bandwidths in GB/s and the ratios of
// transfer to memcpy bandwidth.
void BM_TransferVsMemcpy(benchmark::State& state) {
  page();
  const bench::Threads threads(state, state.range(0));
  double t_load = 1e9, t_read = 1e9, t_copy = 1e9, t_copy_all = 1e9;
  for (auto _ : state) {
    t_load = std::min(t_load, seconds(load));
    t_read = std::min(t_read, seconds(read));
    t_copy = std::min(t_copy, seconds(copy_plain));
    t_copy_all = std::min(t_copy_all, seconds(copy_parallel));
  }
  const double moved = static_cast<double>(kBytes32 + kBytes64), copied = 2.0 * kBytes64;
  const double bw_load = moved / t_load / 1e9, bw_read = moved / t_read / 1e9;
  const double bw_copy = copied / t_copy / 1e9, bw_copy_all = copied / t_copy_all / 1e9;
  state.counters["load_ms"] = t_load * 1e3;
  state.counters["read_ms"] = t_read * 1e3;
  state.counters["memcpy_ms"] = t_copy * 1e3;
  state.counters["memcpy_all_ms"] = t_copy_all * 1e3;
  state.counters["load_GBps"] = bw_load;
  state.counters["read_GBps"] = bw_read;
  state.counters["memcpy_GBps"] = bw_copy;
  state.counters["memcpy_all_GBps"] = bw_copy_all;
  state.counters["load/memcpy"] = bw_load / bw_copy;
  state.counters["read/memcpy"] = bw_read / bw_copy;
  state.counters["load/memcpy_all"] = bw_load / bw_copy_all;
  state.counters["read/memcpy_all"] = bw_read / bw_copy_all;
}
BENCHMARK(BM_TransferVsMemcpy)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);

// The conversions every filter pays, each beside memcpy of the bytes it moves
// (reads plus writes), split over the same threads; counters: GB/s of each
// and its share of memcpy's (1.0: it runs at memory speed). state.range(0):
// threads (0 = all cores).
void BM_FilterConversionsVsMemcpy(benchmark::State& state) {
  Page& p = page();
  const bench::Threads threads(state, state.range(0));
  static std::vector<uint8_t> rgb24(kPixels * 3);
  mrl::LayerRecord* rec = mrl::layer_slot(kSlot);
  struct Step {
    const char* name;
    void (*run)(mrl::LayerRecord*, uint8_t*, uint8_t*);
    double bytes;
  } steps[] = {
      {"rgb24_read", [](mrl::LayerRecord* r, uint8_t*, uint8_t* b24) { mrl::get_rgb24_layer(b24, kW * 3, r); },
       double(kPixels * 8 + kPixels * 3)},
      {"rgb24_load", [](mrl::LayerRecord* r, uint8_t*, uint8_t* b24) { mrl::load_rgb24(b24, kW * 3, r, false); },
       double(kPixels * 3 + kPixels * 16)},
      {"premultiply", [](mrl::LayerRecord*, uint8_t* b32, uint8_t*) { mrl::adjust_rgba32_pre_filter(b32, kW, kH); },
       double(kBytes32 * 2)},
      {"unpremultiply", [](mrl::LayerRecord*, uint8_t* b32, uint8_t*) { mrl::adjust_rgba32_post_filter(b32, kW, kH); },
       double(kBytes32 * 2)},
  };
  double best[4] = {1e9, 1e9, 1e9, 1e9}, t_copy = 1e9;
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      // A fresh premultiplied-looking image for each alpha pass.
      std::memcpy(p.out32.data(), p.rgba32.data(), kBytes32);
      best[i] = std::min(best[i], seconds([&] { steps[i].run(rec, p.out32.data(), rgb24.data()); }));
    }
    t_copy = std::min(t_copy, seconds(copy_parallel));
  }
  const double copy_bw = 2.0 * kBytes64 / t_copy / 1e9;
  state.counters["memcpy_GBps"] = copy_bw;
  for (int i = 0; i < 4; ++i) {
    const double bw = steps[i].bytes / best[i] / 1e9;
    state.counters[std::string(steps[i].name) + "_ms"] = best[i] * 1e3;
    state.counters[std::string(steps[i].name) + "/memcpy"] = bw / copy_bw;
  }
}
BENCHMARK(BM_FilterConversionsVsMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
