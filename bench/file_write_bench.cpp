// Saving a 4000 x 3000 page as PNG and JPEG: the page savers (each row
// flattened from the layers and streamed to the line writer) and the buffer
// writer on the flattened pixels, beside MagickWand writing the same pixels to
// the same formats with matching settings (PNG: zlib level 6 with adaptive
// filters; JPEG at quality 97: the page saver's floating-point DCT without
// chroma subsampling, or the buffer writer's standard coder). The wand is
// filled before the timing, so its figure is the encoding and the write
// alone. Counters: ms per save and ratio = MagickWand time / ours.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wand/MagickWand.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "morlith.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;

std::string out_path(const char* ext) {
  return "/tmp/mrl_write_bench_" + std::to_string(getpid()) + ext;
}

// A painted-looking page: smooth gradients with a little noise.
std::vector<uint8_t> page_picture() {
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  uint32_t s = 7;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      s = s * 214013u + 2531011u;
      const int n = int((s >> 16) & 7);
      uint8_t* p = &px[(size_t(y) * kW + x) * 4];
      p[0] = uint8_t(x * 255 / kW / 2 + y * 255 / kH / 2 + n);
      p[1] = uint8_t(((x / 40) ^ (y / 40)) & 1 ? 200 - n : 60 + n);
      p[2] = uint8_t((x + y) % 256);
      p[3] = 255;
    }
  return px;
}

struct Page {
  std::vector<uint8_t> rgba = page_picture();
  std::vector<uint8_t> rgb;
  Page() {
    MRL_CreateImage(nullptr, kW, kH, 16, 0);
    MRL_CreateLayer(1, kW, kH);
    MRL_SetLayer(1);
    MRL_LoadRGBA32(rgba.data(), kW * 4, 0);
    MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
    rgb.resize(size_t(kW) * kH * 3);
    MRL_RGBAToRGB(rgb.data(), kW, kH, rgba.data());
  }
  ~Page() { MRL_DeleteImage(); }
};

Page& page() {
  static Page p;
  return p;
}

template <class F>
double millis(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The wand's write of the page's colour as PNG (0), JPEG with the page
// saver's settings (1) or JPEG with libjpeg's standard coder (2).
double magick_write(int format, const std::string& path) {
  static MagickWand* wand = nullptr;
  static int loaded = -1;
  if (loaded != format) {
    if (wand) DestroyMagickWand(wand);
    wand = NewMagickWand();
    MagickConstituteImage(wand, kW, kH, "RGB", CharPixel, page().rgb.data());
    if (format == 0) {
      MagickSetImageFormat(wand, "PNG");
      MagickSetImageCompressionQuality(wand, 65);  // zlib level 6, adaptive filters
    } else {
      MagickSetImageFormat(wand, "JPEG");
      MagickSetImageCompressionQuality(wand, 97);
      const double full[6] = {1, 1, 1, 1, 1, 1}, standard[6] = {2, 2, 1, 1, 1, 1};
      MagickSetSamplingFactors(wand, 6, format == 1 ? full : standard);
      MagickSetOption(wand, "jpeg:dct-method", format == 1 ? "float" : "islow");
    }
    loaded = format;
  }
  return millis([&] { MagickWriteImage(wand, path.c_str()); });
}

// range(0): 0 PNG, 1 JPEG; range(1): 0 page saver, 1 buffer writer.
void BM_SavePage(benchmark::State& st) {
  const int format = int(st.range(0));
  const bool saver = st.range(1) == 0;
  const char* ext = format == 0 ? ".png" : ".jpg";
  const std::string ours = out_path(ext), theirs = out_path(format == 0 ? "_magick.png" : "_magick.jpg");
  Page& p = page();
  double best_ours = 1e30, best_magick = 1e30;
  for (auto _ : st) {
    const double t = millis([&] {
      if (saver) MRL_SavePageToFileRGB24(ours.c_str(), ext, 300);
      else MRL_WriteToFileRGB24(p.rgb.data(), kW, kH, ours.c_str(), ext, 300);
    });
    st.SetIterationTime(t / 1000);
    best_ours = std::min(best_ours, t);
    best_magick = std::min(best_magick, magick_write(format == 1 && !saver ? 2 : format, theirs));
  }
  st.counters["ours_ms"] = best_ours;
  st.counters["magick_ms"] = best_magick;
  st.counters["ratio"] = best_magick / best_ours;
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}
BENCHMARK(BM_SavePage)
    ->ArgNames({"jpeg", "buffer"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
