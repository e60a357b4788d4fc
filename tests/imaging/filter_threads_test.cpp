// Every named filter gives one picture whatever the threads: from one seed of
// the engine's generator (variant 0 draws the variant from it), at 1, 2 and 5
// threads with every loop split, the layer's pixels and the generator's next
// draw are the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "morlith/core/page/random.h"
#include "morlith/imaging/filter_table.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"
#include "support/threads.h"

namespace filter_threads_test {

using namespace ipltest;

namespace {

class FilterThreads : public IplPage {
 protected:
  struct Result {
    Pixels pixels;
    int32_t next_draw = 0;
    bool operator==(const Result& o) const { return pixels == o.pixels && next_draw == o.next_draw; }
  };

  Result run(const filter_call::Settings& s, int32_t threads) {
    use_threads(threads);
    put_layer(start_);
    MRL_IPLUpdateSrcBuffer32();  // some blocks work on the source buffer as it stands
    MRL_SetColor(200, 120, 40);
    mrl::engine_srand(4242);
    filter_call::run(s);
    Result r{layer(), mrl::engine_rand()};
    use_threads(0);
    return r;
  }

  void SetUp() override {
    start_ = seeded_rgba(kW, kH, 31);
    page(kW, kH, start_);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  static constexpr int32_t kW = 41, kH = 29;
  Pixels start_;
};

TEST_F(FilterThreads, EveryNamedFilterGivesOnePictureOnEveryThreadCount) {
  int32_t compared = 0;
  for (const auto& row : mrl::kFilterTable) {
    for (const int32_t setting : {500, 1000}) {
      filter_call::Settings s{row.name};
      for (int32_t& v : s.slider) v = setting;
      if (setting == 1000)
        for (int32_t& f : s.flag) f = 1;
      s.style1 = s.style2 = setting == 1000 ? 1 : 0;
      s.variant = 0;
      SCOPED_TRACE(::testing::Message() << row.name << " at " << setting);
      const Result one = run(s, 1);
      for (const int32_t threads : {2, 5}) {
        const Result many = run(s, threads);
        EXPECT_TRUE(many.pixels == one.pixels) << threads << " threads";
        EXPECT_EQ(many.next_draw, one.next_draw) << threads << " threads";
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, 2 * 215);
}

}  // namespace

}  // namespace filter_threads_test
