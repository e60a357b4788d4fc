// The scanner layer over SANE's own test backend, enabled by a test-only
// configuration folder: device listing (once, until an acquisition; the
// configuration read as SANE reads it; network backends never loaded) and the
// choice of source, colour asked for whatever the device starts in, every
// frame layout giving the same picture, and devices that fail or come up
// short.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scanner/local_devices.h"
#include "platform/scanner/sane_library.h"
#include "platform/scanner/scanner.h"
#include "support/sane_test_config.h"

namespace scanner_test {

namespace {

using sanetest::Config;
using sanetest::kTestHeight;
using sanetest::kTestWidth;
using Settings = std::map<std::string, std::string>;

struct ImageDeleter {
  void operator()(ScannerImage* p) const { scanner_free_image(p); }
};
using Scan = std::unique_ptr<ScannerImage, ImageDeleter>;

struct Picture {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

// One scan with the test device set up by `settings`; false when it fails.
bool scan_with(const Settings& settings, Picture& out) {
  Config::get().test_backend(settings);
  Scan scan(scanner_acquire());
  if (!scan) return false;
  out.w = scanner_image_width(scan.get());
  out.h = scanner_image_height(scan.get());
  out.rgba.assign(size_t(out.w) * out.h * 4, 0);
  return scanner_image_to_rgba(scan.get(), out.rgba.data()) == 1;
}

bool all_pixels(const Picture& p, uint8_t r, uint8_t g, uint8_t b) {
  for (size_t i = 0; i < p.rgba.size(); i += 4)
    if (p.rgba[i] != r || p.rgba[i + 1] != g || p.rgba[i + 2] != b || p.rgba[i + 3] != 255)
      return false;
  return true;
}

class ScannerLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::get();
    scanner_reset();
  }
  void TearDown() override {
    Config::get().no_backends();
    scanner_reset();
  }
};

TEST_F(ScannerLayer, WithoutDevicesNothingIsAvailableSelectedOrAcquired) {
  Config::get().no_backends();
  EXPECT_EQ(scanner_available(), 0);
  EXPECT_EQ(scanner_select_source(), 0);
  EXPECT_STREQ(scanner_selected_source(), "");
  EXPECT_EQ(scanner_acquire(), nullptr);
}

TEST_F(ScannerLayer, SelectionTakesTheConfiguredDeviceWhenListedElseTheFirst) {
  Config::get().test_backend();
  EXPECT_EQ(scanner_available(), 1);
  struct Case {
    const char* configured;
    const char* chosen;
  };
  for (const Case& c : {Case{nullptr, "test:0"}, Case{"test:1", "test:1"},
                        Case{"no-such:device", "test:0"}, Case{"", "test:0"}}) {
    sanetest::DefaultDevice configured(c.configured);
    EXPECT_EQ(scanner_select_source(), 1) << (c.configured ? c.configured : "(unset)");
    EXPECT_STREQ(scanner_selected_source(), c.chosen) << (c.configured ? c.configured : "(unset)");
  }
}

TEST_F(ScannerLayer, DevicesAreAskedForOnceUntilAnAcquisitionAsksAgain) {
  Config::get().test_backend();
  EXPECT_EQ(scanner_available(), 1);
  // The devices go away: the probes answer from the first list.
  Config::get().no_backends();
  EXPECT_EQ(scanner_available(), 1);
  EXPECT_EQ(scanner_select_source(), 1);
  // Opening asks again and finds none; the probes then answer that.
  EXPECT_EQ(scanner_acquire(), nullptr);
  EXPECT_EQ(scanner_available(), 0);
  // A device that comes back is found by the next acquisition.
  Config::get().test_backend();
  EXPECT_EQ(scanner_available(), 0);
  Scan scan(scanner_acquire());
  EXPECT_TRUE(scan);
  EXPECT_EQ(scanner_available(), 1);
}

TEST_F(ScannerLayer, SelectionSurvivesTheDevicesGoingAway) {
  Config::get().test_backend();
  sanetest::DefaultDevice configured("test:1");
  ASSERT_EQ(scanner_select_source(), 1);
  Config::get().no_backends();
  EXPECT_EQ(scanner_acquire(), nullptr);
  EXPECT_EQ(scanner_select_source(), 0);
  EXPECT_STREQ(scanner_selected_source(), "test:1");
}

TEST_F(ScannerLayer, NetworkBackendsAreNeverLoaded) {
  // Configured beside the test backend, in dll.conf and in dll.d.
  Config::get().test_backend();
  Config::get().write("dll.conf", "net\nescl\ntest\ndell1600n_net\n");
  Config::get().write("dll.d/network", "airscan\n");
  EXPECT_EQ(scanner_available(), 1);
  Scan scan(scanner_acquire());
  ASSERT_TRUE(scan);
  const std::string folder = scan::sane_backend_folder();
  ASSERT_FALSE(folder.empty());
  for (const char* backend : scan::kNetworkBackends) {
    const std::string path = folder + "/libsane-" + backend + ".so.1";
    void* loaded = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(loaded, nullptr) << path;
    if (loaded) dlclose(loaded);
  }
}

TEST_F(ScannerLayer, BackendsAndAliasesAreReadAsSaneReadsThem) {
  struct Case {
    const char* what;
    const char* dll_conf;
    const char* dll_d;  // one file of dll.d, or null
    const char* aliases;
    std::vector<std::string> devices;
  };
  const Case cases[] = {
      {"a name, white space and a comment after it", "  test   # the test backend\n", nullptr, nullptr,
       {"test:0", "test:1"}},
      {"quoted, once more, and the interface library itself", "\"test\"\ndll\ntest\n", nullptr, nullptr,
       {"test:0", "test:1"}},
      {"comments and an unclosed quote only", "# test\n\"test\n#\n", nullptr, nullptr, {}},
      {"from dll.d", "", "test\n", nullptr, {"test:0", "test:1"}},
      {"renamed and hidden", "test\n", nullptr,
       "# the flatbed\nalias \"Flat bed\" test:0\nhide test:1\n", {"Flat bed"}},
      {"the later line counts", "test\n", nullptr, "hide test:0\nalias Flatbed test:0\n",
       {"Flatbed", "test:1"}},
  };
  for (const Case& c : cases) {
    Config::get().no_backends();
    Config::get().test_backend();
    Config::get().write("dll.conf", c.dll_conf);
    if (c.dll_d) Config::get().write("dll.d/extra", c.dll_d);
    if (c.aliases) Config::get().write("dll.aliases", c.aliases);
    ASSERT_NE(scan::sane_calls(), nullptr);
    EXPECT_EQ(scan::local_devices(scan::sane_backend_folder()), c.devices) << c.what;
  }
  // A renamed device is chosen and opened under its new name.
  scanner_reset();
  EXPECT_EQ(scanner_select_source(), 1);
  EXPECT_STREQ(scanner_selected_source(), "Flatbed");
  Scan scan(scanner_acquire());
  EXPECT_TRUE(scan);
}

TEST_F(ScannerLayer, AcquiresTheAnnouncedSizeInColourThoughTheDeviceStartsInGrey) {
  Picture white;
  ASSERT_TRUE(scan_with({}, white));
  EXPECT_EQ(white.w, kTestWidth);
  EXPECT_EQ(white.h, kTestHeight);
  EXPECT_TRUE(all_pixels(white, 255, 255, 255));

  // The colour pattern has pixels whose channels differ: colour was asked for.
  Picture pattern;
  ASSERT_TRUE(scan_with({{"test-picture", "\"Color pattern\""}, {"br_x", "5.0"}}, pattern));
  bool coloured = false;
  for (size_t i = 0; i < pattern.rgba.size(); i += 4)
    coloured |= pattern.rgba[i] != pattern.rgba[i + 1] || pattern.rgba[i + 1] != pattern.rgba[i + 2];
  EXPECT_TRUE(coloured);
}

TEST_F(ScannerLayer, EveryFrameLayoutGivesTheSamePicture) {
  // The test device draws its 8-bit and its 16-bit colour pattern differently:
  // each layout is held to the single-pass scan of its own depth.
  struct Case {
    const char* what;
    Settings changes;
  };
  const std::vector<Case> by_depth[2] = {
      {{"three passes", {{"three-pass", "true"}}},
       {"parameters fuzzy before the start", {{"fuzzy-parameters", "true"}}},
       {"three passes, blue first", {{"three-pass", "true"}, {"three-pass-order", "BGR"}}},
       {"one byte a read", {{"read-limit", "true"}, {"read-limit-size", "1"}}}},
      {{"three passes of 16 bits", {{"three-pass", "true"}}},
       {"three passes of 16 bits, green first", {{"three-pass", "true"}, {"three-pass-order", "GBR"}}},
       {"16 bits, three bytes a read", {{"read-limit", "true"}, {"read-limit-size", "3"}}}},
  };
  const char* depths[2] = {"8", "16"};
  for (int d = 0; d < 2; ++d) {
    const Settings base = {{"test-picture", "\"Color pattern\""}, {"br_x", "5.0"}, {"depth", depths[d]}};
    Picture reference;
    ASSERT_TRUE(scan_with(base, reference)) << depths[d];
    for (const Case& c : by_depth[d]) {
      Settings s = base;
      for (const auto& [k, v] : c.changes) s[k] = v;
      Picture p;
      ASSERT_TRUE(scan_with(s, p)) << c.what;
      EXPECT_EQ(p.w, reference.w) << c.what;
      EXPECT_EQ(p.h, reference.h) << c.what;
      EXPECT_EQ(p.rgba, reference.rgba) << c.what;
    }
  }
}

TEST_F(ScannerLayer, SixteenBitSamplesGiveTheirHighByte) {
  // The 16-bit pattern holds a red ramp 0x0000, 0x0100, 0x0200, ...: its high
  // bytes count up by one, its low bytes stay 0.
  Picture p;
  ASSERT_TRUE(scan_with({{"test-picture", "\"Color pattern\""}, {"br_x", "5.0"}, {"depth", "16"}}, p));
  bool ramp = false;
  for (int y = 0; y < p.h && !ramp; ++y)
    for (int x = 0; x + 16 <= p.w && !ramp; ++x) {
      bool run = true;
      for (int i = 0; i < 16 && run; ++i) run = p.rgba[(size_t(y) * p.w + x + i) * 4] == i;
      ramp = run;
    }
  EXPECT_TRUE(ramp);
}

TEST_F(ScannerLayer, OneBitColourIsFullIntensityForASetBit) {
  Picture p;
  ASSERT_TRUE(scan_with({{"depth", "1"}, {"test-picture", "\"Solid white\""}}, p));
  EXPECT_TRUE(all_pixels(p, 255, 255, 255));
  ASSERT_TRUE(scan_with({{"depth", "1"}, {"test-picture", "\"Solid black\""}}, p));
  EXPECT_TRUE(all_pixels(p, 0, 0, 0));
}

TEST_F(ScannerLayer, LinesPaddedPastTheirPixelsAreCutToThePixels) {
  Picture padded;
  ASSERT_TRUE(scan_with({{"ppl-loss", "3"}}, padded));
  EXPECT_EQ(padded.w, kTestWidth - 3);
  EXPECT_EQ(padded.h, kTestHeight);
  EXPECT_TRUE(all_pixels(padded, 255, 255, 255));
}

TEST_F(ScannerLayer, HandScannerOfUnknownLengthGivesWholeLines) {
  Picture p;
  // The test device scans a fixed width in this mode: a low resolution keeps
  // the picture small.
  ASSERT_TRUE(scan_with({{"hand-scanner", "true"}, {"resolution", "10.0"}}, p));
  EXPECT_GT(p.w, 0);
  EXPECT_GT(p.h, 0);
  EXPECT_TRUE(all_pixels(p, 255, 255, 255));
}

TEST_F(ScannerLayer, FailingOrShortReadsGiveNoImage) {
  for (const char* status : {"\"SANE_STATUS_EOF\"", "\"SANE_STATUS_JAMMED\"",
                             "\"SANE_STATUS_IO_ERROR\"", "\"SANE_STATUS_NO_DOCS\""}) {
    Config::get().test_backend({{"read-status-code", status}});
    EXPECT_EQ(scanner_acquire(), nullptr) << status;
  }
}

TEST_F(ScannerLayer, NullArgumentsAreRefused) {
  Config::get().test_backend();
  Scan scan(scanner_acquire());
  ASSERT_TRUE(scan);
  std::vector<uint8_t> px(4, 7);
  EXPECT_EQ(scanner_image_to_rgba(nullptr, px.data()), 0);
  EXPECT_EQ(scanner_image_to_rgba(scan.get(), nullptr), 0);
  EXPECT_EQ(px, std::vector<uint8_t>(4, 7));
  EXPECT_EQ(scanner_image_width(nullptr), 0);
  EXPECT_EQ(scanner_image_height(nullptr), 0);
  scanner_free_image(nullptr);
}

}  // namespace

}  // namespace scanner_test
