// "Levels", "Adjust HSL" and "Histogram Equalize" on a 4000 x 3000 page, on
// one thread and on all: the pixel work alone on an RGBA32 buffer, the whole
// filter run through the dispatcher (refill, work, load into the 16-bit
// layer), MagickWand's nearest operators on the same pixels, and a memcpy of
// the RGBA32 page as the memory-speed yardstick. Second argument (or first
// for the memcpy): 1 = one thread, 0 = all.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "morlith/imaging/filters/tone_adjust.h"
#include "libraries/isl/tone_effects.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;
constexpr size_t kBytes = size_t(kW) * kH * 4;

enum Which : int64_t { kLevels = 0, kAdjustHSL = 1, kEqualize = 2 };

// A photograph-like page: smooth colour fields under noise, opaque.
const std::vector<uint8_t>& picture() {
  static std::vector<uint8_t> v;
  if (v.empty()) {
    v.resize(kBytes);
    uint32_t s = 7;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        uint8_t* p = &v[(size_t(y) * kW + size_t(x)) * 4];
        for (int c = 0; c < 3; ++c) {
          s = s * 214013u + 2531011u;
          p[c] = uint8_t((x / 16 + y / 24 + c * 80) % 200 + int(s >> 16 & 31));
        }
        p[3] = 255;
      }
  }
  return v;
}

void rates(benchmark::State& st) {
  bench::pixel_rates(st, double(kW) * kH, bench::kMpxPerSecond | bench::kGBPerSecond);
}

// The pixel work of each filter on an RGBA32 buffer, as the blocks do it.
void tone_call(Which which, uint8_t* px) {
  switch (which) {
    case kLevels: {
      uint8_t in[256], out[256];
      mrl::levels_input_table(20, 230, in);
      mrl::levels_output_table(0, 255, out);
      const uint8_t* a[4] = {in, in, in, nullptr};
      const uint8_t* b[4] = {out, out, out, nullptr};
      IS40_ApplyLUTsToImage(px, kW, kH, 4, kW * 4, a, 0);
      IS40_ApplyLUTsToImage(px, kW, kH, 4, kW * 4, b, 0);
      break;
    }
    case kAdjustHSL:
      mrl::hsl_adjust_buffer(px, kW, kH, 30, 20, -10);
      break;
    case kEqualize:
      IS40_BrightnessHistogramEqualizeImage(px, kW, kH, 4, kW * 4, 0, 255, 15);
      break;
  }
}

void BM_ToneCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  std::vector<uint8_t> px = picture();
  for (auto _ : st) {
    st.PauseTiming();
    std::memcpy(px.data(), picture().data(), kBytes);
    st.ResumeTiming();
    tone_call(Which(st.range(0)), px.data());
    benchmark::ClobberMemory();
  }
  rates(st);
}

// The whole filter on the current layer through MRL_IPLImageProcess.
void BM_ToneFilter(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const bench::FilterPage page(kW, kH, picture().data(), 1, 64);
  static const char* kNames[] = {"Levels", "Adjust HSL", "Histogram Equalize"};
  const char* name = kNames[st.range(0)];
  // Levels: 20..230 on red, green and blue; HSL: +30 degrees, +20%, -10%;
  // equalisation over the whole range.
  const int32_t s1 = st.range(0) == kLevels ? 79 : st.range(0) == kAdjustHSL ? 583 : 0;
  const int32_t s2 = st.range(0) == kLevels ? 899 : st.range(0) == kAdjustHSL ? 600 : 1000;
  const int32_t s3 = st.range(0) == kLevels ? 0 : 450;
  const int32_t s4 = 1000;
  const int32_t f = st.range(0) == kLevels ? 1 : 0;
  for (auto _ : st)
    benchmark::DoNotOptimize(MRL_IPLImageProcess(0, name, 1, s1, s2, s3, s4, 0, 0, 0, 0, f, f, f, 0,
                                                 0, 0, 0, 0, 0, ""));
  rates(st);
}

// MagickWand's nearest operators on the same pixels (RGBA, 8-bit in, Q16
// inside); the wand is cloned outside the timing.
void BM_ToneMagick(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const double q = 65535.0;
  bench::magick_on_copies(st, kW, kH, picture().data(), [&](MagickWand* work) {
    switch (st.range(0)) {
      case kLevels:
        return MagickLevelImage(work, 20.0 / 255.0 * q, 1.0, 230.0 / 255.0 * q);
      case kAdjustHSL:
        return MagickModulateImage(work, 90.0, 120.0, 100.0 + 30.0 / 1.8);
      default:
        return MagickEqualizeImage(work);
    }
  });
  rates(st);
}

// Memory speed: the RGBA32 page copied once, in one call or split over the threads.
void BM_ToneMemcpy(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  const std::vector<uint8_t>& src = picture();
  std::vector<uint8_t> dst(kBytes);
  for (auto _ : st) {
    par::for_ranges(kH, par::max_threads(), [&](int64_t b, int64_t e, int32_t) {
      std::memcpy(dst.data() + b * kW * 4, src.data() + b * kW * 4, size_t(e - b) * size_t(kW) * 4);
    });
    benchmark::ClobberMemory();
  }
  rates(st);
}

}  // namespace

BENCHMARK(BM_ToneMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToneCall)->ArgsProduct({{kLevels, kAdjustHSL, kEqualize}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToneFilter)->ArgsProduct({{kLevels, kAdjustHSL, kEqualize}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToneMagick)->ArgsProduct({{kLevels, kAdjustHSL, kEqualize}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
