// Imports of tiny files with huge claims: every engine path that reads a
// picture file (the import buffer, image brushes, brush shapes, grain
// textures) stays within a small memory ceiling, the ImageMagick door holds
// its own limits and the size rule whatever the system's policy allows, and
// a metafile is not read while there is no page to render it at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/outside/magick.h"
#include "support/child_cost.h"
#include "support/hostile_files.h"
#include "support/image_fixtures.h"
#include "support/memory_ceiling.h"

namespace hostile_import_test {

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

// ImageMagick as it is without a system policy that limits it: only the
// engine's own limits, its size rule and the coders it allows stand between a
// few bytes and gigabytes. Each reproducer is read in a process of its own
// (the read driver) through both ImageMagick exports; none may cost more
// than 64 MB or 1 s of CPU beyond what the driver costs with a real picture,
// or ask for a block of 64 MB.
TEST(HostileImport, TheImageMagickDoorHoldsItsLimitsWhateverThePolicy) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("mrl_magick_door_" + std::to_string(getpid()));
  fs::create_directories(dir);
  image_fixtures::write_file((dir / "policy.xml").string(), [] {
    const std::string open_policy =
        "<policymap>\n"
        "  <policy domain=\"resource\" name=\"memory\" value=\"64GiB\"/>\n"
        "  <policy domain=\"resource\" name=\"map\" value=\"64GiB\"/>\n"
        "  <policy domain=\"resource\" name=\"disk\" value=\"64GiB\"/>\n"
        "  <policy domain=\"resource\" name=\"area\" value=\"64GP\"/>\n"
        "  <policy domain=\"resource\" name=\"width\" value=\"4GP\"/>\n"
        "  <policy domain=\"resource\" name=\"height\" value=\"4GP\"/>\n"
        "</policymap>\n";
    return Bytes(open_policy.begin(), open_policy.end());
  }());
  const std::vector<hostile_files::Reproducer> files = hostile_files::reproducers();
  std::vector<child_cost::Job> jobs;
  for (const auto& f : files) {
    const std::string path = (dir / f.name).string();
    write_file(path, f.bytes);
    for (const char* exp : {"raw", "import"}) jobs.push_back({{exp, path}, {}, {}});
  }
  const std::string real = (dir / "png_real_24x20.png").string();
  jobs.push_back({{"raw", real}, {}, {}});  // the driver's own cost, last
  child_cost::run_all(
      MORLITH_READ_DRIVER, jobs,
      {"MAGICK_CONFIGURE_PATH=" + dir.string(), "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=8"}, 10.0);
  const child_cost::Cost base = jobs.back().cost;
  ASSERT_TRUE(base.finished);
  for (const child_cost::Job& j : jobs) {
    SCOPED_TRACE(j.args[0] + " " + j.args[1]);
    EXPECT_TRUE(j.cost.finished);
    EXPECT_LT(j.cost.peak_bytes - base.peak_bytes, 64 * kMiB) << j.cost.peak_bytes / kMiB << " MiB";
    EXPECT_LT(j.cost.cpu_seconds - base.cpu_seconds, 1.0) << j.cost.cpu_seconds << " s";
    // Nor may anything in it ask for such a block (the driver counts them
    // outside the sanitizer builds).
    const size_t at = j.output.find("largest allocation ");
    ASSERT_NE(at, std::string::npos) << j.output;
    EXPECT_LT(std::stoull(j.output.substr(at + 19)), uint64_t(64 * kMiB)) << j.output;
  }
  fs::remove_all(dir);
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

}  // namespace hostile_import_test
