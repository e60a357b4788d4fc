// Dab stamping through MRL_DrawDabGrit on a 2048 x 2048 page, against
// libmypaint's mypaint_surface_draw_dab on a fixed tiled surface of the same
// size, in the same run, with the same dab centres.
//
// Arguments: size (9, 35, 36, 101, 301, 999), hard (1: edge softness 0,
// libmypaint hardness 1; 0: softness 255, libmypaint hardness 0.1), opacity
// percent (100, 50), opaque (1: the layer is opaque, 0: transparent), mix
// code, threads (1 or every core; the engine's pool and libmypaint's OpenMP
// get the same thread count), lanes (0: the plain row kernels, 1: the processor's lane
// kernels; the plain ones are the engine's reference and its rows on other
// processors). The layer is painted directly (no paint layer).
//
// Each benchmark iteration restores the layer (untimed) and stamps one batch
// of dabs (about 1 Mpixel of dab area) with morlith; after each of the first
// five iterations the same batch (same centres) is stamped with libmypaint on
// a fresh surface, the batch within one begin and end of atomic work. Each side
// counts its best batch, so that other work on a shared machine, which can
// only slow a batch down, shows in neither figure more than in the other.
// Counters: Mpix/s (size^2 pixels a dab) for morlith and mypaint_Mpix_s, and
// ratio = morlith rate / libmypaint rate (above 1: morlith is faster).
// Without libmypaint only the morlith figures are reported.
//
// BM_DabRowCopy copies the rows of the same dabs from the layer into a second
// page plane with memcpy, the same rows in parallel where the dab runs them
// in parallel: the memory traffic of a dab (each pixel read and written once)
// without its arithmetic, as the bound a dab's rate is held to.
#include <benchmark/benchmark.h>
#include "platform/threads/parallel.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/layers.h"

#if MORLITH_HAVE_LIBMYPAINT
#include <mypaint-fixed-tiled-surface.h>
#include <omp.h>
#include <mypaint-surface.h>
#endif

namespace {

constexpr int32_t kPage = 2048;
constexpr int32_t kMaxDab = 999;

struct Centre {
  int32_t x, y;
};

// Centres spread over the page, every dab wholly inside it.
std::vector<Centre> centres(int32_t size, int32_t count) {
  std::vector<Centre> c;
  const int32_t margin = size / 2 + 2, span = kPage - 2 * margin;
  for (int32_t i = 0; i < count; ++i) c.push_back({margin + (i * 613) % span, margin + (i * 397) % span});
  return c;
}

// Dabs per batch: about 1 Mpixel of dab area, at least 4 dabs.
int32_t batch(int32_t size) {
  const int64_t n = (1 << 20) / (int64_t{size} * size);
  return static_cast<int32_t>(n < 4 ? 4 : (n > 4096 ? 4096 : n));
}

struct MorlithPage {
  MorlithPage() {
    MRL_CreateImage(nullptr, kPage, kPage, kMaxDab, 0);
    MRL_CreateLayer(2, kPage, kPage);
    MRL_SetLayer(2);
  }
  ~MorlithPage() { MRL_DeleteImage(); }
  void prepare(int32_t size, bool hard, int32_t opacity, bool opaque, int32_t code) {
    MRL_ClearLayer(2, 40, 90, 200, opaque ? 255 : 0);
    MRL_SetSize(size);
    MRL_SetDensity(256);
    MRL_SetAlpha(opacity);
    MRL_SetColorBanks(10, 20, 30, 90, 80, 70, 200, 100, 50, 250, 250, 5);
    MRL_SetTool(1.0f, 0, 0, 0, hard ? 0 : 255, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    MRL_SetMixMode(code, 255);
  }
};

MorlithPage& page() {
  static MorlithPage p;
  return p;
}

#if MORLITH_HAVE_LIBMYPAINT
// Seconds for libmypaint to stamp the dabs, the whole batch within one atomic
// work (libmypaint renders the queued dabs tile by tile when it ends), on a
// fresh surface (made and written over untimed), on `threads` OpenMP threads.
double mypaint_seconds(const std::vector<Centre>& c, int32_t size, bool hard, int32_t opacity,
                       bool opaque, int32_t threads) {
  omp_set_num_threads(threads);
  MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kPage, kPage);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(fixed);
  // Every tile is written once before the timing (opaque paint, or an
  // erasing pass that leaves it transparent), so that neither side pays for
  // first touches of its memory inside the timed dabs.
  {
    mypaint_surface_begin_atomic(s);
    for (int32_t y = 0; y < kPage + 64; y += 48)
      for (int32_t x = 0; x < kPage + 64; x += 48)
        mypaint_surface_draw_dab(s, float(x), float(y), 40.0f, 0.16f, 0.35f, 0.78f, 1.0f, 1.0f,
                                 opaque ? 1.0f : 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
  }
  const float radius = static_cast<float>(size) * 0.5f;
  const float hardness = hard ? 1.0f : 0.1f;
  const float opaque_v = static_cast<float>(opacity) / 100.0f;
  const auto t0 = std::chrono::steady_clock::now();
  mypaint_surface_begin_atomic(s);
  for (const Centre& d : c)
    mypaint_surface_draw_dab(s, float(d.x), float(d.y), radius, 0.5f, 0.25f, 0.75f, opaque_v, hardness,
                             1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  MyPaintRectangle roi;
  mypaint_surface_end_atomic(s, &roi);
  const auto t1 = std::chrono::steady_clock::now();
  mypaint_surface_unref(s);
  return std::chrono::duration<double>(t1 - t0).count();
}
#endif

void BM_Dab(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const bool hard = state.range(1) != 0;
  const int32_t opacity = static_cast<int32_t>(state.range(2));
  const bool opaque = state.range(3) != 0;
  const int32_t code = static_cast<int32_t>(state.range(4));
  const int32_t threads = state.range(5) == 0 ? par::processors() : static_cast<int32_t>(state.range(5));
  par::set_max_threads(threads);
  state.counters["engine_threads"] = threads;
  mrl::set_lane_isa(state.range(6) ? mrl::best_lane_isa() : mrl::LaneIsa::kPlain);
  state.SetLabel(mrl::lane_isa_name(mrl::lane_isa()));
  const std::vector<Centre> c = centres(size, batch(size));
  double ours_s = 1e30, theirs_s = 1e30;
  int64_t their_rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page().prepare(size, hard, opacity, opaque, code);  // the layer as it was
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (const Centre& d : c) MRL_DrawDabGrit(d.x, d.y, 0x8000, 0x4000, 0xC000);
    ours_s = std::min(ours_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
#if MORLITH_HAVE_LIBMYPAINT
    if (code == 32 && their_rounds < 5) {
      state.PauseTiming();
      theirs_s = std::min(theirs_s, mypaint_seconds(c, size, hard, opacity, opaque, threads));
      ++their_rounds;
      state.ResumeTiming();
    }
#endif
  }
  const double mpix = double(size) * size * double(c.size()) / 1e6;
  state.counters["Mpix_s"] = mpix / ours_s;
  if (their_rounds > 0) {
    state.counters["mypaint_Mpix_s"] = mpix / theirs_s;
    state.counters["ratio"] = theirs_s / ours_s;
  }
  par::set_max_threads(0);  // the default: the environment's limit
  mrl::set_lane_isa(mrl::best_lane_isa());
}

void dab_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"size", "hard", "opacity", "opaque", "code", "threads", "lanes"});
  for (int64_t threads : {1, 0})
    for (int64_t size : {9, 35, 36, 101, 301, 999})
      for (int64_t hard : {1, 0})
        for (int64_t opacity : {100, 50})
          for (int64_t opaque : {0, 1})
            for (int64_t lanes : {0, 1}) b->Args({size, hard, opacity, opaque, 32, threads, lanes});
  // A few other codes: the weighted low code, a per-channel code and a bank code.
  for (int64_t threads : {1, 0})
    for (int64_t size : {9, 36, 101, 301})
      for (int64_t code : {33, 47, 252})
        for (int64_t lanes : {0, 1}) b->Args({size, 0, 100, 1, code, threads, lanes});
}

