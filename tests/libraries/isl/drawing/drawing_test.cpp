// The imaging layer's filled ellipses and rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "libraries/isl/drawing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A grey plane as rows of '#' (== on) and '.' (== off).
std::string picture(const Bytes& b, int w, int h, uint8_t on) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += b[size_t(y * w + x)] == on ? '#' : '.';
    s += '\n';
  }
  return s;
}

}  // namespace

TEST(ImagingDrawing, FilledEllipseCoversThePixelCentresInside) {
  const int w = 11, h = 7;
  Bytes img(w * h, 10);
  const ISPoint c{5, 3};
  ASSERT_EQ(IS40_DrawEllipseOnImage(img.data(), w, h, 1, w, 200, &c, 3, 2, 1, 1.0, 0, 0, 0), 1);
  EXPECT_EQ(picture(img, w, h, 200),
            "...........\n"
            ".....#.....\n"
            "...#####...\n"
            "..#######..\n"
            "...#####...\n"
            ".....#.....\n"
            "...........\n");
  EXPECT_EQ(img[0], 10);
}

TEST(ImagingDrawing, RimOpacityAndColourBytes) {
  const int w = 13, h = 13;
  const ISPoint c{6, 6};
  // A rim one pixel wide: the centre keeps its value, the edge is painted.
  Bytes grey(w * h, 0);
  ASSERT_EQ(IS3DrawEllipseOnImage(grey.data(), w, h, 1, w, 255, &c, 5, 5, 0, 1.0, 0, 0, 0), 1);
  EXPECT_EQ(grey[6 * w + 6], 0);
  EXPECT_EQ(grey[6 * w + 11], 255);
  EXPECT_EQ(grey[6 * w + 9], 0);
  // Half opacity mixes; RGB takes R | G << 8 | B << 16; a 4-byte pixel takes
  // the fourth byte as alpha.
  Bytes rgb(w * h * 3, 100);
  ASSERT_EQ(IS3DrawEllipseOnImage(rgb.data(), w, h, 3, w * 3, 0x0000C8u | 0x3200u | 0xFA0000u, &c, 4, 4,
                                  1, 0.5, 0, 0, 0),
            1);
  EXPECT_EQ(rgb[(6 * w + 6) * 3 + 0], 150);
  EXPECT_EQ(rgb[(6 * w + 6) * 3 + 1], 75);
  EXPECT_EQ(rgb[(6 * w + 6) * 3 + 2], 175);
  Bytes rgba(w * h * 4, 0);
  ASSERT_EQ(IS40_DrawEllipseOnImage(rgba.data(), w, h, 4, w * 4, 0x80010203u, &c, 2, 2, 1, 1.0, 0, 0, 0), 1);
  EXPECT_EQ(rgba[(6 * w + 6) * 4 + 3], 0x80);
  EXPECT_EQ(rgba[(6 * w + 6) * 4 + 0], 3);
}

// A smooth edge paints rim pixels by their share inside: the painted total
// is the ellipse's area, the inside is full and the outside untouched.
TEST(ImagingDrawing, SmoothEdgeFollowsTheArea) {
  const int w = 64, h = 48;
  Bytes img(w * h, 0);
  const ISPoint c{30, 24};
  ASSERT_EQ(IS3DrawEllipseOnImage(img.data(), w, h, 1, w, 255, &c, 20, 12, 1, 1.0, 0, 0, 2), 1);
  double total = 0;
  int partial = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = img[size_t(y * w + x)];
      total += v / 255.0;
      partial += v > 0 && v < 255;
      const double e = std::hypot((x - 30) / 20.0, (y - 24) / 12.0);
      if (e < 0.9) {
        ASSERT_EQ(v, 255) << x << "," << y;
      }
      if (e > 1.1) {
        ASSERT_EQ(v, 0) << x << "," << y;
      }
    }
  EXPECT_NEAR(total, 3.14159265 * 20 * 12, 0.01 * 3.14159265 * 20 * 12);
  EXPECT_GT(partial, 40);
}

