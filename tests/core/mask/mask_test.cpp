// Selection mask and texture: stored values, whole-mask operations, marking,
// buffer operations and the texture plane, on a small page set up directly.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "support/threads.h"

namespace mask_test {

namespace {

using namespace mrl;

constexpr int32_t kW = 5, kH = 3, kN = kW * kH;
constexpr int32_t kSlot = 2;

// A kW x kH page with its mask (all 0xFFFF) and slot kSlot current with a
// page-sized plane; everything is given back and reset afterwards.
class MaskPage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_page_ = g_page;
    saved_mask_ = g_mask;
    g_page.width = kW;
    g_page.height = kH;
    g_page.row_stride = kW * 4;
    g_mask.mask = x_NewShortUndoReduce(kN);
    g_mask.texture = nullptr;
    ASSERT_NE(g_mask.mask, nullptr);
    std::fill_n(g_mask.mask, kN, uint16_t{0xFFFF});
    LayerRecord& s = g_layers.slots[kSlot];
    s.pixels = x_NewShortUndoReduce(int64_t{kN} * 4);
    ASSERT_NE(s.pixels, nullptr);
    std::fill_n(s.pixels, kN * 4, uint16_t{0});
    s.width = kW;
    s.height = kH;
    s.row_stride = kW * 4;
    g_layers.current = &s;
    g_layers.current_number = kSlot;
  }
  void TearDown() override {
    heap_free(g_mask.mask);
    delete_texture();
    for (LayerRecord& s : g_layers.slots) {
      heap_free(s.pixels);
      s = LayerRecord{};
    }
    g_layers.current = nullptr;
    g_layers.current_number = 0;
    g_mask = saved_mask_;
    g_page = saved_page_;
  }

  uint16_t* mask() { return g_mask.mask; }
  uint16_t* px(int32_t i) { return g_layers.slots[kSlot].pixels + i * 4; }
  void fill_mask(uint16_t v) { std::fill_n(g_mask.mask, kN, v); }
  void set_layer_pixel(int32_t i, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    uint16_t* p = px(i);
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
  // A page-sized RGBA32 image filled with one pixel.
  static std::vector<uint8_t> rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> v(kN * 4);
    for (int32_t i = 0; i < kN; ++i) {
      v[i * 4] = r, v[i * 4 + 1] = g, v[i * 4 + 2] = b, v[i * 4 + 3] = a;
    }
    return v;
  }

 private:
  PageGeometry saved_page_;
  MaskState saved_mask_;
};

// ---- stored-value rules ----

TEST(MaskValues, GreyToMaskAndMarkValue) {
  struct { int64_t grey; uint16_t mask; } grey_cases[] = {
      {0, 0xFFFF}, {255, 0xFFFF}, {256, 65024}, {1000, 64280},
      {65280, 0}, {65281, 0}, {65535, 0}, {-5, 0xFFFF},
  };
  for (const auto& c : grey_cases) EXPECT_EQ(grey_to_mask(c.grey), c.mask) << c.grey;

  struct { int32_t amount; uint16_t value; } mark_cases[] = {
      {0, 0xFF00}, {255, 0}, {128, 0x7F00}, {1, 0xFE00}, {256, 0xFF00},  // low 16 bits
  };
  for (const auto& c : mark_cases) EXPECT_EQ(mark_value(c.amount), c.value) << c.amount;

  struct { int32_t percent, t; } tol_cases[] = {
      {0, 0}, {1, 2}, {10, 25}, {50, 128}, {99, 253}, {100, 256}, {-1, -2}, {2000000000, 65536},
  };
  for (const auto& c : tol_cases) EXPECT_EQ(range_tolerance(c.percent), c.t) << c.percent;
}

// ---- flags and options ----

TEST_F(MaskPage, FlagsAndOptions) {
  MRL_SetMaskOptions(1, 2, 255, 0, 128, 7, 1);
  const MaskOptions& o = g_mask.options;
  EXPECT_EQ(o.first_r, 0x100);
  EXPECT_EQ(o.first_g, 0x200);
  EXPECT_EQ(o.first_b, 0xFF00);
  EXPECT_EQ(o.second_r, 0);
  EXPECT_EQ(o.second_g, 0x8000);
  EXPECT_EQ(o.second_b, 0x700);
  EXPECT_EQ(o.solid, 1);

  MRL_DisplayMask(1);
  EXPECT_EQ(g_mask.displayed, 1);
  MRL_DisplayMask(0x100);  // only the low byte counts
  EXPECT_EQ(g_mask.displayed, 0);
  MRL_EnableMask(0x201);
  EXPECT_EQ(g_mask.enabled, 1);
  MRL_EnableMask(0);
  EXPECT_EQ(g_mask.enabled, 0);
  g_mask.mask_maker = 0;
  MRL_SetMaskMakerOn();
  EXPECT_EQ(g_mask.mask_maker, 1);
}

// ---- whole-mask operations ----

TEST_F(MaskPage, ClearMaskWritesGreyToMaskEverywhere) {
  struct { int32_t r, g, b; uint16_t expect; } cases[] = {
      {0, 0, 0, 0xFFFF},
      {65280, 65280, 65280, 0},
      {65535, 65535, 65535, 0},
      {255, 256, 257, 65024},  // grey 256
      {0, 0, 767, 0xFFFF},     // grey 255
      {0, 0, 768, 65024},      // grey 256
  };
  for (const auto& c : cases) {
    fill_mask(0x1234);
    MRL_ClearMask(c.r, c.g, c.b);
    for (int32_t i = 0; i < kN; ++i) ASSERT_EQ(mask()[i], c.expect) << c.r << "," << c.g;
  }
}

TEST_F(MaskPage, InvertMaskIsItsOwnInverse) {
  const uint16_t vals[kN] = {0, 1, 0xFF00, 0xFFFF, 0x8000, 0x7FFF, 12345};
  std::memcpy(mask(), vals, sizeof vals);
  MRL_InvertMask();
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], 0xFFFF - vals[i]);
  MRL_InvertMask();
  EXPECT_EQ(std::memcmp(mask(), vals, sizeof vals), 0);
}

