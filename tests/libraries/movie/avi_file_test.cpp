// The movie layer's calls on their own: what each refuses, the references
// that keep a file open until its last stream goes, and the file a RIFF
// parser reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libraries/movie/movie.h"
#include "support/image_fixtures.h"
#include "support/riff_reader.h"
#include "support/temp_dir.h"

namespace {

using image_fixtures::Bytes;

constexpr uint32_t kCreateWrite = MOVIE_OF_CREATE | MOVIE_OF_WRITE;

// Writes the size field, width, height, one plane, bit count and compression, then zero-pads to 40
// bytes, so the "header of 12" case below stays 40 bytes long but declares 12.
Bytes bitmap_header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0,
                    uint32_t size = 40) {
  Bytes b;
  image_fixtures::put32(b, size);
  image_fixtures::put32(b, uint32_t(w));
  image_fixtures::put32(b, uint32_t(h));
  image_fixtures::put16(b, 1);
  image_fixtures::put16(b, bits);
  image_fixtures::put32(b, compression);
  b.resize(40, 0);
  return b;
}

// Rate over scale gives 25 frames a second, which the read-back checks as 40000 microseconds per
// frame; the frame is w by h.
MovieStreamInfo video(int32_t w, int32_t h) {
  MovieStreamInfo info{};
  info.type = MOVIE_STREAM_VIDEO;
  info.scale = 1;
  info.rate = 25;
  info.right = w;
  info.bottom = h;
  return info;
}

