// One effect of the effect-script layer run alone on a BGRA picture, with the
// seeded pictures and pixel access its tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "libraries/vxl/vxl.h"

namespace effecttest {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<std::pair<int32_t, int32_t>>;

// Every byte from a linear congruential sequence started at the seed.
inline Bytes seeded_bytes(int32_t w, int32_t h, uint32_t seed) {
  Bytes b(size_t(w) * size_t(h) * 4);
  for (auto& v : b) {
    seed = seed * 214013u + 2531011u;
    v = uint8_t(seed >> 16);
  }
  return b;
}

// A script of the one effect with the values given, run on `img`.
inline Bytes run(int32_t effect, const Values& values, Bytes img, int32_t w, int32_t h) {
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_AddEffect(effect, 1), 1);
  for (const auto& [index, value] : values) VXL_SetEffectValue(0, index, value);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(img.data(), w, h), 1);
  VXL_Finish();
  return img;
}

inline uint8_t* at(Bytes& b, int32_t w, int32_t x, int32_t y) { return &b[(size_t(y) * w + x) * 4]; }
inline const uint8_t* at(const Bytes& b, int32_t w, int32_t x, int32_t y) {
  return &b[(size_t(y) * w + x) * 4];
}

}  // namespace effecttest
