// Imaging layer: the resampler and the PNG reader on page-sized images.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"

namespace {

// Fills w*h RGBA bytes from a linear congruential generator seeded with 1, keeping bits 16 to 23
// of each state, so every call with the same size returns the same bytes.
std::vector<uint8_t> test_image(int32_t w, int32_t h) {
  std::vector<uint8_t> v(size_t(w) * size_t(h) * 4);
  uint32_t s = 1;
  for (auto& b : v) {
    s = s * 214013u + 2531011u;
    b = uint8_t(s >> 16);
  }
  return v;
}

// range(0) is the resize filter code from the BENCHMARK line. The 2048 square is halved to 1024,
// with a source stride of w*4 bytes and a destination stride of w*2, which is 4096 bytes, one
// 1024-pixel row.
void BM_ResizeHalf(benchmark::State& st) {
  const int32_t code = int32_t(st.range(0));
  const int32_t w = 2048, h = 2048;
  const auto src = test_image(w, h);
  std::vector<uint8_t> dst(size_t(w / 2) * (h / 2) * 4);
  for (auto _ : st)
    benchmark::DoNotOptimize(is5_ResizeImage(src.data(), w, h, w * 4, dst.data(), w / 2, h / 2, w * 2, 4, code, 0));
  st.SetItemsProcessed(int64_t(st.iterations()) * w * h);
}
BENCHMARK(BM_ResizeHalf)->Arg(IS_RESIZE_LANCZOS3)->Arg(IS_RESIZE_AREA_AVERAGE)->Arg(IS_RESIZE_BICUBIC)->Unit(benchmark::kMillisecond);

// The destination stride w*8 is 8192 bytes, one 2048-pixel row. Items count the four times as many
// destination pixels.
void BM_ResizeDouble(benchmark::State& st) {
  const int32_t w = 1024, h = 1024;
  const auto src = test_image(w, h);
  std::vector<uint8_t> dst(size_t(w * 2) * (h * 2) * 4);
  for (auto _ : st)
    benchmark::DoNotOptimize(is5_ResizeImage(src.data(), w, h, w * 4, dst.data(), w * 2, h * 2, w * 8, 4, IS_RESIZE_LANCZOS3, 0));
  st.SetItemsProcessed(int64_t(st.iterations()) * w * h * 4);
}
BENCHMARK(BM_ResizeDouble)->Unit(benchmark::kMillisecond);

void BM_ReadPng(benchmark::State& st) {
  const int32_t w = 1024, h = 1024;
  const auto img = test_image(w, h);
  // The process id in the name keeps simultaneous runs from sharing a file. The PNG is written
  // once, untimed, so the loop times only opening, decoding and freeing.
  const std::string path = "/tmp/mrl_bench_" + std::to_string(getpid()) + ".png";
  ISDest* d = IS3OpenFileDest(path.c_str(), 0);
  IS3WritePNG(d, img.data(), w, h, w * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0);
  IS3CloseDest(d);
  for (auto _ : st) {
    ISSource* src = IS3OpenFileSource(path.c_str());
    uint32_t rw = 0, rh = 0;
    void* px = IS3ReadImageToRGBA(src, &rw, &rh);
    IS3CloseSource(src);
    GlobalFree(px);
  }
  // The temporary file is removed after the timed loop.
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadPng)->Unit(benchmark::kMillisecond);

}  // namespace
