// What the benchmarks share: the threads of a run, the rate counters, the
// seeded pictures, and the loops that time a filter by name, an effect-script
// effect or one MagickWand operation on fresh copies of a picture.
#pragma once

#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "morlith.h"
#include "libraries/vxl/vxl.h"
#include "platform/threads/parallel.h"

namespace bench {

// The threads of one benchmark, ours (the engine's pool) and MagickWand's: n > 0 that
// many, 0 all the cores. Both are put back when the run ends. The count is
// reported as the counter "engine_threads": bench/thread_scaling.py pairs such
// benchmarks inside one run, as they ignore the environment's limit.
class Threads {
 public:
  Threads(benchmark::State& st, int64_t n) : count(n > 0 ? int(n) : par::processors()) {
    st.counters["engine_threads"] = count;
    MagickWandGenesis();
    saved_magick_ = MagickGetResourceLimit(ThreadResource);
    par::set_max_threads(count);
    MagickSetResourceLimit(ThreadResource, MagickSizeType(count));
  }
  ~Threads() {
    par::set_max_threads(0);
    MagickSetResourceLimit(ThreadResource, saved_magick_);
  }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;

  const int count;

 private:
  MagickSizeType saved_magick_ = 0;
};

// Rate counters over the pixels one iteration covers.
enum Rate : unsigned {
  kMpxPerSecond = 1,  // "Mpx/s"
  kNsPerPixel = 2,    // "ns/px", the cost per pixel
  kGBPerSecond = 4,   // "GB/s" of an RGBA32 picture
  kPxPerSecond = 8,   // "px/s"
};

inline void pixel_rates(benchmark::State& st, double pixels, unsigned rates = kMpxPerSecond) {
  const double px = pixels * double(st.iterations());
  using benchmark::Counter;
  if (rates & kMpxPerSecond) st.counters["Mpx/s"] = Counter(px * 1e-6, Counter::kIsRate);
  if (rates & kNsPerPixel) st.counters["ns/px"] = Counter(px * 1e-9, Counter::kIsRate | Counter::kInvert);
  if (rates & kGBPerSecond) st.counters["GB/s"] = Counter(px * 4e-9, Counter::kIsRate);
  if (rates & kPxPerSecond) st.counters["px/s"] = Counter(px, Counter::kIsRate);
}

enum class Alpha { opaque, noisy };

// Broad shapes (squares of 250 pixels, three levels a channel) under noise of
// the engine's generator seeded 1, so that edge-preserving filters have edges.
// The alpha channel is opaque or made like the colours. Made once a size.
inline const std::vector<uint8_t>& shapes_under_noise(int32_t w, int32_t h, int bpp, Alpha alpha) {
  static std::map<std::tuple<int32_t, int32_t, int, Alpha>, std::vector<uint8_t>> made;
  std::vector<uint8_t>& v = made[{w, h, bpp, alpha}];
  if (v.empty()) {
    v.resize(size_t(w) * size_t(h) * size_t(bpp));
    uint32_t s = 1;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int c = 0; c < bpp; ++c) {
          s = s * 214013u + 2531011u;
          const int base = ((x / 250 + y / 250 + c) % 3) * 100;
          v[(size_t(y) * size_t(w) + size_t(x)) * size_t(bpp) + size_t(c)] =
              c == 3 && alpha == Alpha::opaque ? 255 : uint8_t(base + int(s >> 16 & 31));
        }
  }
  return v;
}

// An RGBA32 picture of the engine generator's bytes from `seed`, made once a size and seed.
inline const std::vector<uint8_t>& noise_rgba(int32_t w, int32_t h, uint32_t seed) {
  static std::map<std::tuple<int32_t, int32_t, uint32_t>, std::vector<uint8_t>> made;
  std::vector<uint8_t>& v = made[{w, h, seed}];
  if (v.empty()) {
    v.resize(size_t(w) * size_t(h) * 4);
    uint32_t s = seed;
    for (auto& b : v) {
      s = s * 214013u + 2531011u;
      b = uint8_t(s >> 16);
    }
  }
  return v;
}

