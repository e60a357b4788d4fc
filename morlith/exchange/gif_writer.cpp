// The animated-GIF writer: one open file of the page size; each RGB24 frame
// is quantised to 256 colours with a palette of its own and added with the
// writer's delay. The file loops for ever.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/exchange/sequence_writers.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/multi_gif.h"
#include "libraries/isl/quantize.h"

namespace mrl {

GIFWriter g_gif_writer;

namespace {

void reset_gif_writer() {
  close_gif();
  g_gif_writer = GIFWriter{};
}

const bool g_gif_writer_registered =
    own_state("GIF writer", StateLayer::exchange, 30, reset_gif_writer, {held(g_gif_writer)});

constexpr int32_t kBits = 8;
constexpr int32_t kLoopForEver = 0;
// The quantiser: median cut, 20 refinement passes, 256 colours.
constexpr int32_t kMedianCut = 1, kPasses = 20, kColours = 256;
// Longest delay a GIF frame holds, in hundredths of a second.
constexpr int32_t kMaxDelay = 65535;

void create_gif(const char* path, int32_t duration_ms, const uint8_t* palette) {
  // A file still open is finished first, so that it is not lost.
  close_gif();
  GIFWriter& g = g_gif_writer;
  if (palette)
    std::memcpy(g.palette, palette, sizeof g.palette);
  else
    std::memset(g.palette, 0, sizeof g.palette);
  g.width = g_page.width;
  g.height = g_page.height;
  // Hundredths of a second, truncated; negative durations are 0.
  g.delay = std::min(std::max(duration_ms, 0) / 10, kMaxDelay);
  g.dest = is5_OpenFileDest(path, 0);
  if (!g.dest) return;
  g.gif = is5_InitWriteMultiframedGIF(g.dest, g.width, g.height, kBits, g.palette, 0, -1,
                                      kLoopForEver, 0);
  if (!g.gif) {
    is5_CloseDest(g.dest);
    g.dest = nullptr;
  }
}

void write_gif_rgb24(const uint8_t* rgb, int32_t w, int32_t h) {
  GIFWriter& g = g_gif_writer;
  if (!g.gif || !rgb || w != g.width || h != g.height || int64_t(w) * 3 > INT32_MAX) return;
  HeapBytes indexes(x_NewCharUndoReduce(int64_t(pixel_count(w, h))));
  if (!indexes) return;
  uint8_t palette[1024] = {};
  // A frame whose quantisation fails is skipped.
  if (is5_QuantizeRGBTo8Bit(rgb, w, h, w * 3, indexes.get(), palette, kMedianCut, kPasses, kColours))
    is5_AddGIFFrame(g.gif, indexes.get(), w, h, w, 0, 0, g.delay, -1, kBits, palette, 0,
                    IS_GIF_LOCAL_PALETTE);
}

}  // namespace

void close_gif() {
  GIFWriter& g = g_gif_writer;
  if (g.gif) is5_DestroyMultiGIF(g.gif);
  if (g.dest) is5_CloseDest(g.dest);
  g.gif = nullptr;
  g.dest = nullptr;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_CreateGIF(const char* path, int32_t duration_ms, const uint8_t* palette) {
  guarded_void("CreateGIF Excpt", [&] { create_gif(path, duration_ms, palette); });
}

void MRL_WriteGIF_RGB24(const uint8_t* rgb, int32_t w, int32_t h) {
  guarded_void("WriteGIF_RGB24 Excpt", [&] { write_gif_rgb24(rgb, w, h); });
}

void MRL_CloseGIF(void) { guarded_void("CloseGIF Excpt", [] { close_gif(); }); }

}  // extern "C"
