// The per-dab brush calls of a stroke: density, opacity, size, brush shape,
// drawing length and colour, 2000 dabs at sizes 20, 100 and 400, with the
// round shape and with a picture shape. Reported as microseconds per dab.
//
// BM_StrokeDabs* keeps the brush unchanged along the stroke (the shape is
// built once and every later call finds it built). BM_SizeChanges* alternates
// the size between two values every dab, as pressure does (each shape is
// built once and then recalled). BM_FirstBuild* forgets every built shape
// before each dab, so every call builds in full (200 dabs).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include <chrono>

#include "morlith.h"
#include "morlith/core/brush/brush.h"

namespace {

constexpr int32_t kDabs = 2000;
constexpr int32_t kMaxDab = 999;

// A 256 x 256 PNG with a soft radial grey spot, written once to /tmp.
const std::string& picture_path() {
  static const std::string path = [] {
    const int w = 256, h = 256;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int dx = x - w / 2, dy = y - h / 2;
        const int d2 = dx * dx + dy * dy;
        const int v = d2 >= 128 * 128 ? 0 : 255 - d2 * 255 / (128 * 128);
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
        p[3] = 255;
      }
    std::string out = "/tmp/morlith_bench_shape.png";
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&img, out.c_str(), 0, rgba.data(), 0, nullptr);
    return out;
  }();
  return path;
}

struct Page {
  Page() {
    MRL_CreateImage(nullptr, 1200, 900, kMaxDab, 0);
    MRL_SetRandomSeed(7);
  }
};

void push_tool(int32_t size, const char* shape, int32_t softness) {
  MRL_SetSize(size);
  MRL_SetTool(1.0f, 0, 0, 0, softness, 0, 10, 0, 0, 0, 0, 0, 0, "", shape, 0);
}

enum class Mode { kSteady, kSizeChanges, kFirstBuild };

void run_stroke(benchmark::State& state, bool picture, Mode mode) {
  static Page page;
  const int32_t size = static_cast<int32_t>(state.range(0));
  const std::string shape = picture ? picture_path() : std::string();
  push_tool(size, shape.c_str(), 128);
  const int32_t dabs = mode == Mode::kFirstBuild ? 200 : kDabs;
  double us = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < dabs; ++i) {
      if (mode == Mode::kFirstBuild) mrl::invalidate_brush_shape();
      MRL_SetDensity(256);
      MRL_SetAlpha(80);
      MRL_SetSize(mode == Mode::kSizeChanges ? size - (i & 1) : size);
      MRL_SetBrushShape(shape.c_str(), 0);
      MRL_DecDrawingLength();
      MRL_SetColor(200, 100, 50);
    }
    us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["us_per_dab"] = us / (static_cast<double>(state.iterations()) * dabs);
}

void BM_StrokeDabsRound(benchmark::State& s) { run_stroke(s, false, Mode::kSteady); }
void BM_StrokeDabsPicture(benchmark::State& s) { run_stroke(s, true, Mode::kSteady); }
void BM_SizeChangesRound(benchmark::State& s) { run_stroke(s, false, Mode::kSizeChanges); }
void BM_SizeChangesPicture(benchmark::State& s) { run_stroke(s, true, Mode::kSizeChanges); }
void BM_FirstBuildRound(benchmark::State& s) { run_stroke(s, false, Mode::kFirstBuild); }
void BM_FirstBuildPicture(benchmark::State& s) { run_stroke(s, true, Mode::kFirstBuild); }

BENCHMARK(BM_StrokeDabsRound)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeDabsPicture)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizeChangesRound)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizeChangesPicture)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstBuildRound)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstBuildPicture)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
