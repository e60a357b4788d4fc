// The PDF layer on its own, read back by poppler: page sizes from the
// resolution and each side's border, the picture's place on the page, alpha
// over white, the settings it refuses, and the files it keeps when the
// document is not written.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "libraries/pdf/image_pdf.h"
#include "support/image_fixtures.h"
#include "support/poppler_tools.h"
#include "support/seeded_images.h"
#include "support/temp_dir.h"

namespace {

using image_fixtures::write_file;

TEST(ImagePdf, SettingsAreCheckedAndResetRestoresThem) {
  // Each setting outside its range returns 0: DPI 0 or 9601, a border side of -1 or 1001,
  // slideshow values of 17 or -1.
  EXPECT_EQ(I2PDF_SetDPI(0), 0);
  EXPECT_EQ(I2PDF_SetDPI(9601), 0);
  EXPECT_EQ(I2PDF_SetBorder_Int(-1, 0, 0, 0), 0);
  EXPECT_EQ(I2PDF_SetBorder_Int(0, 0, 1001, 0), 0);
  EXPECT_EQ(I2PDF_SlideShow_Int(17, 1, 1), 0);
  EXPECT_EQ(I2PDF_SlideShow_Int(0, -1, 1), 0);
  EXPECT_EQ(I2PDF_AddImage(nullptr), 0);
  EXPECT_EQ(I2PDF_AddImage(""), 0);
  // The path is only stored, not opened, so a missing file still counts as added.
  EXPECT_EQ(I2PDF_AddImage("x.png"), 1);
  EXPECT_EQ(I2PDF_ImageCount(), 1);
  I2PDF_Reset();
  EXPECT_EQ(I2PDF_ImageCount(), 0);
  I2PDF_SilentRunning();
  char msg[8];
  // With no images it returns 1; the message is cut to 7 characters plus its terminator.
  EXPECT_EQ(I2PDF_MakePDF("never.pdf", 0, msg, sizeof msg), 1);
  EXPECT_STREQ(msg, "no imag") << "the message is cut to its buffer";
}

TEST(ImagePdf, PagesBordersAndPlacement) {
  if (!poppler::have_poppler()) GTEST_SKIP() << "poppler-utils not installed";
  test_dirs::TempDir dir("pdf");
  // 40 x 30 pixels, the left half transparent.
  fixtures::Pixels px = fixtures::solid_rgba(40, 30, 0, 0, 255, 255);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 20; ++x) fixtures::px(px, 40, x, y)[3] = 0;
  const std::string pic = dir.path("p.png");
  write_file(pic, image_fixtures::make_png(px, 40, 30));
  const std::string pdf = dir.path("d.pdf");
  I2PDF_SilentRunning();
  // The page sizes below show the order as left, top, right, bottom: the width is 40 + 10 + 30 =
  // 80 and the height is 30 + 20 + 40 = 90.
  ASSERT_EQ(I2PDF_SetBorder_Int(10, 20, 30, 40), 1);
  // 300 is clamped to 255 and -5 to 0, giving pure green.
  I2PDF_SetBorderColor_Int(0, 300, -5);  // clamped: green
  I2PDF_AddImage(pic.c_str());
  char msg[256] = {};
  ASSERT_EQ(I2PDF_MakePDF(pdf.c_str(), 0, msg, sizeof msg), 0) << msg;
  // At the default 72 dpi a pixel is a point.
  const auto sizes = poppler::page_sizes(pdf);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_NEAR(sizes[0].first, 40 + 10 + 30, 0.01);
  EXPECT_NEAR(sizes[0].second, 30 + 20 + 40, 0.01);
  const poppler::Rendered r = poppler::render(pdf, 1, dir.path("r"), 72);
  ASSERT_EQ(r.w, 80);
  ASSERT_EQ(r.h, 90);
  auto colour = [&](int x, int y) { return image_fixtures::Bytes(r.at(x, y), r.at(x, y) + 3); };
  const image_fixtures::Bytes green = {0, 255, 0}, white = {255, 255, 255}, blue = {0, 0, 255};
  // The picture spans x 10 to 49 and y 20 to 49, so each sample point lies inside one of the
  // borders.
  EXPECT_EQ(colour(5, 45), green) << "left border";
  EXPECT_EQ(colour(75, 45), green) << "right border";
  EXPECT_EQ(colour(30, 10), green) << "top border";
  EXPECT_EQ(colour(30, 80), green) << "bottom border";
  // The point (15, 35) is picture column 5 (transparent, so white); (40, 35) is column 30 (blue).
  EXPECT_EQ(colour(15, 35), white) << "transparent part over white";
  EXPECT_EQ(colour(40, 35), blue);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"d.pdf", "p.png"})) << "images kept unless asked";
}

TEST(ImagePdf, NothingIsDeletedOrWrittenWhenTheDocumentFails) {
  test_dirs::TempDir dir("pdf2");
  const std::string pic = dir.path("p.png");
  write_file(pic, image_fixtures::make_png(fixtures::solid_rgba(4, 4, 1, 2, 3, 255), 4, 4));
  const std::string junk = dir.path("junk.png");
  // Three bytes are not a readable PNG.
  write_file(junk, {1, 2, 3});
  I2PDF_SilentRunning();
  I2PDF_DeleteImagesOnConvert();
  I2PDF_AddImage(junk.c_str());
  // The only image is unreadable, so it returns 2 and deletes nothing.
  EXPECT_EQ(I2PDF_MakePDF(dir.path("d.pdf").c_str(), 0, nullptr, 0), 2) << "no readable image";
  I2PDF_AddImage(pic.c_str());
  // An output path in a missing folder returns 4, and neither image is deleted.
  EXPECT_EQ(I2PDF_MakePDF(dir.path("no/such/folder/d.pdf").c_str(), 0, nullptr, 0), 4);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"junk.png", "p.png"}));
  EXPECT_EQ(I2PDF_MakePDF(dir.path("d.pdf").c_str(), 0, nullptr, 0), 0);
  // After a successful run only the image that was read is deleted.
  EXPECT_EQ(dir.files(), (std::set<std::string>{"d.pdf", "junk.png"})) << "the unread file is kept";
}

}  // namespace
