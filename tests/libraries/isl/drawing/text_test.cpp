// Text drawn into RGBA32 images: the line box the measure reports, the
// colour over the image by the font services' coverage, and the clip.
#include "libraries/isl/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Every field other than the height and the face name stays zero.
SfFont dejavu(int32_t height) {
  SfFont f{};
  f.height = height;
  std::strcpy(f.face_name, "DejaVu Sans");
  return f;
}

using Image = std::vector<uint8_t>;

Image solid(int32_t w, int32_t h, std::vector<uint8_t> px) {
  Image img;
  for (int32_t i = 0; i < w * h; ++i) img.insert(img.end(), px.begin(), px.end());
  return img;
}

// The font services' own rendering at (x, y): one coverage byte per pixel, from 0 to 255, with row
// stride w. Drawn results are checked against it.
std::vector<uint8_t> coverage(const SfFont& f, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint8_t> c(size_t(w) * size_t(h), 0);
  EXPECT_EQ(sf_render_text(&f, text, x, y, 1, c.data(), w, h, w), 1);
  return c;
}

// Rounded blend of colour over old by weight k out of 255. For example, colour 255 over 9 at k 128
// gives (32640 + 1143 + 127) / 255 = 132.
uint8_t over(uint32_t colour, uint32_t old, uint32_t k) { return uint8_t((colour * k + old * (255 - k) + 127) / 255); }

}  // namespace

TEST(TextLineSize, BoxAtTheOrigin) {
  const SfFont f = dejavu(20);
  int32_t w = 0, h = 0;
  ASSERT_EQ(sf_measure_text(&f, "Line", &w, &h), 1);
  ISRect box{};
  // The box is the given origin moved by the measured width and height.
  ASSERT_EQ(is5_GetTextLineSize2("Line", &f, -3, 40, &box), 1);
  EXPECT_EQ(box.left, -3);
  EXPECT_EQ(box.top, 40);
  EXPECT_EQ(box.right, w - 3);
  EXPECT_EQ(box.bottom, 40 + h);
  // Failures leave the box as it was.
  ISRect kept{1, 2, 3, 4};
  // A null font, an empty string and a null box each return 0 and leave the box untouched.
  EXPECT_EQ(is5_GetTextLineSize2("Line", nullptr, 0, 0, &kept), 0);
  EXPECT_EQ(is5_GetTextLineSize2("", &f, 0, 0, &kept), 0);
  EXPECT_EQ(is5_GetTextLineSize2("Line", &f, 0, 0, nullptr), 0);
  EXPECT_EQ(kept.right, 3);
}

TEST(TextDraw, ColourGoesOverByCoverage) {
  // An opaque and a half-transparent colour over a half-transparent image:
  // every pixel is the colour over the old pixel by the coverage times the
  // colour's alpha, the rest untouched.
  const int32_t w = 48, h = 30;
  const SfFont f = dejavu(22);
  const std::vector<uint8_t> cov = coverage(f, "Ag", 3, 2, w, h);
  for (const uint32_t colour : {0xFF1E3C5Au, 0x80FF0010u}) {
    Image img = solid(w, h, {200, 100, 50, 128});
    const ISRect box{3, 2, w, h};
    ASSERT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "Ag", &f, &box, 4, 0, 0, colour), 1);
    // Red sits in the lowest byte. The alpha channel always moves towards 255, whatever the
    // colour's own alpha.
    const uint32_t c[4] = {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, 255};
    const uint8_t old[4] = {200, 100, 50, 128};
    int32_t full = 0;
    for (int32_t i = 0; i < w * h; ++i) {
      // The colour's alpha scales the coverage. For 0x80FF0010, full coverage gives k = (255 x 128
      // + 127) / 255 = 128, about half.
      const uint32_t k = (cov[size_t(i)] * (colour >> 24) + 127) / 255;
      full += cov[size_t(i)] == 255;
      for (int32_t ch = 0; ch < 4; ++ch)
        ASSERT_EQ(img[size_t(i * 4 + ch)], over(c[ch], old[ch], k)) << i << " channel " << ch;
    }
    // At least some pixels must be fully covered, so the test cannot pass on blank output.
    EXPECT_GT(full, 20);
  }
  // Full coverage of an opaque colour is exactly the colour.
  Image img = solid(w, h, {0, 0, 0, 0});
  const ISRect box{3, 2, w, h};
  is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "Ag", &f, &box, 4, 0, 0, 0xFF1E3C5Au);
  for (int32_t i = 0; i < w * h; ++i) {
    if (cov[size_t(i)] != 255) continue;
    ASSERT_EQ((std::vector<uint8_t>(&img[size_t(i * 4)], &img[size_t(i * 4) + 4])),
              (std::vector<uint8_t>{0x5A, 0x3C, 0x1E, 255}));
  }
}

