// The movie, animated-GIF and PDF exports, each file checked by a reader of
// its own: a RIFF parser for the AVI files (frames, sizes, stream headers,
// the index with its key frames), giflib for the GIF's frames, delays and
// looping, and poppler's pdfinfo and pdftoppm for the PDF's pages, page
// sizes and border colour.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/exchange/sequence_writers.h"
#include "libraries/movie/movie.h"
#include "support/image_fixtures.h"
#include "support/poppler_tools.h"
#include "support/riff_reader.h"
#include "support/seeded_images.h"
#include "support/temp_dir.h"

namespace {

using image_fixtures::Bytes;
using image_fixtures::read_file;
using image_fixtures::write_file;

Bytes rgb_rows(int32_t w, int32_t h, uint32_t seed) {
  const Bytes rgba = fixtures::seeded_rgba(w, h, seed, true);
  Bytes rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
  return rgb;
}

// What an uncompressed 24-bit frame holds: B, G, R rows, bottom first,
// padded to 4 bytes.
Bytes dib_rows(const Bytes& rgb, int32_t w, int32_t h) {
  const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
  Bytes out(row * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        out[size_t(h - 1 - y) * row + size_t(x) * 3 + size_t(c)] = rgb[(size_t(y) * w + x) * 3 + size_t(2 - c)];
  return out;
}

class WritersTest : public ::testing::Test {
 protected:
  void page(int32_t w, int32_t h) { MRL_CreateImage(nullptr, w, h, 16, 0); }
  void TearDown() override {
    MRL_CloseAVI();
    MRL_CloseGIF();
    MRL_DeleteImage();
  }
  riff::Avi avi(const std::string& name) { return riff::read_avi(read_file(dir_.path(name))); }
  test_dirs::TempDir dir_{"sequences"};
};

// ---- movies ---------------------------------------------------------------

TEST_F(WritersTest, MovieFramesFromRowsAndBmpFiles) {
  const int32_t w = 5, h = 3;  // rows of 15 bytes, padded to 16
  page(w, h);
  const Bytes a = rgb_rows(w, h, 1), b = rgb_rows(w, h, 2), c = rgb_rows(w, h, 3);
  Bytes b_rgba;
  for (size_t i = 0; i < b.size(); i += 3) b_rgba.insert(b_rgba.end(), {b[i], b[i + 1], b[i + 2], 255});
  const std::string bmp = dir_.path("b.bmp"), png = dir_.path("b.png");
  write_file(bmp, image_fixtures::make_bmp(b_rgba, w, h, 24));
  write_file(png, image_fixtures::make_png(b_rgba, w, h));

  const std::string path = dir_.path("m.avi");
  MRL_CreateAVI(path.c_str(), 40);
  MRL_WriteAVI_RGB24(a.data(), w, h);
  MRL_WriteAVI(bmp.c_str());
  MRL_WriteAVI(dir_.path("missing.bmp").c_str());  // skipped
  MRL_WriteAVI(png.c_str());                       // not a BMP file: skipped
  const Bytes wide = rgb_rows(w + 1, h, 4), tall = rgb_rows(w, h + 1, 4);
  MRL_WriteAVI_RGB24(wide.data(), w + 1, h);       // other sizes: ignored
  MRL_WriteAVI_RGB24(tall.data(), w, h + 1);
  MRL_WriteAVI_RGB24(nullptr, w, h);
  MRL_WriteAVI_RGB24(c.data(), w, h);
  ASSERT_NE(mrl::g_avi_writer, nullptr);
  EXPECT_EQ(mrl::g_avi_writer->error, 0);
  MRL_CloseAVI();
  EXPECT_EQ(mrl::g_avi_writer, nullptr);

  const riff::Avi m = avi("m.avi");
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.streams, 1u);
  EXPECT_EQ(m.total_frames, 3u);
  EXPECT_EQ(m.usec_per_frame, 40000u);
  EXPECT_EQ(m.width, uint32_t(w));
  EXPECT_EQ(m.height, uint32_t(h));
  EXPECT_EQ(m.stream_type, "vids");
  EXPECT_EQ(m.handler, "DIB ");
  EXPECT_EQ(m.scale, 40u);
  EXPECT_EQ(m.rate, 1000u);
  EXPECT_EQ(m.length, 3u);
  EXPECT_EQ(m.bmp_width, w);
  EXPECT_EQ(m.bmp_height, h);
  EXPECT_EQ(m.bmp_bits, 24);
  EXPECT_EQ(m.bmp_compression, 0u);
  ASSERT_EQ(m.frames.size(), 3u);
  EXPECT_EQ(m.frames[0], dib_rows(a, w, h));
  EXPECT_EQ(m.frames[1], dib_rows(b, w, h));
  EXPECT_EQ(m.frames[2], dib_rows(c, w, h));
  ASSERT_EQ(m.index.size(), 3u);
  EXPECT_TRUE(m.index_points_at_frames);
  for (const auto& e : m.index) {
    EXPECT_EQ(e.id, "00db");
    EXPECT_EQ(e.flags, uint32_t(MOVIE_KEYFRAME));
  }
}

// The first frame fixes the movie's size: a first BMP of another size than
// the page makes every later page-size frame be dropped.
TEST_F(WritersTest, TheFirstFrameFixesTheMovieSize) {
  page(4, 3);
  const Bytes big = rgb_rows(6, 5, 11), paged = rgb_rows(4, 3, 12);
  Bytes big_rgba;
  for (size_t i = 0; i < big.size(); i += 3)
    big_rgba.insert(big_rgba.end(), {big[i], big[i + 1], big[i + 2], 255});
  const std::string bmp = dir_.path("big.bmp");
  write_file(bmp, image_fixtures::make_bmp(big_rgba, 6, 5, 24));
  MRL_CreateAVI(dir_.path("first.avi").c_str(), 40);
  MRL_WriteAVI(bmp.c_str());
  MRL_WriteAVI_RGB24(paged.data(), 4, 3);
  MRL_WriteAVI(bmp.c_str());
  MRL_CloseAVI();
  const riff::Avi m = avi("first.avi");
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.width, 6u);
  ASSERT_EQ(m.frames.size(), 2u);
  EXPECT_EQ(m.frames[1], dib_rows(big, 6, 5));
}

