// A test suite on a private X server of W x H whose root window its tests
// paint: the server lives as long as the suite, a connection to the root
// (root_) as long as each test; the tests are skipped when Xvfb cannot start.
// A suite's SetUp calls this one's first and paints when it did not skip.
// Include after every other header: Xlib defines short macro names.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/xvfb_display.h"
#include "support/x_root.h"

namespace xroot {

template <int W, int H>
class RootSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new xvfb::XvfbDisplay(W, H); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << server_->why();
    root_ = std::make_unique<Root>();
    ASSERT_TRUE(root_->ok());
  }
  void TearDown() override { root_.reset(); }
  // False when the suite's SetUp must stop (skipped, or no root).
  bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

  static inline xvfb::XvfbDisplay* server_ = nullptr;
  std::unique_ptr<Root> root_;
};

}  // namespace xroot