TEST(ImagingDrawing, ShapesAreClippedToTheImage) {
  const int w = 8, h = 6;
  Bytes img(w * h, 0);
  const ISPoint far{-1000000, 3};
  ASSERT_EQ(IS40_DrawEllipseOnImage(img.data(), w, h, 1, w, 9, &far, 4, 4, 1, 1.0, 0, 0, 0), 1);
  EXPECT_EQ(img, Bytes(w * h, 0));
  const ISPoint corner{0, 0};
  ASSERT_EQ(IS40_DrawEllipseOnImage(img.data(), w, h, 1, w, 9, &corner, 2000000000, 2000000000, 1, 1.0,
                                    0, 0, 0),
            1);
  EXPECT_EQ(img, Bytes(w * h, 9));
}

TEST(ImagingDrawing, RectanglesExcludeRightAndBottom) {
  const int w = 6, h = 4;
  Bytes img(w * h, 0);
  const ISRect r{1, 1, 4, 3};
  ASSERT_EQ(IS40_FillSolidRect(img.data(), w, h, 1, w, &r, 7, 0), 1);
  EXPECT_EQ(picture(img, w, h, 7),
            "......\n"
            ".###..\n"
            ".###..\n"
            "......\n");
  // A quarter of the way to 200 from 7; clipped to the image.
  const ISRect big{-5, 2, 100, 100};
  ASSERT_EQ(IS3FillTransparentRectOnImage(img.data(), w, h, 1, w, &big, 200, 0.25, 0), 1);
  EXPECT_EQ(img[size_t(2 * w + 0)], 50);  // 0 + 200 / 4
  EXPECT_EQ(img[size_t(2 * w + 2)], 55);  // 7 + 193 / 4, rounded
  EXPECT_EQ(img[size_t(1 * w + 2)], 7);
  // Empty and inverted rectangles paint nothing and succeed.
  const Bytes before = img;
  for (const ISRect& e : {ISRect{3, 1, 3, 4}, ISRect{4, 3, 1, 1}, ISRect{10, 0, 20, 4}}) {
    EXPECT_EQ(IS40_FillSolidRect(img.data(), w, h, 1, w, &e, 1, 0), 1);
    EXPECT_EQ(img, before);
  }
}

TEST(ImagingDrawing, BadArgumentsFail) {
  Bytes img(16, 3);
  const ISPoint c{1, 1};
  const ISRect r{0, 0, 2, 2};
  EXPECT_EQ(IS40_DrawEllipseOnImage(nullptr, 4, 4, 1, 4, 1, &c, 1, 1, 1, 1.0, 0, 0, 0), 0);
  EXPECT_EQ(IS40_DrawEllipseOnImage(img.data(), 4, 4, 1, 4, 1, nullptr, 1, 1, 1, 1.0, 0, 0, 0), 0);
  EXPECT_EQ(IS40_DrawEllipseOnImage(img.data(), 4, 4, 1, 4, 1, &c, 0, 1, 1, 1.0, 0, 0, 0), 0);
  EXPECT_EQ(IS40_DrawEllipseOnImage(img.data(), 4, 4, 2, 8, 1, &c, 1, 1, 1, 1.0, 0, 0, 0), 0);
  EXPECT_EQ(IS40_FillSolidRect(img.data(), 4, 4, 1, 4, nullptr, 1, 0), 0);
  EXPECT_EQ(IS40_FillSolidRect(img.data(), 4, 4, 1, 3, &r, 1, 0), 0);
  EXPECT_EQ(IS3FillTransparentRectOnImage(img.data(), 0, 4, 1, 4, &r, 1, 0.5, 0), 0);
  EXPECT_EQ(img, Bytes(16, 3));
  // NaN opacity paints nothing.
  EXPECT_EQ(IS3FillTransparentRectOnImage(img.data(), 4, 4, 1, 4, &r, 1, std::nan(""), 0), 1);
  EXPECT_EQ(img, Bytes(16, 3));
}
