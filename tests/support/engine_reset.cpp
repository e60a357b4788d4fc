// Every test starts from the engine as it is when the library is loaded: a
// listener runs every registered state owner's reset before each test, so no
// test depends on what an earlier one left behind.
#include <gtest/gtest.h>

#include "morlith/core/page/engine_state.h"

namespace {

class EngineResetListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { mrl::reset_engine(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EngineResetListener);
  return true;
}();

}  // namespace