BENCHMARK(BM_Dab)->Apply(dab_args)->Unit(benchmark::kMicrosecond)->MinTime(0.1);

// Pick-up dabs (the full rows): the brush colour from a blend buffer, with
// and without remix, plain and lane kernels, on one thread and on every core;
// soft, opaque layer.
void BM_DabPickUp(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const bool remix = state.range(1) != 0;
  const int32_t threads = state.range(3) == 0 ? par::processors() : static_cast<int32_t>(state.range(3));
  par::set_max_threads(threads);
  state.counters["engine_threads"] = threads;
  mrl::set_lane_isa(state.range(2) ? mrl::best_lane_isa() : mrl::LaneIsa::kPlain);
  state.SetLabel(mrl::lane_isa_name(mrl::lane_isa()));
  const std::vector<Centre> c = centres(size, batch(size));
  double best = 1e30;
  for (auto _ : state) {
    state.PauseTiming();
    page().prepare(size, false, 100, true, 32);
    MRL_SetBlendStrength(128);
    MRL_SetBlendRemix(remix);
    MRL_FillBlendBuffer(0, 0, 0, 255);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (const Centre& d : c) MRL_DrawDabGrit(d.x, d.y, 0x8000, 0x4000, 0xC000);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["Mpix_s"] = double(size) * size * double(c.size()) / 1e6 / best;
  par::set_max_threads(0);  // the default: the environment's limit
  mrl::set_lane_isa(mrl::best_lane_isa());
}

BENCHMARK(BM_DabPickUp)
    ->ArgNames({"size", "remix", "lanes", "threads"})
    ->ArgsProduct({{36, 101, 301}, {0, 1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1);

void BM_DabRowCopy(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const int32_t threads = state.range(1) == 0 ? par::processors() : static_cast<int32_t>(state.range(1));
  par::set_max_threads(threads);
  state.counters["engine_threads"] = threads;
  const std::vector<Centre> c = centres(size, batch(size));
  page().prepare(size, false, 100, true, 32);
  const uint16_t* from = mrl::g_layers.slots[2].pixels;
  std::vector<uint16_t> to(size_t{kPage} * kPage * 4, 1);
  const int64_t stride = int64_t{kPage} * 4;
  double seconds = 1e30;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const Centre& d : c) {
      const int64_t x0 = d.x - size / 2, y0 = d.y - size / 2;
      par::for_each(size, size, mrl::kDabGrain, [&](int64_t r) {
        const int64_t at = (y0 + r) * stride + x0 * 4;
        std::memcpy(to.data() + at, from + at, size_t(size) * 8);
      });
    }
    seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(to.data());
  }
  const double mpix = double(size) * size * double(c.size()) / 1e6;
  state.counters["Mpix_s"] = mpix / seconds;  // the best batch, as for the dabs
  par::set_max_threads(0);                    // the default: the environment's limit
}

BENCHMARK(BM_DabRowCopy)
    ->ArgNames({"size", "threads"})
    ->ArgsProduct({{9, 35, 101, 301, 999}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1);

}  // namespace
