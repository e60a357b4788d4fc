// Rendering a 1920 x 1080 view of a 4000 x 3000 page: an opaque white
// background, four Normal layers of soft-edged discs and glazes, one Multiply
// shading layer and a paint layer holding a stroke over the current layer, at
// zoom 1, 3 and 1/2 (f = 2).
//
// Bytes read per frame: 8 per listed layer and per paint layer for every
// distinct page pixel composited. BM_Render reports frames per second and the
// ratio of its time to a memcpy of that many bytes (one call, and split over
// all cores), timed back to back in the same run; the fastest iteration of
// each counts, which keeps the figures steady on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/compositing/view.h"

using namespace mrl;

namespace {

constexpr int32_t kW = 4000, kH = 3000;
constexpr int32_t kViewW = 1920, kViewH = 1080;
constexpr int32_t kCurrent = 3;
constexpr size_t kValues = size_t{kW} * kH * 4;

using Plane = std::vector<uint16_t>;

void disc(Plane& p, int32_t cx, int32_t cy, int32_t radius, int32_t rim, uint16_t r, uint16_t g, uint16_t b,
          uint16_t alpha) {
  const int32_t outer = radius + rim;
  for (int32_t y = std::max(0, cy - outer); y < std::min(kH, cy + outer); ++y)
    for (int32_t x = std::max(0, cx - outer); x < std::min(kW, cx + outer); ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d >= outer) continue;
      const double k = d <= radius ? 1.0 : (outer - d) / rim;  // soft rim
      uint16_t* q = &p[(size_t(y) * kW + x) * 4];
      q[0] = r;
      q[1] = g;
      q[2] = b;
      q[3] = static_cast<uint16_t>(alpha * k);
    }
}

struct Scene {
  std::vector<Plane> layers;  // slots 1..6
  Plane paint;
  std::vector<uint8_t> view;
  std::vector<uint8_t> copy_src, copy_dst;

  Scene() {
    layers.reserve(6);
    layers.emplace_back(kValues, 0xFFFF);  // opaque white background
    std::mt19937 rng(11);
    for (int l = 0; l < 4; ++l) {  // Normal: opaque discs with soft rims, and glazes
      layers.emplace_back(kValues, 0);
      for (int i = 0; i < 40; ++i)
        disc(layers.back(), rng() % kW, rng() % kH, 60 + rng() % 200, 4 + rng() % 30,
             static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
             i % 4 == 0 ? 0x6000 : 0xFFFF);
    }
    layers.emplace_back(kValues, 0);  // Multiply: a shading over the left part of the page
    Plane& shade = layers.back();
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW * 2 / 3; ++x) {
        uint16_t* q = &shade[(size_t(y) * kW + x) * 4];
        q[0] = 0xC000;
        q[1] = 0xB000;
        q[2] = 0x9000;
        q[3] = static_cast<uint16_t>(0x2000 + (x * 0x8000) / kW);
      }
    paint.assign(kValues, 0);  // a stroke across the view
    for (int32_t i = 0; i < 200; ++i) disc(paint, 900 + i * 15, 1300 + i * 3, 18, 6, 0x2000, 0x4000, 0xE000, 0xFFFF);
    view.assign(size_t{kViewW} * kViewH * 3, 0);
  }

  // Puts the scene into the engine's page state; the page state of other
  // benchmarks is saved and given back afterwards.
  void install() {
    saved_page = g_page;
    saved_view = g_view;
    saved_brush = g_brush;
    saved_mask = g_mask;
    for (int32_t s = 0; s < kLayerSlots; ++s) saved_slots[s] = g_layers.slots[s];
    saved_paint = g_layers.paint;
    saved_current = g_layers.current;
    g_page.width = kW;
    g_page.height = kH;
    g_page.row_stride = kW * 4;
    for (LayerRecord& r : g_layers.slots) r = LayerRecord{};
    const int32_t modes[6] = {0, 0, 0, 0, 0, kModeMultiply};
    for (int32_t s = 1; s <= 6; ++s) {
      LayerRecord& r = g_layers.slots[s];
      r.pixels = layers[size_t(s - 1)].data();
      r.width = kW;
      r.height = kH;
      r.row_stride = kW * 4;
      r.visible = 1;
      r.opacity = 256;
      r.strength = 255;
      r.mode = modes[s - 1];
    }
    LayerRecord& p = g_layers.paint;
    p = LayerRecord{};
    p.pixels = paint.data();
    p.width = kW;
    p.height = kH;
    p.row_stride = kW * 4;
    p.opacity = 230;
    p.strength = 255;
    p.mode = 0;
    g_layers.current = &g_layers.slots[kCurrent];
    g_brush = BrushState{};
    g_mask = MaskState{};
    MRL_SetViewSize(kViewW, kViewH);
  }
  void uninstall() {
    g_page = saved_page;
    g_view = saved_view;
    g_brush = saved_brush;
    g_mask = saved_mask;
    for (int32_t s = 0; s < kLayerSlots; ++s) g_layers.slots[s] = saved_slots[s];
    g_layers.paint = saved_paint;
    g_layers.current = saved_current;
  }

  PageGeometry saved_page;
  ViewState saved_view;
  BrushState saved_brush;
  MaskState saved_mask;
  LayerRecord saved_slots[kLayerSlots];
  LayerRecord saved_paint;
  LayerRecord* saved_current = nullptr;
};

