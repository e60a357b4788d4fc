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

  Result run(const filter_call::Settings& s, int32_t threads, const Pixels& start) {
    use_threads(threads);
    // A new page each run: blocks such as "Swap with Buffer" keep what they
    // were given for the next run.
    page(kW, kH, start);
    MRL_IPLFreeAllWrkBuffer32();
    MRL_IPLAllocSrcBuffer32();  // filled from the layer: some blocks work on it as it stands
    MRL_IPLAllocDstBuffer32();
    MRL_SetColor(200, 120, 40);
    mrl::engine_srand(4242);
    filter_call::run(s);
    Result r{layer(), mrl::engine_rand()};
    use_threads(0);
    return r;
  }

  static constexpr int32_t kW = 41, kH = 29;
  // Translucent noise, and opaque noise (whose steps are steeper after the
  // premultiplying blocks).
  const Pixels starts_[2] = {seeded_rgba(kW, kH, 31), seeded_rgba(kW, kH, 32, true)};
};

// The settings a row is compared at: the middle of every range, the top with
// every flag on, and draws inside the ranges the row describes (the middle
// and the ends can leave a rule idle that changes pixels elsewhere).
std::vector<filter_call::Settings> settings_for(const mrl::FilterRow& row, uint32_t& draw) {
  constexpr size_t kDraws = 4;
  std::vector<filter_call::Settings> out(2 + kDraws, filter_call::Settings{row.name});
  for (filter_call::Settings& s : out) s.variant = 0;
  for (int32_t& v : out[1].slider) v = 1000;
  for (int32_t& f : out[1].flag) f = 1;
  out[1].style1 = out[1].style2 = 1;
  for (size_t k = 2; k < out.size(); ++k) {
    filter_call::Settings& s = out[k];
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& c = row.about.controls[i];
      draw = draw * 1664525u + 1013904223u;
      filter_call::set_control(s, c.control, c.lo + int32_t((draw >> 8) % uint32_t(int64_t(c.hi) - c.lo + 1)));
    }
  }
  return out;
}

TEST_F(FilterThreads, EveryNamedFilterGivesOnePictureOnEveryThreadCount) {
  int32_t compared = 0;
  uint32_t draw = 7;
  for (const auto& row : mrl::filter_rows()) {
    const std::vector<filter_call::Settings> all = settings_for(row, draw);
    for (size_t k = 0; k < all.size(); ++k) {
      const filter_call::Settings& s = all[k];
      SCOPED_TRACE(::testing::Message() << row.name << " at setting " << k << " (sliders " << s.slider[0] << ", "
                                        << s.slider[1] << ", " << s.slider[2] << ", " << s.slider[3] << ", "
                                        << s.slider[4] << ", " << s.slider[5] << ")");
      for (int32_t start = 0; start < 2; ++start) {
        const Result one = run(s, 1, starts_[start]);
        for (const int32_t threads : {2, 5}) {
          const Result many = run(s, threads, starts_[start]);
          EXPECT_TRUE(many.pixels == one.pixels) << threads << " threads, start " << start;
          EXPECT_EQ(many.next_draw, one.next_draw) << threads << " threads, start " << start;
        }
      }
    }
    ++compared;
  }
  EXPECT_EQ(compared, mrl::kFilterNameCount);
}

}  // namespace

}  // namespace filter_threads_test
