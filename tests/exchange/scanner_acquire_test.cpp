// Scanner acquisition into the import buffer over SANE's test backend,
// enabled by a test-only configuration folder: no device, no SANE at all, the
// test device, and a device whose frame ends before its announced size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/exchange/import_buffer.h"
#include "platform/scanner/scanner.h"
#include "support/earlier_import.h"
#include "support/sane_test_config.h"

namespace scanner_acquire_test {

namespace {

using Bytes = std::vector<uint8_t>;
using sanetest::Config;

// A 1 x 2 import image the failing calls must leave alone.
void put_earlier_import() { earlier_import::put(1, 2); }
void expect_earlier_import() { earlier_import::expect(1, 2); }

class ScannerAcquire : public ::testing::Test {
 protected:
  void SetUp() override { Config::get(); }
  void TearDown() override { Config::get().no_backends(); }
};

// The three calls as without a scanner: 0, nothing chosen, the import buffer
// and the error text as they were.
void expect_no_scanner() {
  put_earlier_import();
  EXPECT_EQ(MRL_IsTwain(), 0);
  EXPECT_EQ(MRL_TwainSelectSource(), 0);
  EXPECT_EQ(MRL_TwainAcquire(), 0);
  expect_earlier_import();
  EXPECT_STREQ(scanner_selected_source(), "");
  EXPECT_STREQ(MRL_GetLastError(), "");
}

TEST_F(ScannerAcquire, WithoutADeviceAllThreeCallsGiveZeroAndChangeNothing) {
  Config::get().no_backends();
  expect_no_scanner();
}

TEST_F(ScannerAcquire, WithoutSaneAllThreeCallsGiveZeroAndChangeNothing) {
  Config::get().test_backend();
  {
    sanetest::WithoutSane without;
    expect_no_scanner();
  }
  // Installed again, SANE is opened by the next call.
  EXPECT_EQ(MRL_IsTwain(), 1);
}

TEST_F(ScannerAcquire, TestDeviceImageArrivesAtItsSizeOpaque) {
  Config::get().test_backend();
  put_earlier_import();
  EXPECT_EQ(MRL_IsTwain(), 1);
  EXPECT_EQ(MRL_TwainSelectSource(), 1);
  ASSERT_EQ(MRL_TwainAcquire(), 1);
  ASSERT_EQ(MRL_GetNewRGBAWidth(), sanetest::kTestWidth);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), sanetest::kTestHeight);
  Bytes px(size_t(sanetest::kTestWidth) * sanetest::kTestHeight * 4, 0);
  MRL_GetNewRGBA32(px.data());
  EXPECT_EQ(px, Bytes(px.size(), 255));  // the solid white picture, alpha 255
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
}

TEST_F(ScannerAcquire, AcquiringWithoutASelectionTakesTheFirstDevice) {
  Config::get().test_backend({{"test-picture", "\"Solid black\""}});
  ASSERT_EQ(MRL_TwainAcquire(), 1);
  Bytes px(size_t(sanetest::kTestWidth) * sanetest::kTestHeight * 4, 9);
  MRL_GetNewRGBA32(px.data());
  for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(px[i], i % 4 == 3 ? 255 : 0) << i;
}

TEST_F(ScannerAcquire, ShortFrameGivesZeroAndLeavesTheImportBufferAsItWas) {
  Config::get().test_backend({{"read-status-code", "\"SANE_STATUS_EOF\""}});
  put_earlier_import();
  EXPECT_EQ(MRL_IsTwain(), 1);
  EXPECT_EQ(MRL_TwainAcquire(), 0);
  expect_earlier_import();
}

}  // namespace

}  // namespace scanner_acquire_test