int32_t cancel_choice(void*, uint32_t, int32_t, MovieStream* const*, MovieCompressOptions* const*) {
  return 0;
}

TEST_F(WritersTest, CancellingTheCompressionChoiceLeavesAMovieWithoutFrames) {
  page(4, 2);
  movie_set_options_chooser(cancel_choice);
  const std::string path = dir_.path("c.avi");
  MRL_CreateAVI(path.c_str(), 100);
  const Bytes f = rgb_rows(4, 2, 5);
  MRL_WriteAVI_RGB24(f.data(), 4, 2);
  ASSERT_NE(mrl::g_avi_writer, nullptr);
  EXPECT_EQ(mrl::g_avi_writer->error, 1);
  MRL_WriteAVI_RGB24(f.data(), 4, 2);
  MRL_CloseAVI();
  const riff::Avi m = avi("c.avi");
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.total_frames, 0u);
  EXPECT_TRUE(m.frames.empty());
  EXPECT_TRUE(m.index.empty());
}

TEST_F(WritersTest, AFailedFrameStopsTheMovieAndTheFileStaysWhole) {
  page(4, 2);
  const std::string path = dir_.path("s.avi");
  // Room for two frames of 24 bytes only: the third would pass the limit.
  movie_set_size_limit(2060 + 2 * 32 + 8 + 3 * 16);
  MRL_CreateAVI(path.c_str(), 50);
  const Bytes f = rgb_rows(4, 2, 6);
  for (int i = 0; i < 4; ++i) MRL_WriteAVI_RGB24(f.data(), 4, 2);
  EXPECT_EQ(mrl::g_avi_writer->error, 1);
  EXPECT_EQ(mrl::g_avi_writer->frames, 2);
  MRL_CloseAVI();
  const riff::Avi m = avi("s.avi");
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.frames.size(), 2u);
  EXPECT_TRUE(m.index_points_at_frames);
}

// A movie replaces an existing file only once it is complete: until its
// close the old file stays, and a movie whose writes fail (a full disk: here
// a file-size limit) raises the sticky error and leaves the old file as it
// was, with no temporary file beside it.
TEST_F(WritersTest, AFailedMovieLeavesTheOldFile) {
  page(40, 30);
  const std::string path = dir_.path("old.avi");
  const Bytes old(40000, 'o');
  write_file(path, old);
  const Bytes f = rgb_rows(40, 30, 3);

  MRL_CreateAVI(path.c_str(), 50);
  MRL_WriteAVI_RGB24(f.data(), 40, 30);
  EXPECT_EQ(read_file(path), old);  // open: the old file stays
  MRL_CloseAVI();
  ASSERT_TRUE(avi("old.avi").ok);
  EXPECT_EQ(avi("old.avi").frames.size(), 1u);

  write_file(path, old);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16384;  // the header area and a few frames of 3.6 KB
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MRL_CreateAVI(path.c_str(), 50);
  for (int i = 0; i < 8; ++i) MRL_WriteAVI_RGB24(f.data(), 40, 30);
  const uint8_t sticky = mrl::g_avi_writer ? mrl::g_avi_writer->error : 0;
  MRL_CloseAVI();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(sticky, 1);
  EXPECT_EQ(read_file(path), old);
  EXPECT_EQ(dir_.files(), std::set<std::string>{"old.avi"});
}

