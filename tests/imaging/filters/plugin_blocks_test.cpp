// Plug-in filters: the scan's queue handed out newest first as texts, the
// module scan through the export, and the plug-in block, which cannot run a
// plug-in here and leaves the layer as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "morlith/imaging/filters/plugin_blocks.h"
#include "support/page_fixture.h"
#include "support/pe_fixtures.h"

namespace plugin_blocks_test {

using namespace ipltest;

TEST(PluginQueue, EntriesComeOutNewestFirstThenEmpty) {
  EXPECT_STREQ(MRL_PhotoshopPluginNextName(), "");
  mrl::PhotoshopPluginScan_cb("a", "b", "c");
  mrl::PhotoshopPluginScan_cb("d", "e", "f");
  EXPECT_STREQ(MRL_PhotoshopPluginNextName(), "e :: f :: d");
  EXPECT_STREQ(MRL_PhotoshopPluginNextName(), "b :: c :: a");
  EXPECT_STREQ(MRL_PhotoshopPluginNextName(), "");
  EXPECT_STREQ(MRL_PhotoshopPluginNextName(), "");
  // Null texts are kept as empty ones; an entry longer than the buffer is cut.
  mrl::PhotoshopPluginScan_cb(nullptr, std::string(3000, 'x').c_str(), "n");
  const std::string got = MRL_PhotoshopPluginNextName();
  EXPECT_EQ(got.size(), 1023u);
  EXPECT_EQ(got.substr(0, 4), "xxxx");
  EXPECT_EQ(mrl::g_plugins.head, nullptr);
}

TEST(PluginQueue, TheScanQueuesEveryFilterOfAModule) {
  const std::string path = ::testing::TempDir() + "queue_" + std::to_string(getpid()) + ".8bf";
  ASSERT_TRUE(fixtures::write_bytes(path, fixtures::plugin_module({{"Artistic", "Grain"}, {"Blur", "Soft"}})));
  EXPECT_EQ(MRL_PhotoshopPluginScan(path.c_str()), 2);
  EXPECT_EQ(std::string(MRL_PhotoshopPluginNextName()), "Blur :: Soft :: " + path);
  EXPECT_EQ(std::string(MRL_PhotoshopPluginNextName()), "Artistic :: Grain :: " + path);
  EXPECT_STREQ(MRL_PhotoshopPluginNextName(), "");
  EXPECT_EQ(MRL_PhotoshopPluginScan(nullptr), 0);
  std::remove(path.c_str());
}

class PluginBlock : public IplPage {};

TEST_F(PluginBlock, RunningAPluginFailsAndLeavesTheLayer) {
  constexpr int32_t W = 4, H = 3;
  const Pixels img = seeded_rgba(W, H, 9);
  page(W, H, img);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  for (int32_t flag1 : {0, 1}) {
    MRL_SetLastError("");
    EXPECT_EQ(MRL_IPLImageProcess(0, "Adobe Compatible Plug-ins", 1, 0, 0, 0, 0, 0, 0, 0, 0, flag1, 0,
                                  0, 0, 0, 0, 0, 0, 0, "/plugins/none.8bf"),
              1);
    EXPECT_EQ(layer(), img) << flag1;
    EXPECT_STREQ(MRL_GetLastError(), "Plug-in filters do not run on this platform");
    // The source was handed over in blue, green, red, alpha order and stays so.
    const uint8_t* src = mrl::g_imaging.ipl_src32.data;
    for (int i = 0; i < W * H; ++i) {
      EXPECT_EQ(src[i * 4], img[i * 4 + 2]);
      EXPECT_EQ(src[i * 4 + 2], img[i * 4]);
    }
  }
}

}  // namespace plugin_blocks_test