TEST_F(MaskPage, SaveMaskWritesInverseHighByteGrey) {
  struct { uint16_t m; uint8_t grey; } cases[] = {
      {0xFFFF, 0}, {0xFF80, 0}, {0xFF00, 0}, {0xFEFF, 1}, {0x7F00, 128}, {0x00FF, 255}, {0, 255},
  };
  const int32_t stride = kW * 3 + 2;  // padding bytes stay untouched
  for (const auto& c : cases) {
    fill_mask(c.m);
    std::vector<uint8_t> img(static_cast<size_t>(stride) * kH, 0xAA);
    MRL_SaveMask(img.data(), stride);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW * 3; ++x) ASSERT_EQ(img[y * stride + x], c.grey) << c.m;
      EXPECT_EQ(img[y * stride + kW * 3], 0xAA);
      EXPECT_EQ(img[y * stride + kW * 3 + 1], 0xAA);
    }
  }
}

TEST_F(MaskPage, LoadMaskReadsGreyImage) {
  struct { uint8_t r, g, b; uint16_t m; } cases[] = {
      {0, 0, 0, 0xFFFF}, {255, 255, 255, 0}, {128, 128, 128, 0x7F00},
      {1, 2, 3, 0xFD00},  // grey 2
      {0, 0, 2, 0xFFFF},  // grey 0
      {0, 0, 3, 0xFE00},  // grey 1
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> img(kN * 3);
    for (int32_t i = 0; i < kN; ++i) img[i * 3] = c.r, img[i * 3 + 1] = c.g, img[i * 3 + 2] = c.b;
    fill_mask(0x1234);
    MRL_LoadMask(img.data(), kW * 3, kW, kH);
    for (int32_t i = 0; i < kN; ++i) ASSERT_EQ(mask()[i], c.m);
  }
  // Save then load keeps the high byte; the low byte is lost (0xFF80 comes back 0xFFFF).
  const uint16_t vals[kN] = {0xFF80, 0x1234, 0, 0xFFFF, 0x7F00};
  std::memcpy(mask(), vals, sizeof vals);
  std::vector<uint8_t> img(kN * 3);
  MRL_SaveMask(img.data(), kW * 3);
  MRL_LoadMask(img.data(), kW * 3, kW, kH);
  EXPECT_EQ(mask()[0], 0xFFFF);
  EXPECT_EQ(mask()[1], 0x1200);
  EXPECT_EQ(mask()[2], 0);
  EXPECT_EQ(mask()[3], 0xFFFF);
  EXPECT_EQ(mask()[4], 0x7F00);
}

TEST_F(MaskPage, LoadMaskKeepsOutsidePixelsAndClipsToThePage) {
  // A smaller image changes only its own rows and columns.
  std::vector<uint8_t> white(kN * 3, 255);
  MRL_LoadMask(white.data(), 2 * 3, 2, 2);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      EXPECT_EQ(mask()[y * kW + x], (x < 2 && y < 2) ? 0 : 0xFFFF) << x << "," << y;

  // A larger claimed size writes the page only (the sanitizer build catches
  // any write past the mask).
  const int32_t bw = kW + 4, bh = kH + 6;
  std::vector<uint8_t> big(static_cast<size_t>(bw) * 3 * bh, 255);
  fill_mask(0xFFFF);
  MRL_LoadMask(big.data(), bw * 3, bw, bh);
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], 0);

  fill_mask(0xFFFF);
  MRL_LoadMask(white.data(), kW * 3, -1, kH);
  MRL_LoadMask(white.data(), kW * 3, kW, 0);
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], 0xFFFF);
}