TEST(MovieLayer, RefusalsAndReferences) {
  test_dirs::TempDir dir("movie");
  const std::string path = dir.path("a.avi");
  MovieFile* file = nullptr;
  EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), MOVIE_OF_WRITE, nullptr), MOVIE_ERR_UNSUPPORTED);
  EXPECT_EQ(AVIFileOpenA(&file, nullptr, kCreateWrite, nullptr), MOVIE_ERR_PARAM);
  // A directory path cannot be opened as a file.
  EXPECT_EQ(AVIFileOpenA(&file, dir.dir().c_str(), kCreateWrite, nullptr), MOVIE_ERR_FILE_OPEN);
  // None of the three failed opens sets the out-pointer.
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), kCreateWrite, nullptr), MOVIE_OK);

  MovieStream* s = nullptr;
  MovieStreamInfo info = video(2, 2);
  // A scale of 0 is refused as a bad parameter.
  info.scale = 0;
  EXPECT_EQ(AVIFileCreateStream(file, &s, &info), MOVIE_ERR_PARAM);
  info = video(2, 2);
  info.type = MOVIE_FOURCC('a', 'u', 'd', 's');
  EXPECT_EQ(AVIFileCreateStream(file, &s, &info), MOVIE_ERR_UNSUPPORTED);
  info = video(2, 2);
  ASSERT_EQ(AVIFileCreateStream(file, &s, &info), MOVIE_OK);
  MovieStream* second = nullptr;
  // A second stream on the same file is refused.
  EXPECT_EQ(AVIFileCreateStream(file, &second, &info), MOVIE_ERR_UNSUPPORTED);

  MovieCompressOptions opts{};
  opts.handler = MOVIE_FOURCC('X', 'V', 'I', 'D');
  MovieStream* c = nullptr;
  // The DIB handler is the only one accepted here; any other four-character code yields no
  // compressor.
  EXPECT_EQ(AVIMakeCompressedStream(&c, s, &opts, nullptr), MOVIE_ERR_NO_COMPRESSOR);
  opts.handler = MOVIE_HANDLER_DIB;
  ASSERT_EQ(AVIMakeCompressedStream(&c, s, &opts, nullptr), MOVIE_OK);

  const uint8_t frame[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  // Writing before a format is set is refused.
  EXPECT_EQ(AVIStreamWrite(c, 0, 1, frame, 16, MOVIE_KEYFRAME, nullptr, nullptr), MOVIE_ERR_PARAM)
      << "no format yet";
  struct Bad {
    const char* name;
    Bytes fmt;
    int32_t pos;
  } bad[] = {
      {"compressed", bitmap_header(2, 2, 24, 1), 0},  {"7 bits", bitmap_header(2, 2, 7), 0},
      {"header of 12", bitmap_header(2, 2, 24, 0, 12), 0}, {"no width", bitmap_header(0, 2, 24), 0},
      {"not at 0", bitmap_header(2, 2, 24), 1},
  };
  for (const Bad& b : bad)
    EXPECT_NE(AVIStreamSetFormat(c, b.pos, b.fmt.data(), int32_t(b.fmt.size())), MOVIE_OK) << b.name;
  // One byte past the 40-byte header is refused as a bad parameter.
  Bytes odd = bitmap_header(2, 2, 24);
  odd.push_back(0);
  EXPECT_EQ(AVIStreamSetFormat(c, 0, odd.data(), int32_t(odd.size())), MOVIE_ERR_PARAM);
  const Bytes fmt = bitmap_header(2, 2, 24);
  ASSERT_EQ(AVIStreamSetFormat(c, 0, fmt.data(), 40), MOVIE_OK);
  const Bytes other = bitmap_header(3, 2, 24);
  // Once set, the format cannot be replaced.
  EXPECT_EQ(AVIStreamSetFormat(c, 0, other.data(), 40), MOVIE_ERR_UNSUPPORTED) << "set once";

  int32_t samples = -1, bytes = -1;
  // Writes must follow on from the last position and carry exactly one sample; a failed write
  // reports 0 samples.
  EXPECT_EQ(AVIStreamWrite(c, 1, 1, frame, 16, 0, &samples, &bytes), MOVIE_ERR_PARAM) << "position";
  EXPECT_EQ(AVIStreamWrite(c, 0, 2, frame, 16, 0, &samples, &bytes), MOVIE_ERR_PARAM) << "samples";
  EXPECT_EQ(samples, 0);
  ASSERT_EQ(AVIStreamWrite(c, 0, 1, frame, 16, MOVIE_KEYFRAME, &samples, &bytes), MOVIE_OK);
  EXPECT_EQ(samples, 1);
  EXPECT_EQ(bytes, 16);
  // The raw stream takes the next frame at position 1; its 15 bytes are padded in the file but
  // read back as 15.
  ASSERT_EQ(AVIStreamWrite(s, 1, 1, frame, 15, 0, nullptr, nullptr), MOVIE_OK) << "odd sizes are padded";

  // The file is completed by the last release, in whatever order they come.
  EXPECT_EQ(AVIFileRelease(file), 1u);
  // The file's own release leaves 1 because the streams still hold it; releasing the raw stream
  // still leaves 1 because the compressed stream holds it; the last release returns 0 and
  // completes the file.
  EXPECT_EQ(AVIStreamRelease(s), 1u) << "the compressed stream still holds it";
  EXPECT_EQ(AVIStreamRelease(c), 0u);
  // The result of completing the file on that last release is read here.
  EXPECT_EQ(movie_last_close_result(), MOVIE_OK);
  const riff::Avi m = riff::read_avi(image_fixtures::read_file(path));
  ASSERT_TRUE(m.ok) << m.error;
  ASSERT_EQ(m.frames.size(), 2u);
  EXPECT_EQ(m.frames[0], Bytes(frame, frame + 16));
  EXPECT_EQ(m.frames[1], Bytes(frame, frame + 15));
  EXPECT_TRUE(m.index_points_at_frames);
  EXPECT_EQ(m.index[0].flags, uint32_t(MOVIE_KEYFRAME));
  EXPECT_EQ(m.index[1].flags, 0u);
  EXPECT_EQ(m.usec_per_frame, 40000u);  // 1 / 25 s
  // This equals the size of the 16-byte frame.
  EXPECT_EQ(m.suggested_buffer, 16u);
}

TEST(MovieLayer, TheDefaultChoiceIsUncompressed) {
  // The pointer is never dereferenced.
  MovieStream* s = reinterpret_cast<MovieStream*>(0x1);  // only passed through
  MovieCompressOptions opts{};
  MovieCompressOptions* list[1] = {&opts};
  // A single stream with options gets the uncompressed DIB handler and a return of 1.
  ASSERT_EQ(AVISaveOptions(nullptr, 0, 1, &s, list), 1);
  EXPECT_EQ(opts.handler, uint32_t(MOVIE_HANDLER_DIB));
  // Zero streams, or a null options entry, make it return 0.
  EXPECT_EQ(AVISaveOptions(nullptr, 0, 0, &s, list), 0);
  MovieCompressOptions* none[1] = {nullptr};
  EXPECT_EQ(AVISaveOptions(nullptr, 0, 1, &s, none), 0);
}

}  // namespace
