// The movie writer: one open AVI file, each frame a 24-bit bitmap (from a
// BMP file of any size, or from RGB24 rows of the page size at the movie's
// creation) written as an uncompressed key frame. The stream, its size and
// its compression are set up with the first frame, and frames of another
// size are skipped after it; a failure raises the sticky error flag, after
// which no frame is written until the movie is closed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/exchange/sequence_writers.h"
#include "libraries/isl/isl.h"
#include "libraries/movie/movie.h"

namespace mrl {

AVIWriter* g_avi_writer = nullptr;
int32_t g_avi_page_width = 0, g_avi_page_height = 0;

namespace {

// The open movie closed, and the movie library's options chooser and size
// limit as loaded.
void reset_movie_writer() {
  close_avi();
  g_avi_writer = nullptr;
  g_avi_page_width = g_avi_page_height = 0;
  movie_set_options_chooser(nullptr);
  movie_set_size_limit(0);
}

const bool g_movie_writer_registered =
    own_state("movie writer", StateLayer::exchange, 31, reset_movie_writer,
              {held(g_avi_writer), held(g_avi_page_width), held(g_avi_page_height)});

constexpr uint32_t kOpenCreateWrite = MOVIE_OF_CREATE | MOVIE_OF_WRITE;  // 4097
constexpr uint32_t kMillisecondsRate = 1000;
constexpr int32_t kHeaderBytes = 40;

// A bitmap to add: its 40-byte header (24 bits, bottom-up rows) and rows.
struct Bitmap {
  int32_t width = 0, height = 0;
  uint8_t header[kHeaderBytes] = {};
  std::vector<uint8_t> bits;
};

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Rows of 4-byte aligned B, G, R, bottom row first, from pixels of `bpp`
// bytes (R, G, B first); null when the size cannot be held.
std::unique_ptr<Bitmap> make_bitmap(const uint8_t* px, int32_t w, int32_t h, int32_t bpp) {
  if (!px || w <= 0 || h <= 0) return nullptr;
  const uint64_t row = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
  const uint64_t bytes = row * uint64_t(h);
  if (bytes > 0x7FFFFFFFu) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = w;
  b->height = h;
  b->bits.assign(size_t(bytes), 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = px + y * int64_t(w) * bpp;
    uint8_t* d = b->bits.data() + uint64_t(h - 1 - y) * row;
    for (int64_t x = 0; x < w; ++x, s += bpp, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  put32(b->header, kHeaderBytes);
  put32(b->header + 4, uint32_t(w));
  put32(b->header + 8, uint32_t(h));
  b->header[12] = 1;   // planes
  b->header[14] = 24;  // bits
  put32(b->header + 20, uint32_t(bytes));
  return b;
}

// The picture of a BMP file; null when it is not one or cannot be read.
std::unique_ptr<Bitmap> bitmap_from_file(const char* path) {
  ISSource* src = IS3OpenFileSource(path);
  if (!src) return nullptr;
  uint32_t w = 0, h = 0;
  struct Release {
    void operator()(void* p) const { GlobalFree(p); }
  };
  const std::unique_ptr<void, Release> rgba(
      IS3GuessFileType(src) == IS_TYPE_BMP ? IS3ReadImageToRGBA(src, &w, &h) : nullptr);
  IS3CloseSource(src);
  if (!rgba) return nullptr;
  return make_bitmap(static_cast<const uint8_t*>(rgba.get()), int32_t(w), int32_t(h), 4);
}

// The video stream, at the movie's frame duration, for frames of the bitmap's size.
bool create_video_stream(AVIWriter& w, const Bitmap& b) {
  MovieStreamInfo info{};
  info.type = MOVIE_STREAM_VIDEO;
  // A frame lasts duration / 1000 s; a duration of 0 is taken as 1 ms, as
  // a stream cannot have a zero time scale.
  info.scale = uint32_t(std::max(w.duration_ms, 1));
  info.rate = kMillisecondsRate;
  info.suggested_buffer_size = uint32_t(b.bits.size());
  info.right = b.width;
  info.bottom = b.height;
  if (AVIFileCreateStream(w.file, &w.video, &info) != MOVIE_OK) return false;
  w.stream_width = b.width;
  w.stream_height = b.height;
  return true;
}

bool set_format(AVIWriter& w, const Bitmap& b) {
  return AVIStreamSetFormat(w.compressed, 0, b.header, kHeaderBytes) == MOVIE_OK;
}

// Asks for the compression (the chooser) and makes the compressed stream, on
// the first frame; every later call answers that it is made already.
int32_t AVIWriterSetup(AVIWriter* w, const Bitmap* b, void* window) {
  if (!w) return kAviErrBadHandle;
  if (!b) return kAviErrBadParam;
  if (w->error) return kAviErrError;
  if (w->compressed) return kAviErrCompressor;
  if (!w->video && !create_video_stream(*w, *b)) {
    w->error = 1;
    return kAviErrError;
  }
  MovieCompressOptions options{};
  MovieCompressOptions* chosen[1] = {&options};
  MovieStream* streams[1] = {w->video};
  if (!AVISaveOptions(window, 0, 1, streams, chosen)) {
    w->error = 1;
    return kAviErrUserAbort;
  }
  if (AVIMakeCompressedStream(&w->compressed, w->video, &options, nullptr) != MOVIE_OK ||
      !set_format(*w, *b)) {
    w->error = 1;
    return kAviErrError;
  }
  return kAviOk;
}

// Writes the bitmap as the next key frame. A bitmap of another size than the
// stream's is skipped: the stream's format holds one size.
int32_t AVIWriterAddFrame(AVIWriter* w, const Bitmap* b) {
  if (!w) return kAviErrBadHandle;
  if (!b) return kAviErrBadParam;
  if (w->error) return kAviErrError;
  if (!w->video && !create_video_stream(*w, *b)) {
    w->error = 1;
    return kAviErrError;
  }
  if (b->width != w->stream_width || b->height != w->stream_height) return kAviErrBadParam;
  if (!w->compressed) {
    MovieCompressOptions options{};
    options.type = MOVIE_STREAM_VIDEO;
    options.handler = MOVIE_HANDLER_DIB;
    if (AVIMakeCompressedStream(&w->compressed, w->video, &options, nullptr) != MOVIE_OK ||
        !set_format(*w, *b)) {
      w->error = 1;
      return kAviErrError;
    }
  }
  if (AVIStreamWrite(w->compressed, w->frames, 1, b->bits.data(), int32_t(b->bits.size()),
                     MOVIE_KEYFRAME, nullptr, nullptr) != MOVIE_OK) {
    w->error = 1;
    return kAviErrError;
  }
  ++w->frames;
  return kAviOk;
}

void add_frame(const Bitmap* b) {
  AVIWriterSetup(g_avi_writer, b, g_page.window);
  AVIWriterAddFrame(g_avi_writer, b);
}

void create_avi(const char* path, int32_t duration_ms) {
  // A movie still open is finished first, so that it is not lost.
  close_avi();
  g_avi_page_width = g_page.width;
  g_avi_page_height = g_page.height;
  AVIFileInit();
  MovieFile* file = nullptr;
  if (AVIFileOpenA(&file, path, kOpenCreateWrite, nullptr) != MOVIE_OK || !file) {
    AVIFileExit();
    return;
  }
  g_avi_writer = new AVIWriter;
  g_avi_writer->file = file;
  g_avi_writer->duration_ms = std::max(duration_ms, 0);
}

}  // namespace

void close_avi() {
  AVIWriter* w = g_avi_writer;
  if (!w) return;
  g_avi_writer = nullptr;
  if (w->compressed) AVIStreamRelease(w->compressed);
  if (w->video) AVIStreamRelease(w->video);
  AVIFileRelease(w->file);
  AVIFileExit();
  delete w;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_CreateAVI(const char* path, int32_t duration_ms) {
  guarded_void("CreateAVI Excpt", [&] { create_avi(path, duration_ms); });
}

void MRL_WriteAVI(const char* bmp_path) {
  guarded_void("WriteAVI Excpt", [&] {
    if (!g_avi_writer) return;
    // A file that cannot be loaded is skipped; the movie goes on.
    const std::unique_ptr<Bitmap> b = bitmap_from_file(bmp_path);
    if (b) add_frame(b.get());
  });
}

void MRL_WriteAVI_RGB24(const uint8_t* rgb, int32_t w, int32_t h) {
  guarded_void("WriteAVI_RGB24 Excpt", [&] {
    if (!g_avi_writer || w != g_avi_page_width || h != g_avi_page_height) return;
    const std::unique_ptr<Bitmap> b = make_bitmap(rgb, w, h, 3);
    if (b) add_frame(b.get());
  });
}

void MRL_CloseAVI(void) { guarded_void("CloseAVI Excpt", [] { close_avi(); }); }

}  // extern "C"
