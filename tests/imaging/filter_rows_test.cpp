// Properties every built row of the dispatcher table keeps, whatever its
// block: without the filter buffers it returns 0 and changes nothing; with
// them it returns 1 for any settings (sliders far outside the dialog's range,
// every flag bit, unknown styles) in bounded time and memory, and the epilogue
// always runs. Rows that describe their controls are also run at the ends of
// the ranges they give.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "morlith/core/history/undo.h"
#include "morlith/core/page/random.h"
#include "morlith/imaging/dispatcher.h"
#include "morlith/imaging/filter_table.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"

namespace filter_rows_test {

using namespace ipltest;
using mrl::g_imaging;

namespace {

constexpr int32_t W = 7, H = 5;

struct Case {
  const char* what;
  int32_t slider, style, flag;
  int32_t variant;
};
const Case kCases[] = {
    {"zero", 0, 0, 0, 1},
    {"dialog top", 1000, 1, 1, 32766},
    {"negative", -1, -1, 0xFF, 7},
    {"far above", 1000000, 1000, 0x101, 3},
    {"extremes", INT_MAX, INT_MIN, -1, INT_MAX},
    {"most negative", INT_MIN, INT_MAX, INT_MIN, -5},
};

class FilterRows : public IplPage {
 protected:
  void ready() {
    page(W, H, seeded_rgba(W, H, 5));
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  // Runs one row's name with the same value in every slider, style and flag.
  int32_t run_row(const mrl::FilterRow& row, const Case& c, mrl::FilterRun& run) {
    run.s.name = row.name;
    run.s.variant = c.variant;
    for (int i = 0; i < 6; ++i) {
      run.s.slider[i] = c.slider;
      run.s.flag[i] = c.flag;
    }
    run.s.style1 = run.s.style2 = c.style;
    run.s.red = 200;
    run.s.green = 100;
    run.s.blue = 50;
    mrl::reset_dirty_rect();
    return mrl::image_process(run);
  }
};

}  // namespace

TEST_F(FilterRows, WithoutTheFilterBuffersEveryRowReturnsZeroAndChangesNothing) {
  ready();
  const Pixels before = layer();
  mrl::free_filter_buffers();
  MRL_IPLAllocSrcBuffer32();  // the destination stays missing
  for (const mrl::FilterRow& row : mrl::filter_rows()) {
    if (!row.block) continue;
    mrl::FilterRun run;
    EXPECT_EQ(run_row(row, kCases[1], run), 0) << row.name;
    EXPECT_EQ(mrl::g_dirty.x1, 0) << row.name;  // the epilogue did not run: still reset
    EXPECT_EQ(mrl::g_dirty.x0, W - 1) << row.name;
  }
  EXPECT_EQ(layer(), before);
}

TEST_F(FilterRows, AnySettingsRunSafelyAndTheEpilogueAlwaysRuns) {
  for (const Case& c : kCases) {
    for (const mrl::FilterRow& row : mrl::filter_rows()) {
      if (!row.block) continue;
      ready();
      mrl::FilterRun run;
      ASSERT_EQ(run_row(row, c, run), 1) << row.name << " / " << c.what;
      EXPECT_EQ(run.temps.count(), 0) << row.name << " / " << c.what;
      EXPECT_EQ(g_imaging.ipl_src24.data, nullptr) << row.name << " / " << c.what;
      EXPECT_EQ(g_imaging.ipl_dst24.data, nullptr) << row.name << " / " << c.what;
      EXPECT_TRUE(mrl::g_dirty.x0 == 0 && mrl::g_dirty.y0 == 0 && mrl::g_dirty.x1 == W - 1 &&
                  mrl::g_dirty.y1 == H - 1)
          << row.name << " / " << c.what;
      // The filter buffers are still the page's.
      EXPECT_NE(g_imaging.ipl_src32.data, nullptr) << row.name;
      EXPECT_NE(g_imaging.ipl_dst32.data, nullptr) << row.name;
      TearDown();
    }
  }
}

TEST_F(FilterRows, DescribedControlsAreDistinctAndRunAtTheEndsOfTheirRanges) {
  for (const mrl::FilterRow& row : mrl::filter_rows()) {
    if (!row.about.controls) continue;
    ASSERT_NE(row.block, nullptr) << row.name << ": described but not built";
    std::set<mrl::Control> seen;
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& ctl = row.about.controls[i];
      EXPECT_TRUE(seen.insert(ctl.control).second) << row.name << ": " << ctl.label;
      EXPECT_LE(ctl.lo, ctl.hi) << row.name << ": " << ctl.label;
      EXPECT_TRUE(ctl.label && *ctl.label) << row.name;
      for (const int32_t v : {ctl.lo, ctl.hi}) {
        ready();
        mrl::FilterRun run;
        run.s.name = row.name;
        run.s.variant = 1;
        filter_call::set_control(run.s, ctl.control, v);
        EXPECT_EQ(mrl::image_process(run), 1) << row.name << ": " << ctl.label << " = " << v;
        TearDown();
      }
    }
  }
}

// No row moves the engine's own generator when it is given a variant: what a
// filter draws at random comes from a generator of its own, so the dabs and
// filters after it follow the sequence they would have followed.
TEST_F(FilterRows, NoRowMovesTheEngineGenerator) {
  for (const mrl::FilterRow& row : mrl::filter_rows()) {
    if (!row.block) continue;
    ready();
    mrl::FilterRun run;
    mrl::engine_srand(1234);
    ASSERT_EQ(run_row(row, Case{"mid", 500, 0, 0, 77}, run), 1) << row.name;
    EXPECT_EQ(mrl::t_random.state, 1234u) << row.name;
    TearDown();
  }
}

// The filters that make random choices make them from their variant alone:
// the same variant gives the same pixels whatever state the engine's
// generator is in, another variant other pixels.
TEST_F(FilterRows, RandomFiltersFollowTheirVariantAlone) {
  const char* const names[] = {"Pointillism",      "Stipple",          "Watercolor and Ink",
                               "Add Gaussian Noise", "Add Negative Exponential Noise",
                               "Add Rayleigh Noise", "Add Uniform Noise", "Crackle",
                               "Scribble",         "Color Noise",      "Hugo Noise",
                               "Perlin Noise"};
  // Grain over a dark and a light half: edges for the ink lines, texture for the rest.
  Pixels img = seeded_rgba(24, 16, 5, true);
  for (size_t i = 0; i < img.size(); ++i)
    if (i % 4 != 3) img[i] = uint8_t(((i / 4) % 24 < 12 ? 40 : 200) + img[i] % 32);
  auto result = [&](const char* name, int32_t variant, uint32_t engine_state) {
    page(24, 16, img);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    mrl::FilterRun run;
    run.s.name = name;
    run.s.variant = variant;
    for (int32_t& s : run.s.slider) s = 500;
    run.s.style1 = name == std::string("Color Noise") ? 2 : 0;  // Gaussian cells
    mrl::engine_srand(engine_state);
    mrl::image_process(run);
    const Pixels out = layer();
    TearDown();
    return out;
  };
  for (const char* name : names) {
    const Pixels first = result(name, 77, 1);
    EXPECT_EQ(result(name, 77, 0xDEADBEEFu), first) << name;
    EXPECT_NE(result(name, 78, 1), first) << name;
  }
}

}  // namespace filter_rows_test
