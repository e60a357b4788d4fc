// Tiny files whose headers claim huge images: the readers believe a size only
// as far as the file's bytes can hold it, so none of them allocates or touches
// memory of the claimed size. Each case has a twin of a small size that reads,
// so a refusal is the size rule's and not a broken fixture's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "libraries/isl/isl.h"
#include "support/image_fixtures.h"
#include "support/hostile_files.h"
#include "support/memory_ceiling.h"

namespace {

using image_fixtures::Bytes;
using namespace hostile_files;
using image_fixtures::temp_path;
using image_fixtures::write_file;
using memory_ceiling::kMiB;
using memory_ceiling::peak_growth;

struct Read {
  bool ok = false;
  uint32_t w = 0, h = 0;
};

Read read_file_rgba(const std::string& path) {
  Read r;
  ISSource* src = IS3OpenFileSource(path.c_str());
  if (!src) return r;
  void* px = IS3ReadImageToRGBA(src, &r.w, &r.h);
  IS3CloseSource(src);
  r.ok = px != nullptr;
  GlobalFree(px);
  return r;
}

struct Case {
  const char* what;
  Bytes huge;  // claims a size near the size rule's limit
  Bytes small; // the same file at a small size
};

std::vector<Case> cases() {
  return {
      {"gif screen 32768 x 32767, one 1 x 1 frame", gif_screen(32768, 32767), gif_screen(4, 3)},
      {"bmp rle8 32768 x 32767 ending at once", bmp_rle(32768, 32767, 8), bmp_rle(7, 5, 8)},
      {"bmp rle4 32768 x 32767 ending at once", bmp_rle(32768, 32767, 4), bmp_rle(7, 5, 4)},
      {"psd grey 1048576 x 1023, rows of 0 bytes", psd_grey_rle(1048576, 1023, 0),
       psd_grey_rle(128, 3, 2)},
      {"psd grey 32768 x 32767, rows of one run", psd_grey_rle(32768, 32767, 2),
       psd_grey_rle(128, 3, 2)},
      {"wmf window 32767 x 32767 drawing nothing", wmf_window(32767, 32767), wmf_window(30, 20)},
      {"progressive jpeg 30000 x 30000", progressive_jpeg(30000, 30000), progressive_jpeg(16, 16)},
      {"png 16384 x 16384", png_with_size(16384, 16384), png_with_size(2, 2)},
  };
}

// What any reader may use for a file that small (the size rule lets a header
// claim 2^22 pixels, 16 MiB of RGBA, whatever the file holds).
constexpr int64_t kCeiling = 64 * kMiB;

}  // namespace

TEST(ImagingHostileFiles, HugeClaimsOfTinyFilesAreRefusedWithinTheCeiling) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string small = temp_path("small.dat"), huge = temp_path("huge.dat");
    write_file(small, c.small);
    write_file(huge, c.huge);
    const Read twin = read_file_rgba(small);
    EXPECT_TRUE(twin.ok) << "the small twin must read";
    Read got;
    const int64_t grown = peak_growth([&] {
      const Read r = read_file_rgba(huge);
      if (r.ok) std::fprintf(stderr, "read %u x %u\n", r.w, r.h);
      std::fflush(stderr);
      if (r.ok) _exit(3);  // a huge claim must not read
    });
    EXPECT_GE(grown, 0) << "the read failed to finish, or read the huge claim";
    EXPECT_LT(grown, kCeiling) << c.huge.size() << " bytes made the reader use " << grown / kMiB
                               << " MiB";
    std::remove(small.c_str());
    std::remove(huge.c_str());
  }
}

TEST(ImagingHostileFiles, MetafileOwnSizeIsAClaimButAnAskedSizeIsRendered) {
  const std::string path = temp_path("window.wmf");
  write_file(path, wmf_window(32767, 32767));
  uint32_t w = 0, h = 0;
  // Its own size: refused by the size rule with the data.
  void* own = IS40_ReadMetafileToRGB(path.c_str(), 0, 0, 0x112233, &w, &h, 0);
  EXPECT_EQ(own, nullptr);
  GlobalFree(own);
  // A size the caller asks for: rendered over the background.
  void* asked = IS40_ReadMetafileToRGB(path.c_str(), 6, 5, 0x112233, &w, &h, 0);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(w, 6u);
  EXPECT_EQ(h, 5u);
  EXPECT_EQ(static_cast<uint8_t*>(asked)[0], 0x33);
  GlobalFree(asked);
  std::remove(path.c_str());
}

TEST(ImagingHostileFiles, TheSizeRuleIsTheEnginesAllocatorLimit) {
  // 32768 x 32768 is 2^30 pixels, 2^32 bytes of RGBA: one byte more than the
  // engine can allocate, so a reader refuses it even from a file that could
  // hold it.
  const std::string path = temp_path("screen.gif");
  write_file(path, gif_screen(32768, 32768));
  EXPECT_FALSE(read_file_rgba(path).ok);
  std::remove(path.c_str());
  EXPECT_EQ(IS_MAX_IMAGE_BYTES, 0xFFFFFFFFull);
}
