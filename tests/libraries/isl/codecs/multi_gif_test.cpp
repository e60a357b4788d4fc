// The animated-GIF writer of the imaging layer, read back with giflib: frames
// at offsets with their own palettes and transparent indexes, the global
// palette, the looping extension, and refused arguments that leave the file
// writable.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cstring>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"
#include "libraries/isl/multi_gif.h"
#include "support/temp_dir.h"

namespace {

// Builds a palette of 256 four-byte entries whose first byte is base + i (wrapping past 255),
// second i and third 255 - i, with the fourth left 0; for example, palette_of(100) gives entry 1
// as 101, 1, 254.
std::vector<uint8_t> palette_of(uint8_t base) {
  std::vector<uint8_t> p(1024);
  for (int i = 0; i < 256; ++i) {
    p[size_t(i) * 4] = uint8_t(base + i);
    p[size_t(i) * 4 + 1] = uint8_t(i);
    p[size_t(i) * 4 + 2] = uint8_t(255 - i);
  }
  return p;
}

TEST(MultiGif, FramesPalettesAndLooping) {
  test_dirs::TempDir dir("multigif");
  const std::string path = dir.path("a.gif");
  const std::vector<uint8_t> global = palette_of(0), local = palette_of(100);
  ISDest* d = is5_OpenFileDest(path.c_str(), 0);
  ASSERT_NE(d, nullptr);
  // A width of 0, a bit depth of 9 and a missing global palette are each refused with nullptr, and
  // the same destination still takes the good call that follows.
  EXPECT_EQ(is5_InitWriteMultiframedGIF(d, 0, 4, 8, global.data(), 0, -1, 0, 0), nullptr);
  EXPECT_EQ(is5_InitWriteMultiframedGIF(d, 6, 4, 9, global.data(), 0, -1, 0, 0), nullptr);
  EXPECT_EQ(is5_InitWriteMultiframedGIF(d, 6, 4, 8, nullptr, 0, -1, 0, 0), nullptr);
  // The 3 here comes back as the NETSCAPE2.0 repeat count checked below; the second test passes -1
  // there and gets no application extension.
  ISMultiGIF* g = is5_InitWriteMultiframedGIF(d, 6, 4, 8, global.data(), 0, -1, 3, 0);
  ASSERT_NE(g, nullptr);
  const uint8_t whole[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const uint8_t part[4] = {200, 201, 202, 203};  // 2 x 2, rows 3 bytes apart below
  const uint8_t part_rows[6] = {200, 201, 0, 202, 203, 0};
  // The whole 6 x 4 screen at 0,0 with a delay of 7 and no transparent index; its row stride
  // equals its width, so the read-back raster must match `whole` byte for byte.
  ASSERT_EQ(is5_AddGIFFrame(g, whole, 6, 4, 6, 0, 0, 7, -1, 8, nullptr, 0, 0), 1);
  // Refused: outside the screen, a bad delay, a local palette missing.
  EXPECT_EQ(is5_AddGIFFrame(g, part, 2, 2, 2, 5, 0, 7, -1, 8, local.data(), 0, IS_GIF_LOCAL_PALETTE), 0);
  // The delay is refused because the GIF delay field holds 16 bits, and 70000 does not fit in it.
  EXPECT_EQ(is5_AddGIFFrame(g, part, 2, 2, 2, 0, 0, 70000, -1, 8, local.data(), 0, IS_GIF_LOCAL_PALETTE), 0);
  // The local-palette flag is set but no palette is given.
  EXPECT_EQ(is5_AddGIFFrame(g, part, 2, 2, 2, 0, 0, 7, -1, 8, nullptr, 0, IS_GIF_LOCAL_PALETTE), 0);
  // A frame at 4,2 fills exactly the bottom-right 2 x 2 corner (4 + 2 = 6, 2 + 2 = 4); its stride
  // of 3 means the 0 padding byte of each row must be skipped.
  ASSERT_EQ(is5_AddGIFFrame(g, part_rows, 2, 2, 3, 4, 2, 250, 201, 8, local.data(), 0,
                            IS_GIF_LOCAL_PALETTE), 1);
  EXPECT_EQ(is5_DestroyMultiGIF(g), 1);
  ASSERT_EQ(is5_CloseDest(d), 1);

  int err = 0;
  // The file is read back only after both the writer and the destination have closed.
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 6);
  EXPECT_EQ(gif->SHeight, 4);
  ASSERT_EQ(gif->ImageCount, 2);
  ASSERT_NE(gif->SColorMap, nullptr);
  // Red of global entry 5 is 0 + 5.
  EXPECT_EQ(gif->SColorMap->Colors[5].Red, 5);
  const SavedImage& first = gif->SavedImages[0];
  // No local colour map means the frame uses the global palette.
  EXPECT_EQ(first.ImageDesc.ColorMap, nullptr) << "the global palette";
  EXPECT_EQ(std::memcmp(first.RasterBits, whole, 24), 0);
  bool looping = false;
  // giflib keeps the NETSCAPE2.0 data sub-block as the next extension block, whose Bytes[1] is the
  // low byte of the repeat count; `e + 1 <` keeps that next block in range.
  for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e)
    if (first.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
        std::memcmp(first.ExtensionBlocks[e].Bytes, "NETSCAPE2.0", 11) == 0)
      looping = first.ExtensionBlocks[e + 1].Bytes[1] == 3;
  EXPECT_TRUE(looping) << "three repeats";
  const SavedImage& second = gif->SavedImages[1];
  EXPECT_EQ(second.ImageDesc.Left, 4);
  EXPECT_EQ(second.ImageDesc.Top, 2);
  ASSERT_NE(second.ImageDesc.ColorMap, nullptr);
  // Red of local entry 1 is 100 + 1.
  EXPECT_EQ(second.ImageDesc.ColorMap->Colors[1].Red, 101);
  // Comparing with `part` shows that the padding column of part_rows was not written.
  EXPECT_EQ(std::memcmp(second.RasterBits, part, 4), 0);
  GraphicsControlBlock gcb;
  // Frame 0's graphics control gives the delay of 7 and -1 read as no transparent colour.
  ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &gcb), GIF_OK);
  EXPECT_EQ(gcb.DelayTime, 7);
  EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
  ASSERT_EQ(DGifSavedExtensionToGCB(gif, 1, &gcb), GIF_OK);
  EXPECT_EQ(gcb.DelayTime, 250);
  EXPECT_EQ(gcb.TransparentColor, 201);
  DGifCloseFile(gif, &err);
}