TEST_F(WritersTest, CreatingAMovieWhileOneIsOpenFinishesTheOpenOne) {
  page(3, 3);
  const Bytes f = rgb_rows(3, 3, 7);
  MRL_CreateAVI(dir_.path("1.avi").c_str(), 10);
  MRL_WriteAVI_RGB24(f.data(), 3, 3);
  MRL_CreateAVI(dir_.path("2.avi").c_str(), -30);  // negative: 0, a 1 ms time scale
  MRL_WriteAVI_RGB24(f.data(), 3, 3);
  MRL_WriteAVI_RGB24(f.data(), 3, 3);
  MRL_CloseAVI();
  MRL_CloseAVI();  // nothing open: nothing happens
  const riff::Avi one = avi("1.avi"), two = avi("2.avi");
  ASSERT_TRUE(one.ok) << one.error;
  ASSERT_TRUE(two.ok) << two.error;
  EXPECT_EQ(one.frames.size(), 1u);
  EXPECT_EQ(two.frames.size(), 2u);
  EXPECT_EQ(two.scale, 1u);
}

TEST_F(WritersTest, MovieFramesKeepThePageSizeOfTheirCreation) {
  page(4, 4);
  MRL_CreateAVI(dir_.path("r.avi").c_str(), 20);
  MRL_NewSize(nullptr, 6, 5, 16, 0);
  const Bytes now = rgb_rows(6, 5, 8), then = rgb_rows(4, 4, 9);
  MRL_WriteAVI_RGB24(now.data(), 6, 5);   // the resized page: ignored
  MRL_WriteAVI_RGB24(then.data(), 4, 4);
  MRL_CloseAVI();
  const riff::Avi m = avi("r.avi");
  ASSERT_EQ(m.frames.size(), 1u);
  EXPECT_EQ(m.frames[0], dib_rows(then, 4, 4));

  // A movie that cannot be created takes no frames; without one nothing happens.
  MRL_CreateAVI(dir_.dir().c_str(), 20);
  EXPECT_EQ(mrl::g_avi_writer, nullptr);
  MRL_WriteAVI_RGB24(then.data(), 4, 4);
  MRL_WriteAVI(dir_.path("x.bmp").c_str());
  MRL_CreateAVI(nullptr, 20);
  EXPECT_EQ(mrl::g_avi_writer, nullptr);
}

// ---- animated GIFs --------------------------------------------------------

struct Animation {
  bool ok = false;
  int w = 0, h = 0;
  int loops = -1;  // from the looping extension; -1 without one
  std::vector<int> delays;
  std::vector<Bytes> frames;  // R, G, B through each frame's colour table
  Bytes global;               // the screen's colour table, R, G, B
};

Animation read_gif(const std::string& path) {
  Animation a;
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) return a;
  if (DGifSlurp(gif) == GIF_OK) {
    a.ok = true;
    a.w = gif->SWidth;
    a.h = gif->SHeight;
    if (gif->SColorMap)
      for (int i = 0; i < gif->SColorMap->ColorCount; ++i)
        a.global.insert(a.global.end(), {gif->SColorMap->Colors[i].Red, gif->SColorMap->Colors[i].Green,
                                         gif->SColorMap->Colors[i].Blue});
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& im = gif->SavedImages[i];
      for (int e = 0; e + 1 < im.ExtensionBlockCount; ++e) {
        const ExtensionBlock& b = im.ExtensionBlocks[e];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && im.ExtensionBlocks[e + 1].ByteCount == 3)
          a.loops = im.ExtensionBlocks[e + 1].Bytes[1] | im.ExtensionBlocks[e + 1].Bytes[2] << 8;
      }
      GraphicsControlBlock gcb;
      a.delays.push_back(DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK ? gcb.DelayTime : -1);
      const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
      Bytes rgb;
      for (int p = 0; p < im.ImageDesc.Width * im.ImageDesc.Height; ++p) {
        const GifColorType c = map->Colors[im.RasterBits[p]];
        rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
      }
      a.frames.push_back(rgb);
    }
  }
  DGifCloseFile(gif, &err);
  return a;
}

