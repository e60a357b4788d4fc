// Exports that take a caller's buffer with a row stride or a size: a stride
// below the row's bytes or negative, an odd stride or address of a 16-bit
// buffer, and sizes beyond the page, the plane or any buffer the engine could
// hold are refused with the neutral result, so nothing is read or written
// outside the buffer the arguments describe. Each call is a case of its own,
// run on a buffer whose neighbouring pages are inaccessible, once with the
// buffer ending at such a page and once starting at one.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "morlith.h"
#include "morlith/exchange/import_buffer.h"
#include "support/guarded_buffer.h"

namespace caller_buffers_test {

namespace {

constexpr int32_t kW = 8, kH = 6, kSlot = 2;
constexpr int32_t kRow32 = kW * 4, kRow24 = kW * 3, kRow64 = kW * 8;
constexpr size_t kPage64 = size_t(kW) * kH * 8;  // large enough for every case's buffer

// The page every call meets: 8 x 6, slot 2 current and filled, the mask
// enabled, a 3 x 2 import image, a view of the page size.
void page() {
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  MRL_CreateLayer(kSlot, kW, kH);
  MRL_SetLayer(kSlot);
  MRL_Clear(10, 20, 30, 128);
  MRL_EnableMask(1);
  MRL_SetViewSize(kW, kH);
  MRL_SetScale(1, 1.0f);
  uint8_t* px = mrl::CreateNewRGBA(3, 2);
  if (px)
    for (int i = 0; i < 24; ++i) px[i] = uint8_t(i * 9);
}

struct Case {
  const char* what;
  std::function<void(uint8_t* b)> call;  // b: the guarded buffer
};

// A second, ordinary buffer for the calls that take two.
uint8_t* other() {
  static std::vector<uint8_t> b(kPage64 * 4, 0x11);
  return b.data();
}
uint16_t* other16() { return reinterpret_cast<uint16_t*>(other()); }
uint16_t* as16(uint8_t* b) { return reinterpret_cast<uint16_t*>(b); }

std::vector<Case> cases() {
  return {
      // Reads from layers into the caller's buffer.
      {"GetRGBA32Layer stride -1", [](uint8_t* b) { MRL_GetRGBA32Layer(b, -1, kSlot); }},
      {"GetRGBA32Layer stride below the row", [](uint8_t* b) { MRL_GetRGBA32Layer(b, kRow32 - 1, kSlot); }},
      {"GetRGBA32Layer stride INT_MAX", [](uint8_t* b) { MRL_GetRGBA32Layer(b, INT_MAX, kSlot); }},
      {"GetRGBA32 stride -row", [](uint8_t* b) { MRL_GetRGBA32(b, -kRow32); }},
      {"GetRGB24Layer stride below the row", [](uint8_t* b) { MRL_GetRGB24Layer(b, kRow24 - 1, kSlot); }},
      {"GetRGB24 stride -row", [](uint8_t* b) { MRL_GetRGB24(b, -kRow24); }},
      {"GetRGB24FromAlpha stride -1", [](uint8_t* b) { MRL_GetRGB24FromAlpha(b, -1); }},
      {"GetRGBA64Layer odd stride", [](uint8_t* b) { MRL_GetRGBA64Layer(as16(b), kRow64 + 1, kSlot); }},
      {"GetRGBA64Layer odd address", [](uint8_t* b) { MRL_GetRGBA64Layer(as16(b + 1), kRow64, kSlot); }},
      {"GetRGBA64Layer stride -row", [](uint8_t* b) { MRL_GetRGBA64Layer(as16(b), -kRow64, kSlot); }},
      {"GetRGBA64LayerRect stride -row", [](uint8_t* b) { MRL_GetRGBA64LayerRect(as16(b), -kRow64, kSlot, 0, 0, kW, kH); }},
      {"GetRGBA64LayerRect stride below the rect's row",
       [](uint8_t* b) { MRL_GetRGBA64LayerRect(as16(b), 8, kSlot, 0, 0, kW, kH); }},
      {"GetRGBA64LayerRect huge rect", [](uint8_t* b) { MRL_GetRGBA64LayerRect(as16(b), kRow64, kSlot, -5, -5, INT_MAX, INT_MAX); }},
      // Writes into layers from the caller's buffer (reads of it).
      {"LoadRGBA32Layer stride -row", [](uint8_t* b) { MRL_LoadRGBA32Layer(b, -kRow32, kSlot, 0, 0, kW, kH, 0); }},
      {"LoadRGBA32Layer stride below the row", [](uint8_t* b) { MRL_LoadRGBA32Layer(b, kRow32 - 4, kSlot, 0, 0, kW, kH, 1); }},
      {"LoadRGBA32 stride -1", [](uint8_t* b) { MRL_LoadRGBA32(b, -1, 0); }},
      {"LoadRGBA32Into stride 0", [](uint8_t* b) { MRL_LoadRGBA32Into(b, 0, kSlot, 0, 0, kW, kH); }},
      {"LoadRGB24 stride -row", [](uint8_t* b) { MRL_LoadRGB24(b, -kRow24, 0); }},
      {"LoadRGB24ToAlpha stride below the row", [](uint8_t* b) { MRL_LoadRGB24ToAlpha(b, kRow24 - 1, 1); }},
      {"Load stride -row", [](uint8_t* b) { MRL_Load(b, -kRow24, kW, kH); }},
      {"Load stride below its width", [](uint8_t* b) { MRL_Load(b, kRow24, INT_MAX, kH); }},
      {"SetRGBA64Layer odd stride", [](uint8_t* b) { MRL_SetRGBA64Layer(as16(b), kRow64 - 1, kSlot); }},
      {"SetRGBA64Layer stride -row", [](uint8_t* b) { MRL_SetRGBA64Layer(as16(b), -kRow64, kSlot); }},
      // Converters of caller buffers (the guarded one is the destination).
      {"RGBA64RectToRGBA32 stride -8 px", [](uint8_t* b) { MRL_RGBA64RectToRGBA32(other16(), 0, 0, kW, kH, -8, 0, b); }},
      {"RGBA64RectToRGBA32 stride below the rect", [](uint8_t* b) { MRL_RGBA64RectToRGBA32(other16(), 0, 0, kW, kH, 2, 0, b); }},
      {"RGBA64RectToRGBA24 huge width", [](uint8_t* b) { MRL_RGBA64RectToRGBA24(other16(), 0, 0, INT_MAX, kH, kW, 0, b); }},
      {"RGBA64RectToRGBA24 stride -1 px", [](uint8_t* b) { MRL_RGBA64RectToRGBA24(other16(), 0, 0, kW, kH, -1, 0, b); }},
      {"GetRGBA32FromRGBA64Rect stride -row", [](uint8_t* b) { MRL_GetRGBA32FromRGBA64Rect(b, -kRow32, other16(), kRow64, 0, 0, kW, kH); }},
      {"GetRGBA32FromRGBA64Rect odd source stride", [](uint8_t* b) { MRL_GetRGBA32FromRGBA64Rect(b, kRow32, other16(), kRow64 + 1, 0, 0, kW, kH); }},
      {"GetRGBA32FromRGBA64Rect huge height", [](uint8_t* b) { MRL_GetRGBA32FromRGBA64Rect(b, kRow32, other16(), kRow64, 0, 0, kW, INT_MAX); }},
      {"GetRGBA32FromRGBA64 stride below the row", [](uint8_t* b) { MRL_GetRGBA32FromRGBA64(b, kRow32 - 1, kW, kH, other16(), kRow64); }},
      {"GetRGBA32FromRGBA64 source stride -row", [](uint8_t* b) { MRL_GetRGBA32FromRGBA64(b, kRow32, kW, kH, other16(), -kRow64); }},
      {"GetRGB24FromRGBA64Rect stride -row", [](uint8_t* b) { MRL_GetRGB24FromRGBA64Rect(b, -kRow24, other16(), kRow64, 0, 0, kW, kH); }},
      {"GetRGB24FromRGBA64 stride below the row", [](uint8_t* b) { MRL_GetRGB24FromRGBA64(b, kRow24 - 1, other16(), kRow64); }},
      {"RGBAlphaToRGB huge", [](uint8_t* b) { MRL_RGBAlphaToRGB(b, INT_MAX, INT_MAX, other()); }},
      {"RGBToRGBAlpha huge", [](uint8_t* b) { MRL_RGBToRGBAlpha(b, INT_MAX, 3, other()); }},
      {"RGBToRGBA huge", [](uint8_t* b) { MRL_RGBToRGBA(b, 3, INT_MAX, other()); }},
      {"RGBAToRGB huge", [](uint8_t* b) { MRL_RGBAToRGB(b, INT_MAX, INT_MAX, other()); }},
      // Clears and alpha adjustments of caller buffers.
      {"ClearRGBA64 stride -row", [](uint8_t* b) { MRL_ClearRGBA64(as16(b), -kRow64, 1, 2, 3, 4); }},
      {"ClearRGBA64 odd stride", [](uint8_t* b) { MRL_ClearRGBA64(as16(b), kRow64 + 3, 1, 2, 3, 4); }},
      {"ClearRGBA32 stride below the row", [](uint8_t* b) { MRL_ClearRGBA32(b, kRow32 - 1, 1, 2, 3, 4); }},
      {"ClearRGBA32 stride -1", [](uint8_t* b) { MRL_ClearRGBA32(b, -1, 1, 2, 3, 4); }},
      {"ClearRGBA32Buf huge", [](uint8_t* b) { MRL_ClearRGBA32Buf(b, INT_MAX, INT_MAX, 1, 2, 3, 4); }},
      {"AdjustRGBA32ByMaskAndTexture huge", [](uint8_t* b) { MRL_AdjustRGBA32ByMaskAndTexture(b, INT_MAX, INT_MAX); }},
      {"AdjustRGBA32RectByMaskAndTexture huge", [](uint8_t* b) { MRL_AdjustRGBA32RectByMaskAndTexture(b, -5, -5, INT_MAX, 3); }},
      {"AdjustRGBA32PreFilter huge", [](uint8_t* b) { MRL_AdjustRGBA32PreFilter(b, INT_MAX, INT_MAX); }},
      {"AdjustRGBA32PostFilter huge", [](uint8_t* b) { MRL_AdjustRGBA32PostFilter(b, INT_MAX, 2); }},
      {"AdjustRGBA64PreFilter huge", [](uint8_t* b) { MRL_AdjustRGBA64PreFilter(as16(b), 2, INT_MAX); }},
      {"AdjustRGBA64PostFilter huge", [](uint8_t* b) { MRL_AdjustRGBA64PostFilter(as16(b), INT_MAX, INT_MAX); }},
      {"SetColorAlphaRGBABuf huge", [](uint8_t* b) { MRL_SetColorAlphaRGBABuf(b, INT_MAX, INT_MAX, 1, 2, 3); }},
      {"SetColorRGBABuf huge", [](uint8_t* b) { MRL_SetColorRGBABuf(b, INT_MAX, 2, 1, 2, 3); }},
      // Run-length rows of caller buffers.
      {"RLECompressRGBA64ToRGBA32 huge width", [](uint8_t* b) { MRL_RLECompressRGBA64ToRGBA32(other16(), b, INT_MAX / 5); }},
      {"RLEUncompressRGBA32ToRGBA64 huge width", [](uint8_t* b) { MRL_RLEUncompressRGBA32ToRGBA64(other(), as16(b), INT_MAX / 5); }},
      {"RLECompressG16ToG8 huge width", [](uint8_t* b) { MRL_RLECompressG16ToG8(other16(), b, INT_MAX / 2); }},
      {"RLEUncompressG8ToG16 huge width", [](uint8_t* b) { MRL_RLEUncompressG8ToG16(other(), as16(b), INT_MAX / 2); }},
      // Merges into the caller's RGBA64 buffer.
      {"MergeRect huge width", [](uint8_t* b) { MRL_MergeRect(as16(b), 0, 0, INT_MAX, 1); }},
      {"MergeRect wider than the page", [](uint8_t* b) { MRL_MergeRect(as16(b), 0, 0, kW + 1, 1); }},
      {"MergeLayerIntoRect huge width", [](uint8_t* b) { MRL_MergeLayerIntoRect(kSlot, as16(b), 0, 0, INT_MAX, kH); }},
      {"MergeLayerIntoRect odd address", [](uint8_t* b) { MRL_MergeLayerIntoRect(kSlot, as16(b + 1), 0, 0, 2, 2); }},
      // Mask images.
      {"SaveMask stride -row", [](uint8_t* b) { MRL_SaveMask(b, -kRow24); }},
      {"SaveMask stride below the row", [](uint8_t* b) { MRL_SaveMask(b, kRow24 - 1); }},
      {"LoadMask stride -row", [](uint8_t* b) { MRL_LoadMask(b, -kRow24, kW, kH); }},
      {"LoadMask huge width", [](uint8_t* b) { MRL_LoadMask(b, kRow24, INT_MAX, kH); }},
      {"CombineMask stride -1", [](uint8_t* b) { MRL_CombineMask(b, -1, 0, 100, "Add"); }},
      {"ApplyMaskToAlphaRect_RGBA32 stride -row", [](uint8_t* b) { MRL_ApplyMaskToAlphaRect_RGBA32(b, -kRow32, 0, 0, kW - 1, kH - 1); }},
      {"ApplyMaskToAlphaRect_RGBA32 huge rect", [](uint8_t* b) { MRL_ApplyMaskToAlphaRect_RGBA32(b, kRow32, 0, 0, INT_MAX, kH - 1); }},
      {"SetPixelRGB24 stride -row", [](uint8_t* b) { MRL_SetPixelRGB24(b, -kRow24, 1, 1, 65535, 0, 0); }},
      {"SetPixelRGB24 stride INT_MAX", [](uint8_t* b) { MRL_SetPixelRGB24(b, INT_MAX, 0, kH - 1, 65535, 0, 0); }},
      // The view and the import buffer.
      {"Render pitch -row", [](uint8_t* b) { MRL_Render(b, -kRow24, 0, 0, kW, kH); }},
      {"Render pitch below the row", [](uint8_t* b) { MRL_Render(b, kRow24 - 1, 0, 0, kW, kH); }},
      {"GetNewBGR24 pitch -row", [](uint8_t* b) { MRL_GetNewBGR24(b, -9); }},
      {"GetNewBGR24 pitch below the row", [](uint8_t* b) { MRL_GetNewBGR24(b, 8); }},
      {"GetResizedNewRGBA24 huge", [](uint8_t* b) { MRL_GetResizedNewRGBA24(b, INT_MAX, INT_MAX); }},
      // Buffers of the image-processing exports.
      {"BlurMoreBufferRGB24 huge", [](uint8_t* b) { MRL_BlurMoreBufferRGB24(b, INT_MAX, INT_MAX, 10, 50); }},
      {"ProcessBuffer_HSLAdjust huge", [](uint8_t* b) { MRL_ProcessBuffer_HSLAdjust(b, INT_MAX, INT_MAX, 10, 10, 10); }},
      {"ProcessBuffer_HSVAdjust huge", [](uint8_t* b) { MRL_ProcessBuffer_HSVAdjust(b, INT_MAX, 3, 10, 10, 10); }},
      {"LoadImageBrushFromRGBA32 huge", [](uint8_t* b) { MRL_LoadImageBrushFromRGBA32(b, INT_MAX, INT_MAX); }},
      {"Memcpy negative", [](uint8_t* b) { MRL_Memcpy(b, other(), -1); }},
  };
}

const std::vector<Case>& all_cases() {
  static const std::vector<Case> c = cases();
  return c;
}

// A case: the call, and whether the buffer starts at a page (else it ends at one).
using RefusedCase = std::tuple<size_t, bool>;

class RefusedArguments : public ::testing::TestWithParam<RefusedCase> {};

// The case's description as a test name: "GetRGBA32Layer stride -1" at a page
// end is GetRGBA32Layer_stride_minus_1_at_page_end.
std::string case_name(const ::testing::TestParamInfo<RefusedCase>& info) {
  std::string name;
  for (const char* c = all_cases()[std::get<0>(info.param)].what; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
    else if (*c == '-')
      name += "minus_";
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  return name + (std::get<1>(info.param) ? "_at_page_start" : "_at_page_end");
}

}  // namespace

TEST_P(RefusedArguments, TouchNothingOutsideOrInside) {
  const Case& c = all_cases()[std::get<0>(GetParam())];
  const bool at_start = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(c.what) + (at_start ? " (buffer at a page start)" : " (buffer at a page end)"));
  page();
  guarded::Buffer b(kPage64, at_start);
  const int result = guarded::run_guarded([&] {
    c.call(b.data());
    return b.untouched() ? 0 : 2;
  });
  EXPECT_NE(result, -1) << "crashed or ran out of time";
  EXPECT_NE(result, 2) << "wrote into the buffer";
}

INSTANTIATE_TEST_SUITE_P(CallerBuffers, RefusedArguments,
                         ::testing::Combine(::testing::Range(size_t{0}, all_cases().size()),
                                            ::testing::Values(false, true)),
                         case_name);

// The same exports with the arguments a caller should pass still work: the
// checks refuse only what no buffer of the described size could take.
TEST(CallerBuffers, ExactStridesAndSizesStillTransfer) {
  page();
  guarded::Buffer b(kPage64);
  MRL_GetRGBA32Layer(b.data(), kRow32, kSlot);
  EXPECT_EQ(b.data()[0], 10);
  EXPECT_EQ(b.data()[kRow32 * kH - 1], 128);
  guarded::Buffer c(size_t(kRow24) * kH);
  MRL_GetRGB24(c.data(), kRow24);
  EXPECT_EQ(c.data()[kRow24 * kH - 1], 30);
  guarded::Buffer d(kPage64);
  MRL_GetRGBA64Layer(d.data16(), kRow64, kSlot);
  EXPECT_EQ(d.data16()[kW * kH * 4 - 1], 128 << 8);
  guarded::Buffer merged(kPage64);
  MRL_MergeRect(merged.data16(), 0, 0, kW, kH);
  EXPECT_EQ(merged.data16()[kW * kH * 4 - 1], 0);  // cleared, then the visible layers merged
  guarded::Buffer e(size_t(kRow24) * kH);
  MRL_SaveMask(e.data(), kRow24);
  EXPECT_EQ(e.data()[kRow24 * kH - 1], 0);  // a fresh mask saves black
  guarded::Buffer f(9 * 2);
  MRL_GetNewBGR24(f.data(), 9);
  EXPECT_EQ(f.data()[0], 2 * 9);
  guarded::Buffer g(size_t(kRow24) * kH);
  MRL_Render(g.data(), kRow24, 0, 0, kW, kH);
  EXPECT_FALSE(g.untouched());
  MRL_DeleteImage();
  MRL_DeleteNewRGBA();
}

}  // namespace caller_buffers_test