// An RGBA32 picture of std::mt19937 bytes seeded 1, each odd (never fully
// transparent), made once a size.
inline const std::vector<uint8_t>& odd_noise_rgba(int32_t w, int32_t h) {
  static std::map<std::tuple<int32_t, int32_t>, std::vector<uint8_t>> made;
  std::vector<uint8_t>& v = made[{w, h}];
  if (v.empty()) {
    std::mt19937 rng(1);
    v.resize(size_t(w) * size_t(h) * 4);
    for (auto& b : v) b = uint8_t(rng() | 1);
  }
  return v;
}

// A page of one layer with the source and destination filter buffers, for the
// filters run by name; `rgba`, when given, is loaded before the buffers are
// made. Everything is freed when the run ends.
class FilterPage {
 public:
  FilterPage(int32_t w, int32_t h, const uint8_t* rgba = nullptr, int32_t slot = 3, int32_t max_dab = 16) {
    MRL_CreateImage(nullptr, w, h, max_dab, 0);
    MRL_CreateLayer(slot, w, h);
    MRL_SetLayer(slot);
    if (rgba) MRL_LoadRGBA32(rgba, w * 4, 0);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }
  ~FilterPage() {
    MRL_IPLFreeAllWrkBuffer32();
    MRL_IPLFreeSrcBuffer32();
    MRL_IPLFreeDstBuffer32();
    MRL_DeleteImage();
  }
  FilterPage(const FilterPage&) = delete;
  FilterPage& operator=(const FilterPage&) = delete;
};

// The filter by name with sliders 1 to 4 (every other setting 0) on a page
// loaded with the picture before every run, the load untimed.
inline void filter_on_fresh_page(benchmark::State& st, int32_t w, int32_t h, const uint8_t* rgba, const char* name,
                                 int32_t s1, int32_t s2, int32_t s3, int32_t s4) {
  const FilterPage page(w, h);
  for (auto _ : st) {
    st.PauseTiming();
    MRL_LoadRGBA32(rgba, w * 4, 0);
    st.ResumeTiming();
    benchmark::DoNotOptimize(
        MRL_IPLImageProcess(0, name, 1, s1, s2, s3, s4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""));
  }
}

// One MagickWand operation on a fresh copy of the RGBA32 picture every run;
// the copy and its disposal are untimed. `prepare` sets the picture's options
// before it is copied.
template <class Op, class Prepare>
void magick_on_copies(benchmark::State& st, int32_t w, int32_t h, const uint8_t* rgba, Op op, Prepare prepare) {
  MagickWand* base = NewMagickWand();
  MagickConstituteImage(base, size_t(w), size_t(h), "RGBA", CharPixel, rgba);
  prepare(base);
  for (auto _ : st) {
    st.PauseTiming();
    MagickWand* work = CloneMagickWand(base);
    st.ResumeTiming();
    benchmark::DoNotOptimize(op(work));
    st.PauseTiming();
    DestroyMagickWand(work);
    st.ResumeTiming();
  }
  DestroyMagickWand(base);
}

template <class Op>
void magick_on_copies(benchmark::State& st, int32_t w, int32_t h, const uint8_t* rgba, Op op) {
  magick_on_copies(st, w, h, rgba, op, [](MagickWand*) {});
}

// One effect-script effect with its values (index, value) run on the RGBA32
// picture; `refill` (untimed) resets the picture before every run.
template <class Refill>
void effect_runs(benchmark::State& st, std::vector<uint8_t>& img, int32_t w, int32_t h, int32_t effect,
                 std::initializer_list<std::pair<int32_t, int32_t>> values, Refill refill) {
  for (auto _ : st) {
    st.PauseTiming();
    refill(img);
    st.ResumeTiming();
    VXL_Initialize();
    VXL_AddEffect(effect, 1);
    for (const auto& [index, value] : values) VXL_SetEffectValue(0, index, value);
    benchmark::DoNotOptimize(VXL_ExecuteScriptOnImage(img.data(), w, h));
    VXL_Finish();
  }
}

}  // namespace bench
