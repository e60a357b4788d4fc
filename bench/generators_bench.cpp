// The generator effects of the effect-script layer on a 2000 x 1500 picture,
// one thread and all threads where they split work: plasma, lines, circles
// and the checkerboard pattern beside MagickWand's nearest operations in the
// same run (the "plasma:fractal" and "pattern:checkerboard" images, lines and
// circles through a drawing wand); noise, Perlin noise, fractal plasma,
// worms and trees on their own.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "libraries/vxl/vxl.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// One run of the generator on an opaque grey picture (refilled untimed).
void run_generator(benchmark::State& st, int32_t effect, std::initializer_list<std::pair<int32_t, int32_t>> values) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> img(size_t(kW) * kH * 4);
  bench::effect_runs(st, img, kW, kH, effect, values, [](std::vector<uint8_t>& v) {
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 4 == 3 ? 255 : 128;
  });
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

template <class Op>
void run_magick(benchmark::State& st, Op op) {
  const bench::Threads t(st, st.range(0));
  for (auto _ : st) {
    MagickWand* w = NewMagickWand();
    benchmark::DoNotOptimize(op(w));
    DestroyMagickWand(w);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

// A grey picture of the page's size in the wand.
bool grey_page(MagickWand* w) {
  PixelWand* grey = NewPixelWand();
  PixelSetColor(grey, "#808080");
  const bool ok = MagickNewImage(w, kW, kH, grey) != MagickFalse;
  DestroyPixelWand(grey);
  return ok;
}

// Random lines or circles, 2 pixels wide, in one drawing.
template <class Shape>
bool draw_shapes(MagickWand* w, int32_t count, Shape shape) {
  if (!grey_page(w)) return false;
  DrawingWand* d = NewDrawingWand();
  PixelWand* colour = NewPixelWand();
  PixelSetColor(colour, "#FFC080");
  DrawSetStrokeColor(d, colour);
  DrawSetStrokeWidth(d, 2);
  DrawSetStrokeAntialias(d, MagickTrue);
  PixelSetColor(colour, "none");
  DrawSetFillColor(d, colour);
  uint32_t s = 7;
  auto next = [&](int32_t n) {
    s = s * 214013u + 2531011u;
    return double((s >> 16) % uint32_t(n));
  };
  for (int32_t i = 0; i < count; ++i) shape(d, next);
  const bool ok = MagickDrawImage(w, d) != MagickFalse;
  DestroyPixelWand(colour);
  DestroyDrawingWand(d);
  return ok;
}

// Plasma of roughness 100 in three channels, beside ImageMagick's fractal plasma.
void BM_GeneratorPlasma(benchmark::State& st) { run_generator(st, VXL_EFFECT_PLASMA, {{3, 5}, {4, 100}}); }
void BM_GeneratorMagickPlasma(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) {
    MagickSetSize(w, kW, kH);
    return MagickReadImage(w, "plasma:fractal");
  });
}

// 300 lines of up to 500 pixels, 2 wide.
void BM_GeneratorLines(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_LINES, {{3, 5}, {4, 300}, {5, 500}, {7, 2}, {17, 100}, {15, 1}});
}
void BM_GeneratorMagickLines(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) {
    return draw_shapes(w, 300, [](DrawingWand* d, auto next) {
      const double x = next(kW), y = next(kH), l = 250 + next(250), a = next(360) * 3.14159265 / 180;
      DrawLine(d, x, y, x + l * std::cos(a), y - l * std::sin(a));
    });
  });
}

// 300 circles of radius up to 100, 2 wide.
void BM_GeneratorCircles(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_CIRCLES, {{3, 5}, {4, 300}, {5, 100}, {7, 2}, {17, 100}, {15, 1}});
}
void BM_GeneratorMagickCircles(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) {
    return draw_shapes(w, 300, [](DrawingWand* d, auto next) {
      const double x = next(kW), y = next(kH), r = 1 + next(100);
      DrawCircle(d, x, y, x + r, y);
    });
  });
}

// A checkerboard of 8-pixel squares.
void BM_GeneratorPattern(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_PATTERN, {{3, kW / 8}, {4, kH / 8}, {6, 0}, {11, 100}});
}
void BM_GeneratorMagickPattern(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) {
    MagickSetSize(w, kW, kH);
    return MagickReadImage(w, "pattern:checkerboard");
  });
}

void BM_GeneratorNoise(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_NOISE, {{3, 5}, {4, 20}, {5, 20}, {6, 100}});
}
void BM_GeneratorPerlinNoise(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_PERLIN_NOISE, {{3, 5}, {4, 80}, {5, 80}});
}
void BM_GeneratorFractalPlasma(benchmark::State& st) { run_generator(st, VXL_EFFECT_FRACTAL_PLASMA, {{3, 5}}); }
void BM_GeneratorWorms(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_WORMS, {{3, 5}, {4, 300}, {5, 500}, {6, 500}, {7, 3}, {16, 70}});
}
void BM_GeneratorTrees(benchmark::State& st) {
  run_generator(st, VXL_EFFECT_TREES, {{3, 5}, {4, 30}, {19, 40}, {5, 400}, {6, 8}, {8, 6}, {17, 90}});
}

}  // namespace

BENCHMARK(BM_GeneratorPlasma)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorMagickPlasma)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorLines)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorMagickLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorCircles)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorMagickCircles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorPattern)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorMagickPattern)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorNoise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorPerlinNoise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorFractalPlasma)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorWorms)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorTrees)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