TEST_F(MaskPage, CombineMaskModes) {
  struct Case {
    const char* mode;
    uint16_t before;
    uint8_t grey;
    int32_t invert, value;
    uint16_t after;
  } cases[] = {
      {"Add", 0xFFFF, 128, 0, 0, 0x7FFF},
      {"Subtract", 0xFFFF, 128, 0, 0, 0xFFFF},
      {"Replace", 0xFFFF, 128, 0, 0, 0x7F00},
      {"add", 0xFFFF, 128, 0, 0, 0x7FFF},       // other names act as Add
      {nullptr, 0xFFFF, 128, 0, 0, 0x7FFF},
      {"Add", 0x1000, 128, 0, 0, 0},            // stops at 0
      {"Subtract", 0x1000, 128, 0, 0, 0x9000},
      {"Subtract", 0x9000, 255, 0, 0, 0xFFFF},  // stops at 0xFFFF
      {"Replace", 0x1234, 255, 0, 0, 0},
      {"Add", 0x1234, 0, 0, 0, 0x1234},         // black changes nothing
      {"Subtract", 0x1234, 0, 0, 0, 0x1234},
      {"Replace", 0x1234, 0, 0, 0, 0x1234},
      // invert 1: grey 0 becomes the value, every other grey 0
      {"Add", 0xFFFF, 0, 1, 200, 0xFFFF - (200 << 8)},
      {"Add", 0xFFFF, 90, 1, 200, 0xFFFF},
      {"Replace", 0xFFFF, 0, 1, 200, 0xFF00 - (200 << 8)},
      {"Add", 0x1234, 0, 1, 0, 0x1234},
      {"Add", 0xFFFF, 0, 0x101, 200, 0xFFFF - (200 << 8)},  // low byte of invert is 1
      {"Add", 0xFFFF, 0, 2, 200, 0xFFFF},                  // only 1 inverts
      // a value above 255 must not wrap Replace below 0
      {"Replace", 0xFFFF, 0, 1, 300, 0},
      {"Add", 0xFFFF, 0, 1, 300, 0},
      {"Subtract", 0x0100, 0, 1, 300, 0xFFFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> img(kN * 3, c.grey);
    fill_mask(c.before);
    MRL_CombineMask(img.data(), kW * 3, c.invert, c.value, c.mode);
    for (int32_t i = 0; i < kN; ++i)
      ASSERT_EQ(mask()[i], c.after) << (c.mode ? c.mode : "null") << " grey " << int(c.grey)
                                    << " invert " << c.invert << " value " << c.value;
  }
}

TEST_F(MaskPage, CombineMaskPerPixelWithStride) {
  // Pixel-wise: a row stride wider than the image, mixed greys.
  const int32_t stride = kW * 3 + 3;
  std::vector<uint8_t> img(static_cast<size_t>(stride) * kH, 0);
  for (int32_t y = 0; y < kH; ++y) {
    img[y * stride + 3 * 1] = img[y * stride + 3 * 1 + 1] = img[y * stride + 3 * 1 + 2] = 100;
    img[y * stride + kW * 3] = 255;  // padding must not be read as a pixel
  }
  MRL_CombineMask(img.data(), stride, 0, 0, "Replace");
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      EXPECT_EQ(mask()[y * kW + x], x == 1 ? 0xFF00 - (100 << 8) : 0xFFFF);
}

// ---- masks from and to the current layer ----

TEST_F(MaskPage, MaskFromLayerGreyLumaAlpha) {
  struct { uint16_t r, g, b, a; uint16_t grey, luma, alpha; } cases[] = {
      {0, 0, 0, 0x1234, 0xFFFF, 0xFFFF, 0x1234},
      {0xFF00, 0xFF00, 0xFF00, 0xFFFF, 0, 0, 0xFFFF},
      {0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0},
      {0x8000, 0x4000, 0x1000, 0x8000,
       static_cast<uint16_t>(65280 - (0x8000 + 0x4000 + 0x1000) / 3),
       static_cast<uint16_t>(65280 - ((3 * 0x8000 + 4 * 0x4000 + 0x1000) >> 3)), 0x8000},
      {0, 0xFFFF, 0, 7, static_cast<uint16_t>(65280 - 21845),
       static_cast<uint16_t>(65280 - ((4 * 65535) >> 3)), 7},
      {0, 0, 767, 1, 0xFFFF, 0xFFFF, 1},            // grey 255, luma 95: paintable
      {0, 0, 2048, 2, 65280 - 682, 65280 - 256, 2},  // grey 682, luma 256
  };
  int32_t i = 0;
  for (const auto& c : cases) set_layer_pixel(i++, c.r, c.g, c.b, c.a);
  MRL_CreateMaskFromImage();
  for (i = 0; i < 7; ++i) EXPECT_EQ(mask()[i], cases[i].grey) << i;
  MRL_CreateMaskFromImageLuma();
  for (i = 0; i < 7; ++i) EXPECT_EQ(mask()[i], cases[i].luma) << i;
  MRL_CreateMaskFromAlpha();
  for (i = 0; i < 7; ++i) EXPECT_EQ(mask()[i], cases[i].alpha) << i;
}

TEST_F(MaskPage, ImageAndAlphaFromMask) {
  const uint16_t vals[5] = {0, 0xFFFF, 0x00FF, 0x8000, 0x0100};
  std::memcpy(mask(), vals, sizeof vals);
  for (int32_t i = 0; i < kN; ++i) set_layer_pixel(i, 11, 22, 33, 0x9000);

  struct { int32_t kind; uint16_t alpha[5]; } kinds[] = {
      {0, {0, 0xFFFF, 0x00FF, 0x8000, 0x0100}},
      {1, {0x9000, 0xFFFF, 0x90FF, 0xFFFF, 0x9100}},
      {2, {0x9000, 0, 0x8F01, 0x1000, 0x8F00}},
      {3, {0x9000, 0x9000, 0x9000, 0x9000, 0x9000}},
      {-1, {0x9000, 0x9000, 0x9000, 0x9000, 0x9000}},
  };
  for (const auto& k : kinds) {
    for (int32_t i = 0; i < kN; ++i) px(i)[3] = 0x9000;
    MRL_CreateAlphaFromMask(k.kind);
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(px(i)[3], k.alpha[i]) << "kind " << k.kind << " pixel " << i;
      EXPECT_EQ(px(i)[0], 11);  // colour untouched
      EXPECT_EQ(px(i)[2], 33);
    }
  }

  MRL_CreateImageFromMask();
  const uint16_t grey[5] = {0xFF00, 0, 0xFF00, 0x7FFF, 0xFEFF};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(px(i)[0], grey[i]) << i;
    EXPECT_EQ(px(i)[1], grey[i]);
    EXPECT_EQ(px(i)[2], grey[i]);
    EXPECT_EQ(px(i)[3], 0xFFFF);
  }
}

TEST_F(MaskPage, LayerOperationsNeedAPageSizedCurrentLayer) {
  set_layer_pixel(0, 0xFF00, 0xFF00, 0xFF00, 0x1111);
  // No current layer.
  g_layers.current = nullptr;
  MRL_CreateMaskFromImage();
  MRL_CreateMaskFromAlpha();
  MRL_CreateImageFromMask();
  MRL_CreateAlphaFromMask(0);
  EXPECT_EQ(mask()[0], 0xFFFF);
  EXPECT_EQ(px(0)[3], 0x1111);
  // A current layer of another size is skipped.
  g_layers.current = &g_layers.slots[kSlot];
  g_layers.slots[kSlot].width = kW - 1;
  MRL_CreateMaskFromImageLuma();
  MRL_CreateImageFromMask();
  MRL_CreateAlphaFromMask(0);
  EXPECT_EQ(mask()[0], 0xFFFF);
  EXPECT_EQ(px(0)[0], 0xFF00);
  EXPECT_EQ(px(0)[3], 0x1111);
}

// ---- marking from images ----

TEST_F(MaskPage, MarkingByKeyColourFloodAndDiff) {
  // RGBA32 key colour: alpha is not compared.
  auto img = rgba(10, 20, 30, 0);
  img[4 * 1 + 3] = 255;
  img[4 * 2 + 0] = 11;
  img[4 * 3 + 2] = 31;
  MRL_CreateMaskFromRGBAImageColor(img.data(), 10, 20, 30, 0);
  EXPECT_EQ(mask()[0], 0xFF00);  // amount 0 gives 0xFF00, not 0xFFFF
  EXPECT_EQ(mask()[1], 0xFF00);
  EXPECT_EQ(mask()[2], 0xFFFF);
  EXPECT_EQ(mask()[3], 0xFFFF);
  fill_mask(0xFFFF);
  MRL_CreateMaskFromRGBAImageColor(img.data(), 10, 20, 30 + 256, 255);  // no byte equals 286
  EXPECT_EQ(mask()[0], 0xFFFF);

  // RGB24 key colour, rows of page width x 3.
  std::vector<uint8_t> rgb(kN * 3, 0);
  rgb[3 * (kN - 1)] = 200, rgb[3 * (kN - 1) + 1] = 100, rgb[3 * (kN - 1) + 2] = 50;
  fill_mask(0x4444);
  MRL_CreateMaskFromRGB24ImageColor(rgb.data(), 200, 100, 50, 255);
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], i == kN - 1 ? 0 : 0x4444);

  // Flood map: only bytes exactly 1.
  std::vector<uint8_t> map(kN, 0);
  map[0] = 1, map[1] = 2, map[2] = 255, map[3] = 1;
  fill_mask(0xFFFF);
  MRL_CreateMaskFromFloodMask(map.data(), 128);
  const uint16_t flood[5] = {0x7F00, 0xFFFF, 0xFFFF, 0x7F00, 0xFFFF};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(mask()[i], flood[i]) << i;

  // Difference: any of the four bytes; the value's low 16 bits.
  auto a = rgba(1, 2, 3, 4), b = a;
  b[4 * 1 + 0] ^= 1;
  b[4 * 2 + 1] ^= 1;
  b[4 * 3 + 2] ^= 1;
  b[4 * 4 + 3] ^= 1;
  fill_mask(0xFFFF);
  MRL_CreateMaskFromDiff_RGBA32(a.data(), b.data(), 0x12345);
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], (i >= 1 && i <= 4) ? 0x2345 : 0xFFFF) << i;
}

TEST_F(MaskPage, MarkingByRanges) {
  // Each case: one key, one pixel value, the percent, and whether it is marked.
  enum Kind { Colour, Alpha, Luminance };
  struct Case {
    Kind kind;
    uint8_t r, g, b, a;      // pixel
    int32_t kr, kg, kb, ka;  // key
    int32_t percent;
    bool marked;
  } cases[] = {
      {Colour, 10, 20, 30, 0, 10, 20, 30, 0, 0, true},  // t = 0 matches exact values only
      {Colour, 11, 20, 30, 0, 10, 20, 30, 0, 0, false},
      {Colour, 35, 45, 55, 0, 10, 20, 30, 0, 10, true},  // t = 25
      {Colour, 36, 20, 30, 0, 10, 20, 30, 0, 10, false},
      {Colour, 10, 20, 4, 0, 10, 20, 30, 0, 10, false},  // 26 below on blue
      {Colour, 255, 0, 255, 0, 0, 255, 0, 0, 100, true},  // t = 256 matches every pixel
      {Colour, 10, 20, 30, 0, 10, 20, 30, 0, -1, false},   // negative tolerance: nothing
      {Alpha, 0, 0, 0, 100, 0, 0, 0, 100, 0, true},
      {Alpha, 9, 9, 9, 101, 0, 0, 0, 100, 0, false},
      {Alpha, 0, 0, 0, 228, 0, 0, 0, 100, 50, true},  // t = 128
      {Alpha, 0, 0, 0, 229, 0, 0, 0, 100, 50, false},
      {Alpha, 0, 0, 0, 255, 0, 0, 0, 0, 100, true},
      // luminance compares (R+G+B) div 3 with (r+g+b) div 3
      {Luminance, 30, 0, 0, 0, 0, 0, 32, 0, 0, true},  // 10 vs 10
      {Luminance, 30, 0, 0, 0, 0, 0, 33, 0, 0, false},  // 10 vs 11
      {Luminance, 90, 90, 90, 0, 0, 0, 195, 0, 10, true},  // 90 vs 65, t = 25
      {Luminance, 91, 91, 91, 0, 0, 0, 195, 0, 10, false},
      {Luminance, 255, 255, 255, 0, 0, 0, 0, 0, 100, true},
  };
  for (const Case& c : cases) {
    auto img = rgba(c.r, c.g, c.b, c.a);
    fill_mask(0x3333);
    if (c.kind == Colour)
      MRL_CreateMaskFromRGBAImageColorRange(img.data(), c.kr, c.kg, c.kb, c.percent, 200);
    else if (c.kind == Alpha)
      MRL_CreateMaskFromRGBAImageAlphaRange(img.data(), c.ka, c.percent, 200);
    else
      MRL_CreateMaskFromRGBAImageLuminanceRange(img.data(), c.kr, c.kg, c.kb, c.percent, 200);
    const uint16_t expect = c.marked ? (55 << 8) : 0x3333;
    for (int32_t i = 0; i < kN; ++i)
      ASSERT_EQ(mask()[i], expect) << "kind " << c.kind << " pixel " << int(c.r) << ","
                                   << int(c.g) << "," << int(c.b) << "," << int(c.a)
                                   << " percent " << c.percent;
  }
}

TEST(MaskHue, HueWithinWrapsOnceEachWay) {
  struct { double hp, hk, tol; bool within; } cases[] = {
      {10, 20, 10, true},   {9.5, 20, 10, false},
      {5, 350, 18, true},   // |5 - (350 - 360)| = 15
      {350, 5, 18, true},   // |350 - 360 - 5| = 15
      {5, 350, 14, false},
      {-1, -1, 0, true},    // grey against a grey key
      {17, -1, 18, true},   {18, -1, 18, false},  // hue at most T - 1
      {341, -1, 18, true},  {340, -1, 18, false},  // |hp - 360 + 1| <= T
      {-1, 350, 18, true},  // grey pixel: |-1 - (350 - 360)| = 9
      {725, 0, 18, false},  // wraps once only
  };
  for (const auto& c : cases)
    EXPECT_EQ(hue_within(c.hp, c.hk, c.tol), c.within) << c.hp << " vs " << c.hk << " tol " << c.tol;
}

TEST_F(MaskPage, MarkingByHueRange) {
  // Hues: (255, 0, 51) about 348; (255, 17, 0) 4; (255, 34, 0) 8; (255, 0, 127)
  // about 330.1, (255, 0, 128) about 329.9; yellow 60 and green 120 exactly.
  struct Case {
    uint8_t r, g, b;         // pixel
    int32_t kr, kg, kb;      // key
    int32_t tolerance;       // T = trunc(tolerance * 1.8)
    bool marked;
  } cases[] = {
      {255, 17, 0, 255, 0, 51, 10, true},    // 4 vs 348 across 0: 16 <= 18
      {255, 34, 0, 255, 0, 51, 10, false},   // 20 > 18
      {255, 0, 127, 255, 0, 51, 10, true},   // 17.9
      {255, 0, 128, 255, 0, 51, 10, false},  // 18.1
      {255, 0, 51, 255, 17, 0, 10, true},    // the other way round
      {50, 50, 50, 9, 9, 9, 0, true},        // grey key, grey pixel
      {255, 17, 0, 9, 9, 9, 10, true},       // grey key: 4 <= T - 1
      {255, 0, 51, 9, 9, 9, 10, true},       // and the wrap test: |348 - 359| <= 18
      {255, 255, 0, 9, 9, 9, 33, false},     // 61 > 59
      {255, 255, 0, 9, 9, 9, 34, true},      // 61 <= 61
      {0, 255, 0, 9, 9, 9, 67, false},       // 121 > trunc(120.6): truncated, not rounded
      {0, 255, 0, 9, 9, 9, 68, true},
      {255, 255, 0, 255, 0, 0, 33, false},   // yellow vs red: 60 > 59
      {255, 255, 0, 255, 0, 0, 34, true},
      {0, 0, 255, 255, 0, 0, 100, true},     // blue 240 is 120 from red across 360
      {0, 0, 255, 255, 0, 0, 66, false},     // 120 > 118
  };
  for (const Case& c : cases) {
    auto img = rgba(c.r, c.g, c.b, 0);
    fill_mask(0x3333);
    MRL_CreateMaskFromRGBAImageHueRange(img.data(), c.kr, c.kg, c.kb, c.tolerance, 255);
    for (int32_t i = 0; i < kN; ++i)
      ASSERT_EQ(mask()[i], c.marked ? 0 : 0x3333)
          << int(c.r) << "," << int(c.g) << "," << int(c.b) << " key " << c.kr << "," << c.kg
          << "," << c.kb << " tolerance " << c.tolerance;
  }
}

TEST_F(MaskPage, MarkingByHSLRange) {
  // Key red: h 0, s 1, l 0.5.
  struct Case {
    uint8_t r, g, b;
    double ht, st, lt;
    bool marked;
  } cases[] = {
      {255, 0, 0, 0, 0, 0, true},
      {128, 0, 0, 0, 0, 0.25, true},     // l 0.251: diff 0.249
      {128, 0, 0, 0, 0, 0.24, false},
      {255, 128, 128, 0, 0, 0.26, true},  // l 0.751
      {255, 128, 128, 0, 0, 0.25, false},
      {191, 64, 64, 0, 0.51, 0, true},    // s 0.498, l 0.5
      {191, 64, 64, 0, 0.5, 0, false},
      {255, 251, 0, 0.33, 1, 1, true},    // hue 59.06 <= 59.4: the hue tolerance is not rounded
      {255, 251, 0, 0.328, 1, 1, false},  // 59.04
      {255, 0, 51, 0.07, 1, 1, true},     // hue 348 wraps to 12 <= 12.6
      {255, 0, 51, 0.06, 1, 1, false},
      {100, 100, 100, 0, 1, 1, true},     // grey has hue 0 here
  };
  for (const Case& c : cases) {
    auto img = rgba(c.r, c.g, c.b, 77);
    fill_mask(0x3333);
    MRL_CreateMaskFromRGBAImageHSLRange(img.data(), 255, 0, 0, c.ht, c.st, c.lt, 0);
    for (int32_t i = 0; i < kN; ++i)
      ASSERT_EQ(mask()[i], c.marked ? 0xFF00 : 0x3333)
          << int(c.r) << "," << int(c.g) << "," << int(c.b) << " tol " << c.ht << "/" << c.st
          << "/" << c.lt;
  }
  fill_mask(0x3333);
  MRL_CreateMaskFromRGBAImageHueRange(nullptr, 0, 0, 0, 100, 255);
  MRL_CreateMaskFromRGBAImageHSLRange(nullptr, 0, 0, 0, 1, 1, 1, 255);
  EXPECT_EQ(mask()[0], 0x3333);
}

// ---- buffer operations ----

TEST_F(MaskPage, ApplyMaskToAlphaScalesByHighByte) {
  struct { uint16_t m; uint8_t a, out; } cases[] = {
      {0xFFFF, 200, 200}, {0xFF00, 7, 7},  {0x00FF, 200, 0},
      {0x80FF, 200, (200 * 129) >> 8},     {0x80FF, 255, (255 * 129) >> 8},
      {0x0100, 255, 1},   {0xFE00, 255, 254}, {0x8000, 0, 0},
  };
  for (const auto& c : cases) {
    fill_mask(c.m);
    auto img = rgba(1, 2, 3, c.a);
    MRL_ApplyMaskToAlpha_RGBA32(img.data());
    for (int32_t i = 0; i < kN; ++i) {
      ASSERT_EQ(img[i * 4 + 3], c.out) << std::hex << c.m << " a " << std::dec << int(c.a);
      ASSERT_EQ(img[i * 4 + 0], 1);
    }
  }
}

TEST_F(MaskPage, ApplyMaskToAlphaRectAddressesTheBlockAndClipsToThePage) {
  for (int32_t i = 0; i < kN; ++i) mask()[i] = static_cast<uint16_t>(i % 2 ? 0 : 0xFFFF);
  // A block inside the page: columns 1..3, rows 1..2, stride with padding.
  {
    const int32_t bw = 3, bh = 2, stride = bw * 4 + 4;
    std::vector<uint8_t> blk(static_cast<size_t>(stride) * bh, 200);
    MRL_ApplyMaskToAlphaRect_RGBA32(blk.data(), stride, 1, 1, 3, 2);
    for (int32_t y = 0; y < bh; ++y) {
      for (int32_t x = 0; x < bw; ++x) {
        const int32_t page_i = (y + 1) * kW + (x + 1);
        EXPECT_EQ(blk[y * stride + x * 4 + 3], page_i % 2 ? 0 : 200) << x << "," << y;
        EXPECT_EQ(blk[y * stride + x * 4], 200);
      }
      for (int32_t k = bw * 4; k < stride; ++k) EXPECT_EQ(blk[y * stride + k], 200);
    }
  }
  // A block reaching outside the page on every side: only the page part is
  // touched, still addressed from the block's own corner.
  {
    const int32_t x0 = -2, y0 = -1, x1 = kW + 1, y1 = kH + 2;
    const int32_t bw = x1 - x0 + 1, bh = y1 - y0 + 1, stride = bw * 4;
    std::vector<uint8_t> blk(static_cast<size_t>(stride) * bh, 200);
    MRL_ApplyMaskToAlphaRect_RGBA32(blk.data(), stride, x0, y0, x1, y1);
    for (int32_t by = 0; by < bh; ++by)
      for (int32_t bx = 0; bx < bw; ++bx) {
        const int32_t x = bx + x0, y = by + y0;
        const bool inside = x >= 0 && x < kW && y >= 0 && y < kH;
        const uint8_t expect = (inside && (y * kW + x) % 2) ? 0 : 200;
        EXPECT_EQ(blk[by * stride + bx * 4 + 3], expect) << x << "," << y;
      }
  }
  // Empty rectangles do nothing.
  auto img = rgba(0, 0, 0, 200);
  MRL_ApplyMaskToAlphaRect_RGBA32(img.data(), kW * 4, 0, 2, kW - 1, 1);
  MRL_ApplyMaskToAlphaRect_RGBA32(img.data(), kW * 4, 3, 0, 2, kH - 1);
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(img[i * 4 + 3], 200);
}

// The marking and the alpha scale split the page among threads: every pixel
// is still tested against its own bytes and written once, at its own place.
TEST_F(MaskPage, MarkingAndApplyingGiveOnePictureOnEveryThreadCount) {
  std::vector<uint8_t> img(kN * 4);
  for (int32_t i = 0; i < kN * 4; ++i) img[size_t(i)] = static_cast<uint8_t>(i * 37 % 251);
  std::vector<uint8_t> rgb(kN * 3);
  for (int32_t i = 0; i < kN * 3; ++i) rgb[size_t(i)] = static_cast<uint8_t>(i % 3 == 0 ? i : 7);
  auto run = [&] {
    fill_mask(0x1234);
    MRL_CreateMaskFromRGBAImageColorRange(img.data(), 120, 80, 140, 30, 10);
    MRL_CreateMaskFromRGBAImageHueRange(img.data(), 200, 40, 90, 20, 60);
    MRL_CreateMaskFromRGBAImageHSLRange(img.data(), 30, 200, 90, 0.3, 0.4, 0.4, 110);
    MRL_CreateMaskFromRGB24ImageColor(rgb.data(), 9, 7, 7, 160);
    std::vector<uint8_t> out = img;
    MRL_ApplyMaskToAlpha_RGBA32(out.data());
    std::vector<uint16_t> m(mask(), mask() + kN);
    return std::make_pair(m, out);
  };
  ipltest::use_threads(1);
  const auto one = run();
  for (int32_t threads : {2, 4, 7}) {
    ipltest::use_threads(threads);
    EXPECT_EQ(run(), one) << threads << " threads";
  }
  ipltest::use_threads(0);
  std::set<uint16_t> values(one.first.begin(), one.first.end());
  EXPECT_GE(values.size(), 3u) << "the fixture marks pixels by several of the tests";
}

TEST_F(MaskPage, ReplaceFromAlphaRange) {
  struct { uint8_t a; int32_t alpha, percent; bool replaced; } cases[] = {
      {100, 100, 0, true},  {101, 100, 0, false}, {125, 100, 10, true},
      {74, 100, 10, false}, {0, 255, 100, true},  {255, 0, 100, true},
  };
  for (const auto& c : cases) {
    auto img = rgba(1, 2, 3, c.a);
    MRL_ReplaceFromRGBAImageAlphaRange(img.data(), c.alpha, c.percent, 0x1FF, 9, 8, 255);
    const uint8_t expect[4] = {c.replaced ? uint8_t{0xFF} : uint8_t{1},
                               c.replaced ? uint8_t{9} : uint8_t{2},
                               c.replaced ? uint8_t{8} : uint8_t{3},
                               c.replaced ? uint8_t{255} : c.a};
    for (int32_t i = 0; i < kN; ++i)
      ASSERT_EQ(std::memcmp(&img[i * 4], expect, 4), 0) << int(c.a) << " " << c.percent;
  }
  EXPECT_EQ(mask()[0], 0xFFFF);  // the mask is not involved
}

TEST_F(MaskPage, SetPixelRGB24WritesHighBytesInsideThePageOnly) {
  const int32_t stride = kW * 3 + 1;
  struct { int32_t x, y; bool written; } cases[] = {
      {0, 0, true}, {kW - 1, kH - 1, true}, {2, 1, true},
      {kW, 0, false}, {0, -1, false}, {-1, 0, false}, {0, kH, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> img(static_cast<size_t>(stride) * kH, 0);
    MRL_SetPixelRGB24(img.data(), stride, c.x, c.y, 0xABCD, 0x12FF, 0x00FF);
    size_t nonzero = 0;
    for (uint8_t v : img) nonzero += v != 0;
    if (!c.written) {
      EXPECT_EQ(nonzero, 0u) << c.x << "," << c.y;
      continue;
    }
    const uint8_t* p = &img[c.y * stride + c.x * 3];
    EXPECT_EQ(p[0], 0xAB);
    EXPECT_EQ(p[1], 0x12);
    EXPECT_EQ(p[2], 0x00);
    EXPECT_EQ(nonzero, 2u);
  }
}

// ---- missing buffers and a missing page ----

TEST_F(MaskPage, NullBuffersDoNothing) {
  fill_mask(0x1234);
  MRL_SaveMask(nullptr, kW * 3);
  MRL_LoadMask(nullptr, kW * 3, kW, kH);
  MRL_CombineMask(nullptr, kW * 3, 0, 0, "Replace");
  auto img = rgba(0, 0, 0, 0);
  MRL_CreateMaskFromDiff_RGBA32(nullptr, img.data(), 0);
  MRL_CreateMaskFromDiff_RGBA32(img.data(), nullptr, 0);
  MRL_CreateMaskFromRGBAImageColor(nullptr, 0, 0, 0, 255);
  MRL_CreateMaskFromRGB24ImageColor(nullptr, 0, 0, 0, 255);
  MRL_CreateMaskFromFloodMask(nullptr, 255);
  MRL_CreateMaskFromRGBAImageColorRange(nullptr, 0, 0, 0, 100, 255);
  MRL_CreateMaskFromRGBAImageAlphaRange(nullptr, 0, 100, 255);
  MRL_CreateMaskFromRGBAImageLuminanceRange(nullptr, 0, 0, 0, 100, 255);
  MRL_ApplyMaskToAlphaRect_RGBA32(nullptr, kW * 4, 0, 0, kW - 1, kH - 1);
  MRL_ApplyMaskToAlpha_RGBA32(nullptr);
  MRL_ReplaceFromRGBAImageAlphaRange(nullptr, 0, 100, 1, 1, 1, 1);
  MRL_SetPixelRGB24(nullptr, kW * 3, 0, 0, 1, 1, 1);
  for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], 0x1234);
}

TEST_F(MaskPage, MaskOperationsWithoutAMaskDoNothing) {
  uint16_t* plane = g_mask.mask;
  g_mask.mask = nullptr;
  std::vector<uint8_t> rgb(kN * 3, 255);
  auto img = rgba(0, 0, 0, 200);
  MRL_InvertMask();
  MRL_ClearMask(0, 0, 0);
  MRL_SaveMask(rgb.data(), kW * 3);
  MRL_LoadMask(rgb.data(), kW * 3, kW, kH);
  MRL_CombineMask(rgb.data(), kW * 3, 0, 0, "Add");
  MRL_CreateMaskFromImage();
  MRL_CreateImageFromMask();
  MRL_CreateAlphaFromMask(0);
  MRL_CreateMaskFromRGBAImageColor(img.data(), 0, 0, 0, 255);
  MRL_ApplyMaskToAlpha_RGBA32(img.data());
  g_mask.mask = plane;
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(img[3], 200);
  EXPECT_EQ(px(0)[3], 0);
}

// ---- texture ----

TEST_F(MaskPage, CreateTextureGreyLimitedTo4To250) {
  struct { uint16_t r, g, b; uint8_t t; } cases[] = {
      {0xFFFF, 0xFFFF, 0xFFFF, 250}, {0, 0, 0, 4},        {0x8000, 0x8000, 0x8000, 128},
      {0x0400, 0x0400, 0x0400, 4},   {0x0500, 0x0500, 0x0500, 5},
      {0xFA00, 0xFA00, 0xFA00, 250}, {0xF9FF, 0xF9FF, 0xF9FF, 249},
      {0xFFFF, 0, 0, 85},            {0x0300, 0x0300, 0x0900, 5},  // (3+3+9)<<8 / 3
  };
  int32_t i = 0;
  for (const auto& c : cases) set_layer_pixel(i++, c.r, c.g, c.b, 0);
  MRL_CreateTexture(kSlot);
  ASSERT_NE(g_mask.texture, nullptr);
  for (i = 0; i < 9; ++i) EXPECT_EQ(g_mask.texture[i], cases[i].t) << i;
  for (; i < kN; ++i) EXPECT_EQ(g_mask.texture[i], 4);

  // A second build reuses the plane and recomputes every byte.
  uint8_t* plane = g_mask.texture;
  for (i = 0; i < kN; ++i) set_layer_pixel(i, 0xFFFF, 0xFFFF, 0xFFFF, 0);
  MRL_CreateTexture(kSlot);
  EXPECT_EQ(g_mask.texture, plane);
  for (i = 0; i < kN; ++i) EXPECT_EQ(g_mask.texture[i], 250);

  MRL_DeleteTexture();
  EXPECT_EQ(g_mask.texture, nullptr);
  MRL_DeleteTexture();  // nothing when there is none
  EXPECT_EQ(g_mask.texture, nullptr);
}

TEST_F(MaskPage, CreateTextureLeavesTheStateAloneWithoutAPageSizedPlane) {
  set_layer_pixel(0, 0x8000, 0x8000, 0x8000, 0);
  MRL_CreateTexture(kSlot);
  ASSERT_NE(g_mask.texture, nullptr);
  uint8_t* plane = g_mask.texture;
  ASSERT_EQ(plane[0], 128);

  // Slot without a plane, slot numbers outside the table, a plane of another size.
  MRL_CreateTexture(kSlot + 1);
  MRL_CreateTexture(-1);
  MRL_CreateTexture(kLayerSlots);
  g_layers.slots[kSlot].height = kH + 1;
  MRL_CreateTexture(kSlot);
  g_layers.slots[kSlot].height = kH;
  EXPECT_EQ(g_mask.texture, plane);
  EXPECT_EQ(plane[0], 128);
  EXPECT_EQ(plane[1], 4);

  // Without a texture, a slot without a plane allocates none.
  MRL_DeleteTexture();
  MRL_CreateTexture(kSlot + 1);
  EXPECT_EQ(g_mask.texture, nullptr);
}