// Frames of few colours come back exactly.
Bytes few_colours(int32_t w, int32_t h, uint8_t shift) {
  Bytes rgb;
  for (int32_t i = 0; i < w * h; ++i)
    rgb.insert(rgb.end(), {uint8_t((i % 3) * 100 + shift), uint8_t((i % 5) * 50), uint8_t(shift)});
  return rgb;
}

TEST_F(WritersTest, GifFramesDelaysAndLooping) {
  page(5, 4);
  struct Case {
    int32_t duration_ms, delay;
  } cases[] = {{100, 10}, {95, 9}, {5, 0}, {0, 0}, {-40, 0}, {2000000000, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration_ms);
    const std::string path = dir_.path("a.gif");
    MRL_CreateGIF(path.c_str(), c.duration_ms, nullptr);
    const Bytes one = few_colours(5, 4, 7), two = few_colours(5, 4, 60);
    MRL_WriteGIF_RGB24(one.data(), 5, 4);
    MRL_WriteGIF_RGB24(two.data(), 5, 4);
    const Bytes other = few_colours(4, 5, 1);
    MRL_WriteGIF_RGB24(other.data(), 4, 5);  // another size: skipped
    MRL_WriteGIF_RGB24(other.data(), 5, 5);
    MRL_CloseGIF();
    const Animation a = read_gif(path);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.w, 5);
    EXPECT_EQ(a.h, 4);
    EXPECT_EQ(a.loops, 0) << "loops for ever";
    ASSERT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.frames[0], one);
    EXPECT_EQ(a.frames[1], two);
    EXPECT_EQ(a.delays, (std::vector<int>{c.delay, c.delay}));
    EXPECT_EQ(a.global, Bytes(256 * 3, 0)) << "no palette given: black";
  }
}

TEST_F(WritersTest, GifGlobalPaletteAndOneFileAtATime) {
  page(3, 2);
  uint8_t palette[1024];
  for (int i = 0; i < 1024; ++i) palette[i] = uint8_t(i * 7);
  const Bytes f = few_colours(3, 2, 9);
  MRL_CreateGIF(dir_.path("1.gif").c_str(), 30, palette);
  MRL_WriteGIF_RGB24(f.data(), 3, 2);
  MRL_CreateGIF(dir_.path("2.gif").c_str(), 30, nullptr);  // the first is finished
  MRL_WriteGIF_RGB24(f.data(), 3, 2);
  MRL_WriteGIF_RGB24(f.data(), 3, 2);
  MRL_CloseGIF();
  const Animation one = read_gif(dir_.path("1.gif")), two = read_gif(dir_.path("2.gif"));
  ASSERT_TRUE(one.ok);
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(one.frames.size(), 1u);
  EXPECT_EQ(two.frames.size(), 2u);
  ASSERT_EQ(one.global.size(), 768u);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(one.global[size_t(i * 3 + c)], palette[i * 4 + c]);
}

TEST_F(WritersTest, WithoutAPageOrAWriterNoGifIsWritten) {
  const Bytes f = few_colours(3, 2, 9);
  MRL_CreateGIF(dir_.path("none.gif").c_str(), 30, nullptr);  // no page yet
  MRL_WriteGIF_RGB24(f.data(), 3, 2);
  MRL_CloseGIF();
  MRL_WriteGIF_RGB24(f.data(), 3, 2);
  MRL_CreateGIF(nullptr, 30, nullptr);
  page(3, 2);
  MRL_CreateGIF(dir_.dir().c_str(), 30, nullptr);  // a folder
  MRL_WriteGIF_RGB24(f.data(), 3, 2);
  MRL_CloseGIF();
  EXPECT_TRUE(dir_.files().empty());
}

// ---- PDF documents ---------------------------------------------------------

using poppler::have_poppler;
using poppler::page_sizes;
using poppler::render;
using poppler::Rendered;

