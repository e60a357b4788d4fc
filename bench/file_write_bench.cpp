// Saving a 4000 x 3000 page as PNG and JPEG. First the page savers (each row
// flattened from the layers and streamed to the line writer) and the buffer
// writer on the flattened pixels, beside MagickWand writing the same pixels to
// the same formats with matching settings (PNG: zlib level 6 with adaptive
// filters; JPEG at quality 97: the page saver's floating-point DCT without
// chroma subsampling, or the buffer writer's standard coder). The wand is
// filled before the timing, so its figure is the encoding and the write
// alone. Counters: ms per save and ratio = MagickWand time / ours.
#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <png.h>
#include <unistd.h>
#include <wand/MagickWand.h>
#if __has_include(<vips/vips.h>)
#include <vips/vips.h>
#define MORLITH_BENCH_VIPS 1
#else
#define MORLITH_BENCH_VIPS 0
#endif

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "libraries/isl/codecs/block_deflate.h"
#include "libraries/isl/isl.h"
#include "morlith.h"
#include "photo_picture.h"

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

// ---- PNG: ours beside libpng and libvips ---------------------------------
// The two pictures: a photograph-like picture with an alpha gradient
// (left transparent, right opaque) and the painted page above, 4000 x 3000.
// Our buffer writer (RGBA32) and page saver (RGB32, the picture on one
// layer) on one thread and on all cores, beside libpng's simplified writer
// at its defaults (one thread: it has no others) and libvips's vips_pngsave
// at its defaults (its own threads, set to the same count). Counters: ms
// (the best of the runs), MB (the file) and, against libpng, speedup and
// size (the file's size over libpng's).

const std::vector<uint8_t>& png_picture(int which) {
  static const std::vector<uint8_t> photo = [] {
    std::vector<uint8_t> px = bench_photo::photo(kW, kH, 3);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) px[(size_t(y) * kW + x) * 4 + 3] = uint8_t(x * 255 / (kW - 1));
    return px;
  }();
  return which == 0 ? photo : page().rgba;
}

uint64_t file_size(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n > 0 ? uint64_t(n) : 0;
}

void libpng_write(const std::vector<uint8_t>& px, const std::string& path) {
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  im.width = kW;
  im.height = kH;
  im.format = PNG_FORMAT_RGBA;
  png_image_write_to_file(&im, path.c_str(), 0, px.data(), 0, nullptr);
  png_image_free(&im);
}

