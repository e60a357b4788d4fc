// A small page for the tool tests: pictures drawn one character a pixel, the
// current layer's pixels and the mask read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/history/undo.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/page_buffers.h"
#include "support/seeded_images.h"

namespace tooltest {

using fixtures::Pixels;

// Colours of the picture characters; anything else is opaque white.
inline const std::map<char, std::vector<uint8_t>>& palette() {
  static const std::map<char, std::vector<uint8_t>> p = {
      {'.', {200, 200, 200, 255}}, {',', {200, 200, 200, 100}}, {'#', {20, 30, 40, 255}},
      {'x', {203, 198, 200, 255}},
      {'a', {90, 60, 30, 120}},    {'b', {90, 60, 30, 125}},   {'c', {10, 250, 10, 40}},
      {'r', {250, 10, 10, 255}},   {'g', {10, 250, 10, 255}},  {'o', {0, 0, 0, 0}},
  };
  return p;
}

inline Pixels picture(const std::vector<std::string>& rows) {
  Pixels px;
  for (const auto& r : rows)
    for (char c : r) {
      const auto it = palette().find(c);
      const std::vector<uint8_t> v = it == palette().end() ? std::vector<uint8_t>{255, 255, 255, 255} : it->second;
      px.insert(px.end(), v.begin(), v.end());
    }
  return px;
}

class ToolPage : public ::testing::Test {
 protected:
  void TearDown() override {
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    MRL_DeleteImage();
  }

  // A page the size of the picture whose current layer `slot` holds it.
  void page(const std::vector<std::string>& rows, int32_t slot = 3) {
    w_ = int32_t(rows[0].size());
    h_ = int32_t(rows.size());
    MRL_DeleteImage();
    MRL_CreateImage(nullptr, w_, h_, 16, 0);
    ASSERT_EQ(MRL_CreateLayer(slot, w_, h_), 1);
    MRL_SetLayer(slot);
    set_layer(picture(rows));
    mrl::g_dirty = mrl::DirtyRect{w_ - 1, h_ - 1, 0, 0};
  }

  void set_layer(const Pixels& img) const { MRL_LoadRGBA32(img.data(), w_ * 4, 0); }

  Pixels layer() const {
    Pixels out(size_t(w_) * h_ * 4, 0);
    MRL_GetRGBA32(out.data(), w_ * 4);
    return out;
  }

  Pixels at(const Pixels& img, int32_t x, int32_t y) const {
    const size_t i = size_t((y * w_ + x) * 4);
    return Pixels(img.begin() + int64_t(i), img.begin() + int64_t(i) + 4);
  }

  uint16_t mask(int32_t x, int32_t y) const { return mrl::g_mask.mask[size_t(y * w_ + x)]; }

  bool page_marked_dirty() const { return mrl::g_dirty.x0 == 0 && mrl::g_dirty.x1 == w_ - 1; }

  int32_t w_ = 0, h_ = 0;
};

}  // namespace tooltest