TEST(MultiGif, WithoutLoopingNoExtensionAndNullIsSafe) {
  test_dirs::TempDir dir("multigif2");
  const std::string path = dir.path("b.gif");
  const std::vector<uint8_t> global = palette_of(0);
  ISDest* d = is5_OpenFileDest(path.c_str(), 0);
  ISMultiGIF* g = is5_InitWriteMultiframedGIF(d, 2, 1, 8, global.data(), 0, -1, -1, 0);
  ASSERT_NE(g, nullptr);
  const uint8_t px[2] = {9, 10};
  ASSERT_EQ(is5_AddGIFFrame(g, px, 2, 1, 2, 0, 0, 0, -1, 8, nullptr, 0, 0), 1);
  EXPECT_EQ(is5_DestroyMultiGIF(g), 1);
  ASSERT_EQ(is5_CloseDest(d), 1);
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  // With -1 as the repeat count, the first frame has no application extension at all.
  for (int e = 0; e < gif->SavedImages[0].ExtensionBlockCount; ++e)
    EXPECT_NE(gif->SavedImages[0].ExtensionBlocks[e].Function, APPLICATION_EXT_FUNC_CODE);
  DGifCloseFile(gif, &err);
  // Null writer and destination handles are refused with 0 or nullptr.
  EXPECT_EQ(is5_AddGIFFrame(nullptr, px, 2, 1, 2, 0, 0, 0, -1, 8, nullptr, 0, 0), 0);
  EXPECT_EQ(is5_DestroyMultiGIF(nullptr), 0);
  EXPECT_EQ(is5_InitWriteMultiframedGIF(nullptr, 2, 1, 8, global.data(), 0, -1, 0, 0), nullptr);
}

}  // namespace
