// Page savers: the visible layers are flattened one row at a time and each row
// streams to the line writer of the format, so the page is never held
// flattened in memory. Two rows are all they allocate.
#include <cstdint>
#include <memory>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/exchange/file_write.h"

namespace mrl {

namespace {

// The JPEG coder's options, which the JPEG saver sets (the imaging library's own state).
void reset_coder_options() { IS40_Initialize(nullptr); }

const bool g_coder_options_registered =
    own_state("page save", StateLayer::exchange, 42, reset_coder_options, {});

// One format of a page saver: its extension, the line writer started with
// that format's settings, and the order its file stores the rows in.
struct LineFormat {
  const char* ext;
  ISLineWriter* (*start)(ISDest* d, int32_t w, int32_t h, int32_t dpi);
  bool bottom_up;
};

IS40_Resolution ppm_record(int32_t dpi, int32_t unit) {
  const double ppm = pixels_per_metre(dpi);
  return {ppm, ppm, unit};
}

IS40_Resolution dpi_record(int32_t dpi, int32_t unit) {
  const double v = dpi > 0 ? double(dpi) : 0.0;
  return {v, v, unit};
}

ISLineWriter* bmp_lines(ISDest* d, int32_t w, int32_t h, int32_t dpi) {
  const IS40_Resolution res = ppm_record(dpi, 0);
  return IS40_InitWriteBMPLines(d, w, h, 24, nullptr, 0, &res, 0);
}

ISLineWriter* png_rgb_lines(ISDest* d, int32_t w, int32_t h, int32_t dpi) {
  const IS40_Resolution res = ppm_record(dpi, 1);
  return IS40_InitWritePNGLines(d, w, h, w * 3, 8, 2, nullptr, 0, 0.0, &res, 0);
}

// Accurate coder, no smoothing, every component sampled 1 x 1 (no chroma
// subsampling), quality 97.
ISLineWriter* jpg_lines(ISDest* d, int32_t w, int32_t h, int32_t dpi) {
  static constexpr int32_t kFullSampling[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  IS40_SetJPGOptions(3, 0, kFullSampling, kFullSampling);
  const IS40_Resolution res = dpi_record(dpi, 1);
  return IS40_InitWriteJPGLines(d, w, h, 97, 24, &res, 0);
}

ISLineWriter* png_rgba_lines(ISDest* d, int32_t w, int32_t h, int32_t dpi) {
  const IS40_Resolution res = ppm_record(dpi, 1);
  return IS40_InitWritePNGLines(d, w, h, w * 4, 8, 6, nullptr, 0, 0.0, &res, 0);
}

ISLineWriter* tga_lines(ISDest* d, int32_t w, int32_t h, int32_t) {
  return IS40_InitWriteTGALines(d, w, h, 32, nullptr, 0);
}

// Deflated (compression value 8).
ISLineWriter* tif_lines(ISDest* d, int32_t w, int32_t h, int32_t dpi) {
  const IS40_Resolution res = dpi_record(dpi, 2);
  return IS40_InitWriteTIFFLines(d, w, h, 32, nullptr, 8, &res, 0);
}

constexpr LineFormat kRgb24Lines[] = {
    {".bmp", bmp_lines, true}, {".png", png_rgb_lines, false}, {".jpg", jpg_lines, false}};
constexpr LineFormat kRgb32Lines[] = {
    {".png", png_rgba_lines, false}, {".tga", tga_lines, false}, {".tif", tif_lines, false}};

struct HeapFree {
  void operator()(void* p) const { heap_free(p); }
};

// The whole save; false when nothing complete was written.
template <size_t N>
bool save_page(const LineFormat (&table)[N], int32_t bpp, const char* path, const char* ext, int32_t dpi) {
  const LineFormat* format = nullptr;
  for (const LineFormat& f : table)
    if (extension_is(ext, f.ext)) format = &f;
  const int32_t w = g_page.width, h = g_page.height;
  if (!format || !path || w <= 0 || h <= 0) return false;
  const std::unique_ptr<uint16_t, HeapFree> merged(x_NewShortUndoReduce(int64_t(w) * 4));
  const std::unique_ptr<uint8_t, HeapFree> out(x_NewCharUndoReduce(int64_t(w) * bpp));
  if (!merged || !out) return false;
  struct Close {
    void operator()(ISDest* d) const { IS40_CloseDest(d); }
  };
  struct Destroy {
    void operator()(ISLineWriter* lw) const { IS40_DestroyLineWriter(lw); }
  };
  std::unique_ptr<ISDest, Close> d(IS40_OpenFileDest(path, 0));
  if (!d) return false;
  // When a row raises, the writer is destroyed with rows missing on the way
  // out (the file is dropped) and the destination closed.
  std::unique_ptr<ISLineWriter, Destroy> lw(format->start(d.get(), w, h, dpi));
  bool ok = lw != nullptr;
  for (int32_t i = 0; ok && i < h; ++i) {
    const int32_t y = format->bottom_up ? h - 1 - i : i;
    merge_rect(merged.get(), 0, y, w, 1);
    if (bpp == 3) rgba64_block_to_rgb24(out.get(), int64_t(w) * 3, merged.get(), int64_t(w) * 8, w, 1);
    else rgba64_block_to_rgba32(out.get(), int64_t(w) * 4, merged.get(), int64_t(w) * 8, w, 1);
    ok = IS40_WriteNextLine(lw.get(), out.get()) == 1;
  }
  ok = IS40_DestroyLineWriter(lw.release()) != 0 && ok;
  return IS40_CloseDest(d.release()) == 1 && ok;
}

// Always 0; any failure leaves the operation's text.
template <size_t N>
int32_t save_page_export(const LineFormat (&table)[N], int32_t bpp, const char* excpt,
                         const char* path, const char* ext, int32_t dpi) {
  if (!guarded(excpt, false, [&] { return save_page(table, bpp, path, ext, dpi); })) set_last_error(excpt);
  return 0;
}

}  // namespace

}  // namespace mrl

extern "C" {

int32_t MRL_SavePageToFileRGB24(const char* path, const char* ext, int32_t dpi) {
  return mrl::save_page_export(mrl::kRgb24Lines, 3, "MRL_SavePageToFileRGB24 Excpt", path, ext, dpi);
}

int32_t MRL_SavePageToFileRGB32(const char* path, const char* ext, int32_t dpi) {
  return mrl::save_page_export(mrl::kRgb32Lines, 4, "MRL_SavePageToFileRGB32 Excpt", path, ext, dpi);
}

}  // extern "C"