TEST_F(WritersTest, PdfPagesBorderAndDeletedPictures) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) not installed";
  // Two pictures of solid colours: 96 x 48 pixels (a PNG) and 48 x 96 (a JPEG).
  const std::string a = dir_.path("a_to_pdf.png"), b = dir_.path("b_to_pdf.jpg");
  write_file(a, image_fixtures::make_png(fixtures::solid_rgba(96, 48, 200, 30, 40, 255), 96, 48));
  write_file(b, image_fixtures::make_jpeg(fixtures::solid_rgba(48, 96, 20, 40, 220, 255), 48, 96, 0, 1));
  const std::string pdf = dir_.path("doc.pdf");
  MRL_I2PDF_AddImage(a.c_str());
  MRL_I2PDF_AddImage(dir_.path("missing.png").c_str());  // left out
  MRL_I2PDF_AddImage(b.c_str());
  MRL_I2PDF_MakePDF(pdf.c_str());

  // 96 pixels at 96 dpi are 72 points; 20 points of border on each side.
  const auto sizes = page_sizes(pdf);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_NEAR(sizes[0].first, 72 + 40, 0.01);
  EXPECT_NEAR(sizes[0].second, 36 + 40, 0.01);
  EXPECT_NEAR(sizes[1].first, 36 + 40, 0.01);
  EXPECT_NEAR(sizes[1].second, 72 + 40, 0.01);
  const Rendered p1 = render(pdf, 1, dir_.path("p1"));
  ASSERT_GT(p1.w, 0);
  for (auto [x, y] : {std::pair{2, 2}, {p1.w - 3, p1.h - 3}, {p1.w / 2, 5}})
    EXPECT_EQ(Bytes(p1.at(x, y), p1.at(x, y) + 3), (Bytes{196, 196, 196})) << x << "," << y;
  const uint8_t* mid = p1.at(p1.w / 2, p1.h / 2);
  EXPECT_NEAR(mid[0], 200, 2);
  EXPECT_NEAR(mid[1], 30, 2);
  EXPECT_NEAR(mid[2], 40, 2);
  const Rendered p2 = render(pdf, 2, dir_.path("p2"));
  ASSERT_GT(p2.w, 0);
  EXPECT_NEAR(p2.at(p2.w / 2, p2.h / 2)[2], 220, 6);

  // The pictures that went in are gone, the document stays; the list is empty.
  EXPECT_EQ(dir_.files(), std::set<std::string>{"doc.pdf"});
  MRL_I2PDF_MakePDF(dir_.path("again.pdf").c_str());
  EXPECT_EQ(dir_.files(), std::set<std::string>{"doc.pdf"}) << "an empty list writes nothing";
}

TEST_F(WritersTest, PdfSlideShowAndADocumentListedAsItsOwnPicture) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) not installed";
  const std::string a = dir_.path("1_to_pdf.png"), b = dir_.path("2_to_pdf.png");
  write_file(a, image_fixtures::make_png(fixtures::solid_rgba(30, 20, 1, 2, 3, 255), 30, 20));
  write_file(b, image_fixtures::make_png(fixtures::solid_rgba(20, 30, 4, 5, 6, 255), 20, 30));
  const std::string pdf = dir_.path("show.pdf");
  MRL_I2PDF_AddImage(a.c_str());
  MRL_I2PDF_AddImage(b.c_str());
  MRL_I2PDF_MakePDFSlideshow(pdf.c_str());
  ASSERT_EQ(page_sizes(pdf).size(), 2u);
  const std::string raw(reinterpret_cast<const char*>(read_file(pdf).data()), read_file(pdf).size());
  size_t trans = 0;
  for (size_t at = 0; (at = raw.find("/Trans <<", at)) != std::string::npos; ++at) ++trans;
  EXPECT_EQ(trans, 2u) << "a transition on every page";
  EXPECT_NE(raw.find("/S /Box"), std::string::npos);
  EXPECT_NE(raw.find("/D 1"), std::string::npos) << "1 s transition";
  EXPECT_NE(raw.find("/Dur 4"), std::string::npos) << "4 s a page";
  EXPECT_NE(raw.find("/FullScreen"), std::string::npos);
  EXPECT_EQ(dir_.files(), std::set<std::string>{"show.pdf"});

  // A plain document made afterwards has no transitions (the list was reset),
  // and a picture path that names the output itself is never deleted.
  const std::string c = dir_.path("c.png");
  write_file(c, image_fixtures::make_png(fixtures::solid_rgba(10, 10, 9, 9, 9, 255), 10, 10));
  MRL_I2PDF_AddImage(c.c_str());
  MRL_I2PDF_MakePDF(c.c_str());
  const std::string doc(reinterpret_cast<const char*>(read_file(c).data()), read_file(c).size());
  EXPECT_EQ(doc.rfind("%PDF", 0), 0u);
  EXPECT_EQ(doc.find("/Trans"), std::string::npos);
  EXPECT_EQ(page_sizes(c).size(), 1u);
}

}  // namespace