Scene& scene() {
  static Scene s;
  return s;
}

struct ZoomCase {
  int32_t n;
  float f;
  int32_t x, y, w, h;       // the page rectangle of one full view
  int64_t page_pixels;      // distinct page pixels composited
};

// Zoom 1, 3 and 1/2; the reduced rectangle is a multiple of 4 x f wide and high.
const ZoomCase kCases[] = {
    {1, 1.0f, 1000, 1000, kViewW, kViewH, int64_t{kViewW} * kViewH},
    {3, 1.0f, 1500, 1200, kViewW / 3, kViewH / 3, int64_t{kViewW / 3} * (kViewH / 3)},
    {1, 2.0f, 80, 400, kViewW * 2, kViewH * 2, int64_t{kViewW} * kViewH},
};

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// state.range(0): the zoom case; state.range(1): threads (0 = all cores).
void BM_Render(benchmark::State& state) {
  Scene& s = scene();
  const ZoomCase& z = kCases[state.range(0)];
  const bench::Threads threads(state, state.range(1));
  s.install();
  MRL_SetScale(z.n, z.f);
  const size_t bytes_read = static_cast<size_t>(z.page_pixels) * 8u * 7u;  // six layers and the paint layer
  if (s.copy_src.size() < bytes_read) {
    s.copy_src.assign(bytes_read, 1);
    s.copy_dst.assign(bytes_read, 2);
  }
  auto render = [&] { MRL_Render(s.view.data(), kViewW * 3, z.x, z.y, z.w, z.h); };
  auto copy = [&] { std::memcpy(s.copy_dst.data(), s.copy_src.data(), bytes_read); };
  auto copy_all = [&] {
    const int64_t parts = 64, part = static_cast<int64_t>(bytes_read) / parts;
    par::for_ranges(parts, par::max_threads(), [&](int64_t b, int64_t e, int32_t) {
      std::memcpy(s.copy_dst.data() + b * part, s.copy_src.data() + b * part,
                  static_cast<size_t>((e - b) * part));
    });
  };
  double t_render = 1e9, t_copy = 1e9, t_copy_all = 1e9;
  for (auto _ : state) {
    t_render = std::min(t_render, seconds(render));
    benchmark::ClobberMemory();
    t_copy = std::min(t_copy, seconds(copy));
    t_copy_all = std::min(t_copy_all, seconds(copy_all));
    benchmark::ClobberMemory();
  }
  s.uninstall();
  state.counters["render_ms"] = t_render * 1e3;
  state.counters["fps"] = 1.0 / t_render;
  state.counters["MB_read"] = static_cast<double>(bytes_read) / 1e6;
  state.counters["memcpy_ms"] = t_copy * 1e3;
  state.counters["memcpy_all_ms"] = t_copy_all * 1e3;
  state.counters["render/memcpy"] = t_render / t_copy;
  state.counters["render/memcpy_all"] = t_render / t_copy_all;
}
BENCHMARK(BM_Render)
    ->ArgNames({"zoom_case", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace
