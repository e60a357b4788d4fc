// Alpha operations on layers and on RGBA32 buffers, and the blob layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"

namespace layer_alpha_test {

using namespace mrl;

namespace {

// A 6 x 5 page, so every loop below runs over 30 pixels and each RGBA32 buffer holds 120 bytes.
constexpr int32_t kW = 6, kH = 5;
// The one slot under test. SetUp never creates slot kSlot + 1, so the tests use it as an empty
// slot.
constexpr int32_t kSlot = 9;

class LayerAlphaTest : public ::testing::Test {
 protected:
  // Rebuilds the page and the ramp from nothing, and the tests call it again midway to get the
  // untouched ramp back. Every slot record and the current number are reset first, so no layer
  // from an earlier test is current until MRL_SetLayer is called.
  void SetUp() override {
    MRL_DeleteImage();
    for (auto& rec : g_layers.slots) rec = LayerRecord{};
    g_layers.current_number = 0;
    MRL_CreateImage(nullptr, kW, kH, 5, 32);
    ASSERT_EQ(MRL_CreateLayer(kSlot, kW, kH), 1);
    // A ramp: every pixel different, alpha through the whole range.
    for (int32_t i = 0; i < kW * kH; ++i) {
      uint16_t* p = pixel(i);
      // Worked ends of the ramp: pixel 29 has red 60900, green 65535 - 49300 = 16235 and alpha 29
      // x 2259 = 65511. Alpha therefore runs from 0 to near 65535 without wrapping.
      p[0] = static_cast<uint16_t>(i * 2100);
      p[1] = static_cast<uint16_t>(65535 - i * 1700);
      p[2] = static_cast<uint16_t>((i * 7919) & 0xFFFF);
      p[3] = static_cast<uint16_t>(i * 2259);
    }
    // Snapshot of the whole plane, taken after the ramp is written. old() and unchanged() compare
    // against it, so it must be retaken whenever the plane is rebuilt.
    before_.assign(layer().pixels, layer().pixels + kW * kH * 4);
  }
  void TearDown() override { MRL_DeleteImage(); }
  static LayerRecord& layer() { return g_layers.slots[kSlot]; }
  static uint16_t* pixel(int32_t i) { return layer().pixels + int64_t{i} * 4; }
  uint16_t old(int32_t i, int c) const { return before_[i * 4 + c]; }
  bool unchanged() const {
    return std::equal(before_.begin(), before_.end(), layer().pixels);
  }
  // Packed RGBA32 data: red is 3i (mod 256), green is 50 on even pixels and 40 on odd ones, and
  // blue is 60. Alpha is 0 on every third pixel (0, 3, 6, ...) and otherwise 11i cut to a byte, so
  // pixel 1 is (3, 40, 60, 11).
  static std::vector<uint8_t> buffer32(int32_t n) {
    std::vector<uint8_t> b(n * 4);
    for (int32_t i = 0; i < n; ++i) {
      b[i * 4 + 0] = static_cast<uint8_t>(i * 3);
      b[i * 4 + 1] = static_cast<uint8_t>(i % 2 ? 40 : 50);
      b[i * 4 + 2] = 60;
      b[i * 4 + 3] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i * 11);
    }
    return b;
  }
  std::vector<uint16_t> before_;
};

TEST_F(LayerAlphaTest, InvertAndSetAlphaTouchOnlyAlpha) {
  MRL_InvertAlpha(kSlot);
  for (int32_t i = 0; i < kW * kH; ++i) {
    ASSERT_EQ(pixel(i)[3], 0xFFFF - old(i, 3));
    ASSERT_EQ(pixel(i)[0], old(i, 0));
  }
  MRL_SetLayerAlpha(kSlot, 0xFFFF);
  for (int32_t i = 0; i < kW * kH; ++i) ASSERT_EQ(pixel(i)[3], 0xFFFF);
  // 0x12345 keeps only its low 16 bits, 0x2345, and colours are left alone.
  MRL_SetLayerAlpha(kSlot, 0x12345);  // the 16-bit value counts
  EXPECT_EQ(pixel(3)[3], 0x2345);
  EXPECT_EQ(pixel(3)[2], old(3, 2));
}

TEST_F(LayerAlphaTest, NormalizeMovesOpacityIntoAlphaForColourModesOnly) {
  // Opacity 50 is stored as 128 of 256. Normalising folds it into alpha, so each alpha halves
  // (pixel 29: 65511 / 2 = 32755) and opacity returns to 256.
  MRL_SetLayerOptions(kSlot, 1, 0, 50, "Normal");
  ASSERT_EQ(layer().opacity, 128);
  MRL_NormalizeLayerAlpha(kSlot);
  for (int32_t i = 0; i < kW * kH; ++i) ASSERT_EQ(pixel(i)[3], old(i, 3) / 2);
  EXPECT_EQ(layer().opacity, 256);

  // Restarts from the ramp. Under the "Alpha Normal" mode the same call must leave both the plane
  // and the opacity as they were.
  SetUp();
  MRL_SetLayerOptions(kSlot, 1, 0, 50, "Alpha Normal");
  MRL_NormalizeLayerAlpha(kSlot);
  EXPECT_TRUE(unchanged());
  EXPECT_EQ(layer().opacity, 128);
}

TEST_F(LayerAlphaTest, SetColorAlphaRecoloursNearlyTransparentPixelsOfTheCurrentLayer) {
  // Alpha 255 and alpha 256 sit on either side of the threshold: the first pixel is recoloured and
  // the second is not.
  pixel(0)[3] = 255;
  pixel(1)[3] = 256;
  MRL_SetColorAlpha(1, 2, 3);  // no current layer yet: nothing
  EXPECT_EQ(pixel(0)[0], old(0, 0));
  MRL_SetLayer(kSlot);
  // Colour bytes widen by x 257, so 0x101 (low byte 1) gives 257, 2 gives 514 and 3 gives 771. The
  // recoloured pixel's alpha becomes 0.
  MRL_SetColorAlpha(0x101, 2, 3);  // the low byte of each value counts
  EXPECT_EQ(pixel(0)[0], 257);
  EXPECT_EQ(pixel(0)[1], 2 * 257);
  EXPECT_EQ(pixel(0)[2], 3 * 257);
  EXPECT_EQ(pixel(0)[3], 0);
  EXPECT_EQ(pixel(1)[0], old(1, 0));
  EXPECT_EQ(pixel(1)[3], 256);
}

TEST_F(LayerAlphaTest, SlotOperationsRefuseBadOrEmptySlots) {
  // -1 and 272 are expected to be refused as out of range, and kSlot + 1 holds no layer. None of
  // the four calls may touch slot 9.
  for (int32_t bad : {-1, 272, kSlot + 1}) {
    MRL_InvertAlpha(bad);
    MRL_SetLayerAlpha(bad, 0);
    MRL_NormalizeLayerAlpha(bad);
    MRL_CreateBlobFromImage(bad, 1);
  }
  EXPECT_TRUE(unchanged());
}

TEST_F(LayerAlphaTest, BufferOperations) {
  const int32_t n = kW * kH;
  const std::vector<uint8_t> src = buffer32(n);

  std::vector<uint8_t> b = src;
  // This call takes no size and covers the page, here 30 pixels.
  MRL_InvertAlpha_RGBA32(b.data());  // page-sized
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(b[i * 4 + 3], 255 - src[i * 4 + 3]);

  b = src;
  MRL_SetColorAlphaRGBABuf(b.data(), kW, kH, 7, 8, 9);
  for (int32_t i = 0; i < n; ++i) {
    const bool clear = src[i * 4 + 3] == 0;
    ASSERT_EQ(b[i * 4 + 0], clear ? 7 : src[i * 4 + 0]);
    ASSERT_EQ(b[i * 4 + 2], clear ? 9 : src[i * 4 + 2]);
    ASSERT_EQ(b[i * 4 + 3], src[i * 4 + 3]);
  }

  b = src;
  // A size of 2 x 3 means the first six packed pixels, not a rectangle on the 6-wide page. Alpha
  // is never written.
  MRL_SetColorRGBABuf(b.data(), 2, 3, 7, 8, 9);  // only the first 2 x 3 pixels
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(b[i * 4 + 1], i < 6 ? 8 : src[i * 4 + 1]);
    ASSERT_EQ(b[i * 4 + 3], src[i * 4 + 3]);
  }

  b = src;
  // Only pixel 1 has red 3, green 40 and blue 60, because red 3i comes back to 3 only at i = 86.
  // So only pixel 1's alpha drops to 0.
  MRL_SetAlphaFromRGBAImageColor(b.data(), 3, 40, 60);  // matches pixel 1 only
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(b[i * 4 + 3], i == 1 ? 0 : src[i * 4 + 3]);

  b = src;
  SetAlphaRGBA32(b.data(), kW, kH, 200);
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(b[i * 4 + 3], 200);

  // Null buffers and sizes without pixels do nothing.
  MRL_InvertAlpha_RGBA32(nullptr);
  MRL_SetColorAlphaRGBABuf(nullptr, kW, kH, 1, 2, 3);
  MRL_SetColorRGBABuf(nullptr, kW, kH, 1, 2, 3);
  MRL_SetAlphaFromRGBAImageColor(nullptr, 1, 2, 3);
  SetAlphaRGBA32(nullptr, kW, kH, 0);
  b = src;
  // Negative or zero sizes must write nothing, which the check confirms by comparing the whole
  // buffer with src.
  MRL_SetColorRGBABuf(b.data(), -2, 3, 7, 8, 9);
  MRL_SetColorAlphaRGBABuf(b.data(), 3, -2, 7, 8, 9);
  SetAlphaRGBA32(b.data(), 0, kH, 9);
  EXPECT_EQ(b, src);
}

// The blob rules written out directly, in double precision.
void reference_blob(const uint16_t in[4], int32_t mode, int32_t out[4]) {
  const int32_t l = (in[0] + in[1] + in[2]) / 3;
  for (int c = 0; c < 3; ++c) {
    if (mode != 1) {
      out[c] = 0x7FFF;
    } else if (l < 32767) {
      out[c] = static_cast<int32_t>(in[c] + (65535 - in[c]) * ((32767.0 - l) / 65534.0));
    } else {
      out[c] = static_cast<int32_t>(in[c] - in[c] * ((l - 32767.0) / 65534.0));
    }
  }
  out[3] = in[3] > 8191 ? static_cast<int32_t>(l * 0.843 + 10239) : in[3];
}

TEST_F(LayerAlphaTest, BlobFromImage) {
  // Fixed points first: black lightens to mid grey, white darkens to it.
  const struct {
    uint16_t in[4];
    int32_t mode;
    int32_t want[4];
  } cases[] = {
      {{0, 0, 0, 65535}, 1, {32767, 32767, 32767, 10239}},
      {{65535, 65535, 65535, 8191}, 1, {32767, 32767, 32767, 8191}},
      {{32767, 32767, 32767, 8192}, 1, {32767, 32767, 32767, 37861}},
      {{100, 200, 300, 9000}, 0, {0x7FFF, 0x7FFF, 0x7FFF, 10407}},
  };
  // Worked values. Black gives 65535 x 32767 / 65534 = 32767.5, truncated to 32767, with alpha
  // 10239. White gives 65535 - 32768.5, or 32766, which is within tolerance. Mid grey takes the
  // darkening branch with factor 0 and alpha 32767 x 0.843 + 10239 = 37861. Mode 0 with l = 200
  // gives flat colour and alpha 10407.
  for (const auto& c : cases) {
    for (int k = 0; k < 4; ++k) pixel(0)[k] = c.in[k];
    MRL_CreateBlobFromImage(kSlot, c.mode);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixel(0)[k], c.want[k], 1) << k;
  }
  // Every pixel of the ramp against the rules, within one unit of single precision.
  for (int32_t mode : {1, 2}) {
    // The previous pass rewrote the plane in place, so the ramp is rebuilt before each mode is
    // checked against the snapshot.
    SetUp();
    MRL_CreateBlobFromImage(kSlot, mode);
    for (int32_t i = 0; i < kW * kH; ++i) {
      int32_t want[4];
      reference_blob(&before_[i * 4], mode, want);
      for (int k = 0; k < 4; ++k) ASSERT_NEAR(pixel(i)[k], want[k], 1) << i << " " << k;
    }
  }
}

}  // namespace

}  // namespace layer_alpha_test
