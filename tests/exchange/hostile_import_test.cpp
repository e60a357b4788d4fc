// Imports of tiny files with huge claims: every engine path that reads a
// picture file (the import buffer, image brushes, brush shapes, grain
// textures) stays within a small memory ceiling, and a metafile is not read
// while there is no page to render it at.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "morlith.h"
#include "morlith/exchange/import_buffer.h"
#include "support/hostile_files.h"
#include "support/image_fixtures.h"
#include "support/memory_ceiling.h"

namespace {

using image_fixtures::Bytes;
using image_fixtures::temp_path;
using image_fixtures::write_file;
using memory_ceiling::kMiB;

struct TempFile {
  std::string path;
  TempFile(const std::string& name, const Bytes& b) : path(temp_path(name)) { write_file(path, b); }
  ~TempFile() { std::remove(path.c_str()); }
  const char* c_str() const { return path.c_str(); }
};

}  // namespace

TEST(HostileImport, EveryPictureReaderOfTheEngineStaysWithinTheCeiling) {
  const TempFile gif("screen.gif", hostile_files::gif_screen(32768, 32767));
  const TempFile bmp("rle.bmp", hostile_files::bmp_rle(32768, 32767, 8));
  const char* files[] = {gif.c_str(), bmp.c_str()};
  struct Path {
    const char* what;
    std::function<void(const char*)> read;
  };
  const Path paths[] = {
      {"import buffer", [](const char* p) { MRL_ReadFromFile(p); }},
      {"image brush", [](const char* p) { MRL_LoadImageBrush(p); }},
      {"image brush strip", [](const char* p) { MRL_LoadImageBrushArray(p); }},
      {"brush shape", [](const char* p) { MRL_SetBrushShape(p, 0); }},
      {"grain texture", [](const char* p) {
         MRL_SetTool(1.0f, 8, 128, 128, 0, 0, 1, 0, 0, 0, 0, 0, 0, p, "", 0);
       }},
  };
  MRL_CreateImage(nullptr, 64, 48, 32, 0);
  for (const char* file : files)
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(path.what) + " of " + file);
      const int64_t grown = memory_ceiling::peak_growth([&] { path.read(file); });
      EXPECT_GE(grown, 0);
      EXPECT_LT(grown, 64 * kMiB) << grown / kMiB << " MiB";
    }
  MRL_DeleteImage();
}

TEST(HostileImport, MetafileWithoutAPageOrOnAnEmptyPageIsNotRead) {
  const TempFile wmf("window.wmf", hostile_files::wmf_window(32767, 32767));
  const TempFile small("small.wmf", hostile_files::wmf_window(30, 20));
  uint8_t* seeded = mrl::CreateNewRGBA(3, 2);
  ASSERT_NE(seeded, nullptr);
  for (const char* f : {wmf.c_str(), small.c_str()}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(MRL_ReadFromFile(f), 0);  // no page
    MRL_CreateImage(nullptr, 0, 0, 16, 0);
    EXPECT_EQ(MRL_ReadFromFile(f), 0);  // an empty page
    Bytes rgb(30 * 20 * 3, 0xA5);
    EXPECT_EQ(MRL_ReadFromFileRGB24(rgb.data(), 30, 20, f), 0);
    EXPECT_EQ(rgb, Bytes(30 * 20 * 3, 0xA5));
    MRL_DeleteImage();
  }
  EXPECT_EQ(mrl::g_new_rgba.pixels, seeded);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
  // With a page the same metafile is rendered at the page size.
  MRL_CreateImage(nullptr, 12, 9, 16, 0);
  EXPECT_EQ(MRL_ReadFromFile(wmf.c_str()), 1);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 12);
  EXPECT_EQ(MRL_GetNewRGBAHeight(), 9);
  MRL_DeleteImage();
  MRL_DeleteNewRGBA();
}
