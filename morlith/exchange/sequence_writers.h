// Writers that turn a sequence of pictures into one file: a movie (AVI),
// whose frames take the size of its first, and an animated GIF of frames of
// the page size, each with at most one open file, and the PDF document made
// of a list of image files in one call.
#pragma once

#include <cstdint>

#include "libraries/isl/isl.h"
#include "libraries/isl/multi_gif.h"
#include "libraries/movie/movie.h"

namespace mrl {

// Results of the movie set-up and frame steps; they stay inside the engine.
constexpr int32_t kAviOk = 0;
constexpr int32_t kAviErrBadParam = static_cast<int32_t>(0x8004406Au);
constexpr int32_t kAviErrBadHandle = static_cast<int32_t>(0x8004406Cu);
constexpr int32_t kAviErrCompressor = static_cast<int32_t>(0x80044070u);
constexpr int32_t kAviErrUserAbort = static_cast<int32_t>(0x800440C6u);
constexpr int32_t kAviErrError = static_cast<int32_t>(0x800440C7u);

struct AVIWriter {
  MovieFile* file = nullptr;
  int32_t duration_ms = 0;
  MovieStream* video = nullptr;       // null until the first frame
  MovieStream* compressed = nullptr;  // null until the first frame
  int32_t frames = 0;
  uint8_t error = 0;                  // sticky: once set, nothing more is written
  int32_t stream_width = 0, stream_height = 0;  // the frames the stream takes
};

// The open movie (null when none) and the page size at MRL_CreateAVI.
extern AVIWriter* g_avi_writer;
extern int32_t g_avi_page_width, g_avi_page_height;

struct GIFWriter {
  ISDest* dest = nullptr;
  ISMultiGIF* gif = nullptr;
  int32_t width = 0, height = 0;
  int32_t delay = 0;  // hundredths of a second
  uint8_t palette[1024] = {};
};
extern GIFWriter g_gif_writer;

void close_avi();
void close_gif();

}  // namespace mrl