TEST_F(MaskPage, CreateTextureAllocationFailureLeavesNoTexture) {
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_SetLastError("");
  MRL_CreateTexture(kSlot);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(g_mask.texture, nullptr);
}

// ---- the texture in the page's writes ----

// A real page with a paper layer (slot 3) whose greys give known texture
// values, and slot 2 current and clear.
class TexturePage : public ::testing::Test {
 protected:
  static constexpr int32_t kTW = 8, kTH = 2, kTN = kTW * kTH;
  // Paper greys (R = G = B) and the texture byte each gives.
  static constexpr uint16_t kGrey[kTW] = {0x0000, 0x0500, 0x2000, 0x4000,
                                          0x7F00, 0x8000, 0xC000, 0xFFFF};
  static constexpr uint8_t kTexture[kTW] = {4, 5, 32, 64, 127, 128, 192, 250};

  void SetUp() override {
    MRL_DeleteImage();
    MRL_CreateImage(nullptr, kTW, kTH, 9, 32);
    ASSERT_EQ(MRL_CreateLayer(2, kTW, kTH), 1);
    ASSERT_EQ(MRL_CreateLayer(3, kTW, kTH), 1);
    MRL_SetLayer(2);
    MRL_Clear(0, 0, 0, 0);
    paint_paper();
    MRL_EnableMask(0);
  }
  void TearDown() override { MRL_DeleteImage(); }

  void paint_paper(uint16_t offset = 0) {
    uint16_t* p = g_layers.slots[3].pixels;
    for (int32_t i = 0; i < kTN; ++i, p += 4) {
      const uint16_t g = static_cast<uint16_t>(kGrey[i % kTW] + offset);
      p[0] = p[1] = p[2] = g;
      p[3] = 0xFFFF;
    }
  }
  // Loads (200, 100, 50, 255) everywhere with apply set into the clear current layer.
  void load_with_apply() {
    MRL_Clear(0, 0, 0, 0);
    std::vector<uint8_t> src(kTN * 4);
    for (int32_t i = 0; i < kTN; ++i)
      src[i * 4] = 200, src[i * 4 + 1] = 100, src[i * 4 + 2] = 50, src[i * 4 + 3] = 255;
    MRL_LoadRGBA32(src.data(), kTW * 4, 1);
  }
  static const uint16_t* cur(int32_t i) { return g_layers.slots[2].pixels + i * 4; }
};

TEST_F(TexturePage, PaperLayerTextureLimitsApplyWrites) {
  // The app's paper: a visible Texturize3 layer that is not current.
  MRL_SetLayerOptions(3, 1, 0, 100, "Texturize3");
  ASSERT_NE(g_mask.texture, nullptr);
  for (int32_t i = 0; i < kTN; ++i) ASSERT_EQ(g_mask.texture[i], kTexture[i % kTW]) << i;

  // High-byte rule on a clear destination: alpha := (255 x c) >> 8, darker paper
  // taking less paint; colour written in full.
  const uint16_t load_alpha[kTW] = {2294, 2804, 16574, 32894, 65024, 0xFF00, 0xFF00, 0xFF00};
  load_with_apply();
  for (int32_t i = 0; i < kTN; ++i) {
    EXPECT_EQ(cur(i)[3], load_alpha[i % kTW]) << "texture " << int(kTexture[i % kTW]);
    EXPECT_EQ(cur(i)[0], 200 << 8);
    EXPECT_EQ(cur(i)[2], 50 << 8);
  }
  // 16-bit rule of the alpha adjustment: a := trunc(a x c / 65535).
  const uint8_t adjusted[kTW] = {7, 9, 63, 127, 253, 255, 255, 255};
  std::vector<uint8_t> buf(kTN * 4, 255);
  MRL_AdjustRGBA32ByMaskAndTexture(buf.data(), kTW, kTH);
  for (int32_t i = 0; i < kTN; ++i) EXPECT_EQ(buf[i * 4 + 3], adjusted[i % kTW]) << i;

  // Texture and an enabled mask of 0x80FF together: texture first, then the mask.
  MRL_EnableMask(1);
  std::fill_n(g_mask.mask, kTN, uint16_t{0x80FF});
  const uint16_t both_alpha[kTW] = {1155, 1412, 8351, 16575, 32765, 32894, 32894, 32894};
  load_with_apply();
  for (int32_t i = 0; i < kTN; ++i) EXPECT_EQ(cur(i)[3], both_alpha[i % kTW]) << i;
  const uint8_t both_adjusted[kTW] = {4, 5, 32, 64, 127, 128, 128, 128};
  std::fill(buf.begin(), buf.end(), uint8_t{255});
  MRL_AdjustRGBA32ByMaskAndTexture(buf.data(), kTW, kTH);
  for (int32_t i = 0; i < kTN; ++i) EXPECT_EQ(buf[i * 4 + 3], both_adjusted[i % kTW]) << i;
  MRL_EnableMask(0);

  // The texture does not follow later changes of the paper until it is rebuilt.
  paint_paper(0x0100);
  EXPECT_EQ(g_mask.texture[0], 4);
  EXPECT_EQ(g_mask.texture[4], 127);

  // Selecting the paper layer drops the texture: apply writes are plain again.
  MRL_SetLayer(3);
  EXPECT_EQ(g_mask.texture, nullptr);
  MRL_SetLayer(2);  // leaving the visible paper layer rebuilds it, from the new greys
  ASSERT_NE(g_mask.texture, nullptr);
  EXPECT_EQ(g_mask.texture[1], 6);
  EXPECT_EQ(g_mask.texture[4], 128);

  // Deleting the texture (the paper commands) leaves plain writes.
  MRL_DeleteTexture();
  load_with_apply();
  for (int32_t i = 0; i < kTN; ++i) EXPECT_EQ(cur(i)[3], 0xFF00) << i;
}

}  // namespace

}  // namespace mask_test
