// A small page with one current layer for the image-processing tests, driven
// through the page and layer exports; every buffer is freed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/page_buffers.h"
#include "support/seeded_images.h"

namespace ipltest {

using fixtures::Pixels;
using fixtures::seeded_rgba;
using fixtures::solid_rgba;

class IplPage : public ::testing::Test {
 protected:
  static constexpr int32_t kSlot = 3;

  void TearDown() override {
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    free_all_buffers();
    MRL_DeleteImage();
    MRL_SetLastError("");
  }

  static void free_all_buffers() {
    MRL_IPLFreeAllWrkBuffer32();
    MRL_ToolFreeSrcBuffer32();
    MRL_ToolFreeDstBuffer32();
    mrl::free_filter_buffers();
  }

  // A w x h page whose current layer holds `image` (loaded without coverage).
  void page(int32_t w, int32_t h, const Pixels& image) {
    w_ = w;
    h_ = h;
    MRL_CreateImage(nullptr, w, h, 16, 0);
    ASSERT_EQ(MRL_CreateLayer(kSlot, w, h), 1);
    MRL_SetLayer(kSlot);
    put_layer(image);
  }

  // The same with IPLSrcBuffer32 and IPLDstBuffer32 made, as a filter run
  // needs them.
  void ready(int32_t w, int32_t h, const Pixels& image) {
    page(w, h, image);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  void put_layer(const Pixels& image) { MRL_LoadRGBA32(image.data(), w_ * 4, 0); }

  Pixels layer() const {
    Pixels out(bytes(), 0);
    MRL_GetRGBA32(out.data(), w_ * 4);
    return out;
  }

  size_t bytes() const { return static_cast<size_t>(w_) * h_ * 4; }

  static Pixels contents(const mrl::BufferSlot& s) {
    return s.data ? Pixels(s.data, s.data + s.size) : Pixels{};
  }

  int32_t w_ = 0, h_ = 0;
};

// Alpha equal everywhere, colour equal where a pixel is not fully transparent
// (a load clears the colour of transparent pixels).
inline ::testing::AssertionResult same_picture(const Pixels& got, const Pixels& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < got.size(); i += 4) {
    const bool clear = want[i + 3] == 0;
    if (got[i + 3] != want[i + 3] || (!clear && std::memcmp(&got[i], &want[i], 3) != 0))
      return ::testing::AssertionFailure()
             << "pixel " << i / 4 << ": " << int(got[i]) << "," << int(got[i + 1]) << "," << int(got[i + 2])
             << "," << int(got[i + 3]) << " want " << int(want[i]) << "," << int(want[i + 1]) << ","
             << int(want[i + 2]) << "," << int(want[i + 3]);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ipltest
