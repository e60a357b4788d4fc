/*
 * Checks that the last-error text is cut to its first 511 characters and emptied by null, and that
 * seed 1 makes the engine's random generator return 41, 18467 and 6334.
 */
#include <gtest/gtest.h>

#include <string>

#include "morlith.h"
#include "morlith/core/page/random.h"

namespace frame_test {

TEST(LastError, KeepsFirst511Characters) {
  const std::string longer(600, 'x');
  MRL_SetLastError(longer.c_str());
  EXPECT_EQ(std::string(MRL_GetLastError()), std::string(511, 'x'));
  MRL_SetLastError(nullptr);
  EXPECT_STREQ(MRL_GetLastError(), "");
}

TEST(Random, FollowsTheLinearCongruentialSequence) {
  mrl::engine_srand(1);
  // state 1 -> 1*214013+2531011 = 2745024, >>16 = 41
  EXPECT_EQ(mrl::engine_rand(), 41);
  EXPECT_EQ(mrl::engine_rand(), 18467);
  EXPECT_EQ(mrl::engine_rand(), 6334);
}

}  // namespace frame_test