// With a smoothing argument of 1, no pixel is partly covered: every red byte is either 0 or 255.
TEST(TextDraw, SmoothingOneIsWholePixels) {
  const int32_t w = 60, h = 30;
  const SfFont f = dejavu(24);
  Image img = solid(w, h, {255, 255, 255, 255});
  const ISRect box{0, 0, w, h};
  ASSERT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "Sharp", &f, &box, 1, 0, 0, 0xFF000000u), 1);
  int32_t black = 0;
  for (size_t i = 0; i < img.size(); i += 4) {
    ASSERT_TRUE(img[i] == 0 || img[i] == 255) << i / 4;
    black += img[i] == 0;
  }
  EXPECT_GT(black, 40);
}

TEST(TextDraw, ClippedToTheBoxAndTheImage) {
  const int32_t w = 40, h = 28;
  const SfFont f = dejavu(22);
  const std::vector<uint8_t> cov = coverage(f, "Mow", 2, 1, w, h);
  // Only the clip's pixels change; the text starts at the clip's corner.
  Image img = solid(w, h, {9, 9, 9, 9});
  const ISRect clip{2, 1, 20, 12};
  ASSERT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "Mow", &f, &clip, 4, 0, 0, 0xFFFFFFFFu), 1);
  int32_t changed = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The clip's right and bottom edges are excluded. Inside it, the text follows the coverage
      // rendered from the clip's corner (2, 1).
      const bool inside = x >= 2 && x < 20 && y >= 1 && y < 12;
      const uint8_t want = inside ? over(255, 9, cov[size_t(y * w + x)]) : 9;
      ASSERT_EQ(img[size_t((y * w + x) * 4)], want) << x << "," << y;
      changed += img[size_t((y * w + x) * 4)] != 9;
    }
  EXPECT_GT(changed, 10);
  // A box beginning left of and above the image draws the visible part of the text.
  Image shifted = solid(w, h, {9, 9, 9, 9});
  const ISRect off{-6, -4, w, h};
  ASSERT_EQ(is5_DrawSmoothTextOnRGBA2(shifted.data(), w, h, w * 4, "Mow", &f, &off, 4, 0, 0, 0xFFFFFFFFu), 1);
  const std::vector<uint8_t> cov_off = coverage(f, "Mow", -6, -4, w, h);
  // Coverage rendered from (-6, -4) predicts every pixel, so the part of the text above and left
  // of the image is dropped, not shifted in.
  for (int32_t i = 0; i < w * h; ++i) ASSERT_EQ(shifted[size_t(i * 4)], over(255, 9, cov_off[size_t(i)])) << i;
  // A box wholly outside succeeds without drawing.
  Image outside = solid(w, h, {9, 9, 9, 9});
  const ISRect far{w + 5, 0, w + 50, h};
  // A box wholly to the right of the image still returns 1 and leaves every byte as it was.
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(outside.data(), w, h, w * 4, "Mow", &f, &far, 4, 0, 0, 0xFFFFFFFFu), 1);
  EXPECT_EQ(outside, solid(w, h, {9, 9, 9, 9}));
}

TEST(TextDraw, RefusalsLeaveTheImage) {
  const int32_t w = 16, h = 16;
  const Image before = solid(w, h, {1, 2, 3, 4});
  Image img = before;
  const ISRect box{0, 0, w, h};
  const SfFont f = dejavu(12);
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "A", nullptr, &box, 4, 0, 0, ~0u), 0);
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "", &f, &box, 4, 0, 0, ~0u), 0);
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, nullptr, &f, &box, 4, 0, 0, ~0u), 0);
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 4, "A", &f, nullptr, 4, 0, 0, ~0u), 0);
  // A stride of w * 2 is too short for four-byte pixels, so the call is refused like the null and
  // empty arguments around it.
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(img.data(), w, h, w * 2, "A", &f, &box, 4, 0, 0, ~0u), 0);
  EXPECT_EQ(is5_DrawSmoothTextOnRGBA2(nullptr, w, h, w * 4, "A", &f, &box, 4, 0, 0, ~0u), 0);
  EXPECT_EQ(img, before);
}
