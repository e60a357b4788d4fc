// A known picture in the import buffer, for the tests of calls that must leave
// it alone when they fail: put it, make the call, expect it still there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/exchange/import_buffer.h"

namespace earlier_import {

// Eight bytes: two pixels, as 2 x 1 or 1 x 2.
inline const std::vector<uint8_t> kPixels = {1, 2, 3, 4, 5, 6, 7, 8};

inline void put(int32_t w, int32_t h) {
  ASSERT_EQ(int64_t(w) * h * 4, int64_t(kPixels.size()));
  uint8_t* p = mrl::CreateNewRGBA(w, h);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, kPixels.data(), kPixels.size());
}

inline void expect(int32_t w, int32_t h) {
  ASSERT_EQ(MRL_GetNewRGBAWidth(), w);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), h);
  ASSERT_NE(mrl::g_new_rgba.pixels, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(mrl::g_new_rgba.pixels, mrl::g_new_rgba.pixels + kPixels.size()), kPixels);
}

}  // namespace earlier_import