#if MORLITH_BENCH_VIPS
void vips_write(const std::vector<uint8_t>& px, const std::string& path, int threads) {
  static const bool started = VIPS_INIT("morlith_bench") == 0;
  if (!started) return;
  vips_concurrency_set(threads);
  VipsImage* im = vips_image_new_from_memory(px.data(), px.size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
  vips_pngsave(im, path.c_str(), nullptr);
  g_object_unref(im);
}
#endif

// The libpng figures of a picture, measured once a run.
struct PngBaseline {
  double ms = 0;
  uint64_t bytes = 0;
};

PngBaseline& libpng_baseline(int which) {
  static PngBaseline b[2];
  if (b[which].bytes == 0) {
    const std::string path = out_path("_libpng.png");
    b[which].ms = 1e30;
    b[which].ms = millis([&] { libpng_write(png_picture(which), path); });
    b[which].bytes = file_size(path);
    std::remove(path.c_str());
  }
  return b[which];
}

// range(0): picture (0 photo with alpha, 1 painted page); range(1): writer
// (0 buffer writer, 1 page saver, 2 libpng, 3 libvips); range(2): threads
// (0 all cores).
void BM_Png(benchmark::State& st) {
  const int which = int(st.range(0)), writer = int(st.range(1));
  const bench::Threads threads(st, st.range(2));
  const std::vector<uint8_t>& px = png_picture(which);
  const std::string path = out_path(".png");
  if (writer == 1) {
    MRL_SetLayer(1);
    MRL_LoadRGBA32(px.data(), kW * 4, 0);
  }
  double best = 1e30;
  for (auto _ : st) {
    const double t = millis([&] {
      switch (writer) {
        case 0: MRL_WriteToFileRGBA32(px.data(), kW, kH, path.c_str(), ".png", 96); break;
        case 1: MRL_SavePageToFileRGB32(path.c_str(), ".png", 96); break;
        case 2: libpng_write(px, path); break;
#if MORLITH_BENCH_VIPS
        case 3: vips_write(px, path, threads.count); break;
#endif
        default: break;
      }
    });
    st.SetIterationTime(t / 1000);
    best = std::min(best, t);
  }
  const uint64_t bytes = file_size(path);
  std::remove(path.c_str());
  if (writer == 1) MRL_LoadRGBA32(page().rgba.data(), kW * 4, 0);
  const PngBaseline& base = libpng_baseline(which);
  st.counters["ms"] = best;
  st.counters["MB"] = double(bytes) / 1e6;
  st.counters["speedup"] = base.ms / best;
  st.counters["size"] = double(bytes) / double(base.bytes);
}
BENCHMARK(BM_Png)
    ->ArgNames({"picture", "writer", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})
    ->Args({0, 2, 1})
    ->Args({1, 2, 1})
#if MORLITH_BENCH_VIPS
    ->ArgsProduct({{0, 1}, {3}, {1, 0}})
#endif
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// ---- the deflate behind the PNG writer -----------------------------------
// The filtered rows of each picture (as our writer filters them: inflated
// back from its file) compressed in blocks of 256 KB on one thread and on
// all cores. zlib (at libpng's settings: filtered strategy) and ISA-L's igzip
// as pigz does it: each block primed with the 32 KB before it and ended by a
// sync flush; zlib also with blocks on their own, to show what the history
// is worth; libdeflate (which takes no dictionary) through the writer's own
// block stream, blocks on their own, joined. Counters: ms, MB (the zlib
// streams) and size against libpng's file of the picture.

const std::vector<uint8_t>& filtered_rows(int which) {
  static std::vector<uint8_t> rows[2];
  if (rows[which].empty()) {
    ISDest* d = IS3OpenMemoryDest();
    IS3WritePNG(d, png_picture(which).data(), kW, kH, kW * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0);
    uint32_t n = 0;
    uint8_t* file = static_cast<uint8_t*>(IS3CloseMemoryDest(d, &n));
    std::vector<uint8_t> idat;
    for (uint32_t at = 8; file && at + 12 <= n;) {
      const uint32_t len = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
      if (std::memcmp(file + at + 4, "IDAT", 4) == 0) idat.insert(idat.end(), file + at + 8, file + at + 8 + len);
      at += 12 + len;
    }
    std::free(file);
    rows[which].resize(size_t(kW * 4 + 1) * kH);
    uLongf out = rows[which].size();
    uncompress(rows[which].data(), &out, idat.data(), uLong(idat.size()));
  }
  return rows[which];
}

constexpr size_t kDeflateBlock = size_t(1) << 18;
constexpr size_t kHistory = 32768;

enum Coder { kZlibPrimed, kZlibAlone, kIgzipPrimed, kLibdeflate };
struct DeflateCase {
  const char* name;
  Coder coder;
  int32_t level;
};
constexpr DeflateCase kDeflateCases[] = {
    {"zlib 6", kZlibPrimed, 6},           {"zlib 6 no history", kZlibAlone, 6}, {"zlib 4", kZlibPrimed, 4},
    {"igzip 1", kIgzipPrimed, 1},         {"igzip 3", kIgzipPrimed, 3},         {"libdeflate 4", kLibdeflate, 4},
    {"libdeflate 6", kLibdeflate, 6},     {"libdeflate 9", kLibdeflate, 9},
};

// One thread's zlib or igzip coder.
struct PrimedCoder {
  z_stream z{};
  isal_zstream isal{};
  std::vector<uint8_t> level_buf;
  PrimedCoder(const DeflateCase& c) {
    if (c.coder == kIgzipPrimed) {
      isal_deflate_init(&isal);
      isal.level = uint32_t(c.level);
      level_buf.resize(c.level == 1 ? ISAL_DEF_LVL1_DEFAULT : ISAL_DEF_LVL3_DEFAULT);
      isal.level_buf = level_buf.data();
      isal.level_buf_size = uint32_t(level_buf.size());
    } else {
      deflateInit2(&z, c.level, Z_DEFLATED, -15, 8, Z_FILTERED);
    }
  }
  ~PrimedCoder() {
    if (level_buf.empty()) deflateEnd(&z);
  }
  size_t block(const DeflateCase& c, const uint8_t* dict, size_t dict_len, const uint8_t* in, size_t n, bool last,
               uint8_t* out, size_t cap) {
    if (c.coder == kIgzipPrimed) {
      isal_deflate_reset(&isal);
      isal.flush = last ? NO_FLUSH : SYNC_FLUSH;
      isal.end_of_stream = last;
      if (dict_len) isal_deflate_set_dict(&isal, const_cast<uint8_t*>(dict), uint32_t(dict_len));
      isal.next_in = const_cast<uint8_t*>(in);
      isal.avail_in = uint32_t(n);
      isal.next_out = out;
      isal.avail_out = uint32_t(cap);
      isal_deflate(&isal);
      return cap - isal.avail_out;
    }
    deflateReset(&z);
    if (dict_len) deflateSetDictionary(&z, dict, uInt(dict_len));
    z.next_in = const_cast<uint8_t*>(in);
    z.avail_in = uInt(n);
    z.next_out = out;
    z.avail_out = uInt(cap);
    deflate(&z, last ? Z_FINISH : c.coder == kZlibAlone ? Z_FULL_FLUSH : Z_SYNC_FLUSH);
    return cap - z.avail_out;
  }
};

uint64_t deflate_primed(const std::vector<uint8_t>& rows, const DeflateCase& c) {
  const int64_t blocks = int64_t((rows.size() + kDeflateBlock - 1) / kDeflateBlock);
  const int32_t threads = int32_t(std::min<int64_t>(par::max_threads(), blocks));
  std::vector<std::unique_ptr<PrimedCoder>> coders(static_cast<size_t>(threads));
  for (auto& p : coders) p = std::make_unique<PrimedCoder>(c);
  std::vector<uint64_t> sizes(static_cast<size_t>(blocks));
  std::vector<uint8_t> out(size_t(threads) * (kDeflateBlock * 2));
  par::for_ranges(blocks, threads, [&](int64_t b, int64_t e, int32_t slot) {
    for (int64_t i = b; i < e; ++i) {
      const size_t at = size_t(i) * kDeflateBlock, n = std::min(kDeflateBlock, rows.size() - at);
      const size_t dict = c.coder == kZlibAlone ? 0 : std::min(at, kHistory);
      sizes[size_t(i)] = coders[size_t(slot)]->block(c, rows.data() + at - dict, dict, rows.data() + at, n,
                                                     i == blocks - 1, out.data() + size_t(slot) * kDeflateBlock * 2,
                                                     kDeflateBlock * 2);
    }
  });
  uint64_t total = 6;  // the zlib header and checksum
  for (const uint64_t s : sizes) total += s;
  return total;
}

struct RowsInput {
  const std::vector<uint8_t>* rows;
  uint64_t bytes;
};

uint64_t deflate_ours(const std::vector<uint8_t>& rows, int32_t level) {
  isl::BlockDeflate z(level);
  const int32_t blocks = int32_t((rows.size() + kDeflateBlock - 1) / kDeflateBlock);
  z.prepare(blocks, kDeflateBlock);
  RowsInput in{&rows, 0};
  z.batch(blocks, true,
          [](void* ctx, int32_t i, isl::ByteBuffer& b) {
            const std::vector<uint8_t>& r = *static_cast<RowsInput*>(ctx)->rows;
            const size_t at = size_t(i) * kDeflateBlock, n = std::min(kDeflateBlock, r.size() - at);
            std::memcpy(b.p.get(), r.data() + at, n);
            b.size = n;
            return true;
          },
          [](void* ctx, const uint8_t*, size_t n) {
            static_cast<RowsInput*>(ctx)->bytes += n;
            return true;
          },
          &in);
  return in.bytes;
}

// range(0): picture; range(1): case of kDeflateCases; range(2): threads.
void BM_PngDeflate(benchmark::State& st) {
  const int which = int(st.range(0));
  const DeflateCase& c = kDeflateCases[st.range(1)];
  st.SetLabel(c.name);
  const bench::Threads threads(st, st.range(2));
  const std::vector<uint8_t>& rows = filtered_rows(which);
  double best = 1e30;
  uint64_t bytes = 0;
  for (auto _ : st) {
    const double t = millis([&] { bytes = c.coder == kLibdeflate ? deflate_ours(rows, c.level) : deflate_primed(rows, c); });
    st.SetIterationTime(t / 1000);
    best = std::min(best, t);
  }
  st.counters["ms"] = best;
  st.counters["MB"] = double(bytes) / 1e6;
  st.counters["size"] = double(bytes) / double(libpng_baseline(which).bytes);
}
BENCHMARK(BM_PngDeflate)
    ->ArgNames({"picture", "coder", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7}, {1, 0}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
