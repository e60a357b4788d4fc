// The filter dispatcher: return values, the values derived on entry, the
// dispatch rule, the epilogue and the name table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/page_fixture.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"
#include "morlith/imaging/dispatcher.h"
#include "morlith/imaging/filter_table.h"

namespace dispatcher_test {

using namespace ipltest;
using mrl::g_imaging;

namespace {

// Sets only name, variant, slider1 and style1. Every other control is zero and the path is an
// empty string.
int32_t process(const char* name, int32_t variant = 1, int32_t slider1 = 0, int32_t style1 = 0) {
  return MRL_IPLImageProcess(0, name, variant, slider1, 0, 0, 0, 0, 0, style1, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, "");
}

// The dirty rectangle is inclusive: a 6 x 4 page is whole when it spans (0,0) to (5,3).
bool dirty_is_whole_page(int32_t w, int32_t h) {
  return mrl::g_dirty.x0 == 0 && mrl::g_dirty.y0 == 0 && mrl::g_dirty.x1 == w - 1 &&
         mrl::g_dirty.y1 == h - 1;
}

// `ready` builds a seeded page, allocates both 32-bit filter buffers and clears the dirty
// rectangle. That is the state in which the dispatcher goes on to run blocks.
class Dispatch : public IplPage {
 protected:
  void ready(int32_t w = 6, int32_t h = 4) {
    page(w, h, seeded_rgba(w, h, 11));
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    mrl::reset_dirty_rect();
  }
};

// ---- a table of test blocks, to watch the dispatch rule itself ----
struct Calls {
  // How many times each test block ran during one dispatch.
  int a = 0, b = 0, after_throw = 0;
  // The settings block A received, so checks can see the values derived on entry.
  mrl::FilterSettings seen;
};
// Global because a block is a plain function pointer with no context of its own to report through.
Calls g_calls;

void block_a(mrl::FilterRun& run) {
  ++g_calls.a;
  g_calls.seen = run.s;
}
void block_b(mrl::FilterRun&) { ++g_calls.b; }
// Makes one temporary and then throws. The test can then see the epilogue free what a failed block
// left behind.
void block_throws(mrl::FilterRun& run) {
  // A temporary made before the failure is still freed by the epilogue.
  ASSERT_NE(run.temps.make(64, false), nullptr);
  throw std::runtime_error("inside a block");
}
void block_after_throw(mrl::FilterRun&) { ++g_calls.after_throw; }

// "A" appears twice, to show that every row is compared rather than stopping at the first match.
// "Unbuilt" has no block. The second "T" sits after the thrower, to show that the throw ends the
// scan.
const mrl::FilterRow kTestTable[] = {
    {"A", block_a},       {"B", block_b},     {"Unbuilt", nullptr},
    {"T", block_throws},  {"A", block_a},     {"T", block_after_throw},
};

// Runs the dispatcher on the test table instead of the shipped one.
int32_t run_test_table(mrl::FilterRun& run) {
  return mrl::image_process(run, kTestTable, static_cast<int32_t>(std::size(kTestTable)));
}

}  // namespace

// A missing source or destination buffer makes the dispatch return 0. The checks show it returns
// before any block, any epilogue or any dirty-rect change.
TEST_F(Dispatch, MissingFilterBufferReturnsZeroAndChangesNothing) {
  // Source missing, destination missing, both missing.
  for (int missing = 0; missing < 3; ++missing) {
    const Pixels img = seeded_rgba(6, 4, 12);
    page(6, 4, img);
    // Case 0 has only the destination buffer, case 1 only the source, and case 2 neither.
    if (missing == 1) MRL_IPLAllocSrcBuffer32();
    if (missing == 0) MRL_IPLAllocDstBuffer32();
    // Allocated so that its survival proves no epilogue ran.
    MRL_IPLAllocSrcBuffer24();
    mrl::reset_dirty_rect();
    const mrl::DirtyRect before = mrl::g_dirty;

    // A variant of 0 has drawn exactly one value; any other draws none.
    mrl::engine_srand(77);
    EXPECT_EQ(process("Copy to Buffer", 0), 0) << missing;
    // The generator state after exactly one draw from seed 77, to compare against.
    mrl::engine_srand(77);
    mrl::engine_rand();
    const uint32_t after_one_draw = mrl::t_random.state;
    mrl::engine_srand(77);
    EXPECT_EQ(process("Load from Buffer", 0), 0);
    // Variant 0 consumed a draw even though the run was refused, so the variant is derived before
    // the buffer check.
    EXPECT_EQ(mrl::t_random.state, after_one_draw);
    mrl::engine_srand(77);
    EXPECT_EQ(process("Load from Buffer", 9), 0);
    // A non-zero variant draws nothing, leaving the state at the seed.
    EXPECT_EQ(mrl::t_random.state, 77u);

    EXPECT_EQ(g_imaging.wrk32[0].data, nullptr);  // no block ran
    EXPECT_NE(g_imaging.ipl_src24.data, nullptr);  // no epilogue
    EXPECT_EQ(std::memcmp(&mrl::g_dirty, &before, sizeof before), 0);
    EXPECT_EQ(layer(), img);
    // Frees everything, so the next case begins without buffers.
    free_all_buffers();
  }
}

TEST_F(Dispatch, NamesNoBlockAcceptsRunTheEpilogueAndReturnOne) {
  ready();
  const Pixels img = layer();
  // A table name whose block is not built yet runs nothing either.
  const char* unbuilt = "No Such Filter";
  for (const auto& row : mrl::filter_rows())
    if (!row.block) {
      unbuilt = row.name;
      break;
    }
  // Names match exactly, with case and spaces counted. A null name, an empty name and a row whose
  // block is null all find no block to run.
  for (const char* name : {"", static_cast<const char*>(nullptr), "No Such Filter", "copy to buffer",
                           "Copy to Buffer ", " Copy to Buffer", "Copy To Buffer", "box blur",
                           "Box Blur\n", unbuilt}) {
    const std::string shown = name ? name : "(null)";
    MRL_IPLAllocSrcBuffer24();
    MRL_IPLAllocDstBuffer24();
    mrl::reset_dirty_rect();
    // Even with no block run, the call returns 1, and the epilogue frees both 24-bit buffers and
    // marks the whole page dirty.
    EXPECT_EQ(MRL_IPLImageProcess(0, name, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 9, 9, 9,
                                  nullptr),
              1)
        << shown;
    EXPECT_EQ(layer(), img) << shown;
    EXPECT_EQ(g_imaging.wrk32[0].data, nullptr) << shown;
    EXPECT_EQ(g_imaging.ipl_src24.data, nullptr) << shown;
    EXPECT_EQ(g_imaging.ipl_dst24.data, nullptr) << shown;
    EXPECT_TRUE(dirty_is_whole_page(6, 4)) << shown;
    EXPECT_STREQ(MRL_GetLastError(), "") << shown;
  }
  // The exact name does run its block.
  EXPECT_EQ(process("Copy to Buffer"), 1);
  // The "Copy to Buffer" block allocates work buffer 0, which none of the names above did.
  EXPECT_NE(g_imaging.wrk32[0].data, nullptr);
}

TEST_F(Dispatch, EntryValuesAreDerivedBeforeAnyBlockRuns) {
  ready();
  struct Case {
    int32_t slider;
    float pct;
  };
  // pct is slider / 10 as a float, with no clamping: 333 gives 33.3, -5 gives -0.5 and 123457
  // gives 12345.7.
  const Case cases[] = {{0, 0.0f}, {1, 0.1f}, {333, 33.3f}, {999, 99.9f}, {1000, 100.0f},
                        {-5, -0.5f}, {123457, 12345.7f}};
  for (const Case& c : cases) {
    mrl::FilterRun run;
    run.s.name = "A";
    run.s.variant = 3;
    for (int32_t& s : run.s.slider) s = c.slider;
    run.s.red = 0x12;
    run.s.green = 0x34;
    run.s.blue = 0x56;
    g_calls = {};
    ASSERT_EQ(run_test_table(run), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_calls.seen.pct[i], c.pct) << c.slider;
    // Red goes in the low byte, green in the middle and blue in the high byte: 0x12, 0x34, 0x56
    // become 0x563412.
    EXPECT_EQ(g_calls.seen.colour, 0x563412u);
    EXPECT_EQ(g_calls.seen.variant, 3);
  }
  // Variant 0 is drawn from the engine generator as rand() % 32767.
  for (uint32_t seed : {1u, 42u, 0xDEADBEEFu}) {
    mrl::engine_srand(seed);
    const int32_t want = mrl::engine_rand() % 32767;
    mrl::engine_srand(seed);
    mrl::FilterRun run;
    run.s.name = "A";
    run.s.variant = 0;
    g_calls = {};
    ASSERT_EQ(run_test_table(run), 1);
    EXPECT_EQ(g_calls.seen.variant, want);
    EXPECT_GE(want, 0);
    EXPECT_LE(want, 32766);
  }
  // A draw of 32767 (the generator's largest value) becomes 0.
  bool found = false;
  // Searches seeds for one whose first draw is 32767. Since 32767 % 32767 = 0, that draw must give
  // variant 0.
  for (uint32_t seed = 0; seed < 1000000 && !found; ++seed) {
    mrl::engine_srand(seed);
    if (mrl::engine_rand() != 32767) continue;
    found = true;
    mrl::engine_srand(seed);
    mrl::FilterRun run;
    run.s.name = "A";
    g_calls = {};
    run_test_table(run);
    EXPECT_EQ(g_calls.seen.variant, 0);
  }
  // The search must have found such a seed, or the case above went unchecked.
  EXPECT_TRUE(found);
}

TEST_F(Dispatch, EveryRowIsComparedAndAFailureEndsTheRun) {
  ready();
  mrl::FilterRun run;
  run.s.name = "A";
  g_calls = {};
  EXPECT_EQ(run_test_table(run), 1);
  EXPECT_EQ(g_calls.a, 2);  // both rows named "A"
  EXPECT_EQ(g_calls.b, 0);

  // "a" differs in case, "Unbuilt" has no block and "AB" is not a prefix match. None of them runs
  // any block.
  for (const char* name : {"a", "Unbuilt", "AB"}) {
    mrl::FilterRun r2;
    r2.s.name = name;
    g_calls = {};
    EXPECT_EQ(run_test_table(r2), 1);
    EXPECT_EQ(g_calls.a + g_calls.b + g_calls.after_throw, 0) << name;
  }

  MRL_IPLAllocSrcBuffer24();
  mrl::reset_dirty_rect();
  mrl::FilterRun r3;
  r3.s.name = "T";
  g_calls = {};
  EXPECT_EQ(run_test_table(r3), 1);
  // A block that throws still gets a return of 1. The failure shows only in the last-error text.
  EXPECT_STREQ(MRL_GetLastError(), "IPLImageProc Excpt");
  EXPECT_EQ(g_calls.after_throw, 0);  // the remaining comparisons are skipped
  EXPECT_EQ(r3.temps.count(), 0);     // the epilogue ran all the same
  // The epilogue still freed the 24-bit source and marked the whole 6 x 4 page dirty.
  EXPECT_EQ(g_imaging.ipl_src24.data, nullptr);
  EXPECT_TRUE(dirty_is_whole_page(6, 4));
}

// `make` refuses sizes of zero or less and holds at most seven blocks. Each block is zeroed
// whatever its flag, and `free_all` empties the set.
TEST(BlockTemporaries, SevenZeroedBlocksAtMostAllFreedTogether) {
  mrl::BlockTemporaries t;
  EXPECT_EQ(t.make(0, false), nullptr);
  EXPECT_EQ(t.make(-8, true), nullptr);
  for (int i = 0; i < 7; ++i) {
    uint8_t* p = t.make(33, i % 2 == 0);
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 33; ++k) EXPECT_EQ(p[k], 0);
  }
  // An eighth request is refused, and the count stays at seven.
  EXPECT_EQ(t.make(1, false), nullptr);
  EXPECT_EQ(t.count(), 7);
  t.free_all();
  EXPECT_EQ(t.count(), 0);
  // When every allocation fails, `make` returns null for either flag and the count does not grow.
  mrl::set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  EXPECT_EQ(t.make(16, true), nullptr);
  EXPECT_EQ(t.make(16, false), nullptr);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(t.count(), 0);
}

// The one place the count of names and the families' boundaries are pinned:
// everything else takes them from the tables.
TEST(FilterTable, TwoHundredFifteenDistinctNamesInDispatchOrder) {
  // 215 names. The checks below use this count instead of repeating the literal.
  ASSERT_EQ(mrl::kFilterNameCount, 215);
  ASSERT_EQ(mrl::filter_rows().size(), size_t(mrl::kFilterNameCount));
  std::set<std::string> names;
  for (const auto& row : mrl::filter_rows()) {
    ASSERT_NE(row.name, nullptr);
    names.insert(row.name);
  }
  // As many distinct names as rows, so no two rows share a name.
  EXPECT_EQ(names.size(), size_t(mrl::kFilterNameCount));
  struct Place {
    int number;
    const char* name;
  };
  // Each family's first and last row, by running number and name; the
  // family table holds the same boundaries.
  const std::pair<Place, Place> families[] = {{{1, "Copy to Buffer"}, {13, "Watercolor and Ink"}},
                                              {{14, "Blur"}, {31, "Haze Blur"}},
                                              {{32, "Brightness and Contrast"}, {71, "Watercolor Tint"}},
                                              {{72, "Elliptical"}, {96, "Kaleidoscope"}},
                                              {{97, "Mask Generate HSL"}, {106, "Voxel"}},
                                              {{107, "Zoom"}, {135, "Enhance Detail"}},
                                              {{136, "Bevel"}, {176, "Minimum"}},
                                              {{177, "Lines"}, {213, "Displacement Bump Utility"}},
                                              {{214, "Lua Filter"}, {mrl::kFilterNameCount, "Adobe Compatible Plug-ins"}}};
  // Nine families. Each is checked against the first and last rows listed here.
  ASSERT_EQ(mrl::filter_families().size(), std::size(families));
  for (size_t k = 0; k < std::size(families); ++k) {
    const auto& [first, last] = families[k];
    const mrl::FilterFamily& f = mrl::filter_families()[k];
    EXPECT_EQ(f.first, first.number) << f.name;
    EXPECT_EQ(f.last, last.number) << f.name;
    // Running numbers start at 1, so row n is index n - 1 in kFilterTable.
    EXPECT_STREQ(mrl::kFilterTable[first.number - 1].name, first.name);
    EXPECT_STREQ(mrl::kFilterTable[last.number - 1].name, last.name);
  }
  // And some places inside them.
  for (const Place& p : {Place{17, "Box Blur"}, Place{110, "Horizontal Flip"}, Place{111, "Vertical Flip"}})
    EXPECT_STREQ(mrl::kFilterTable[p.number - 1].name, p.name);
}

TEST(FilterTable, SharedNamesRunTheirOwnersBlock) {
  const auto block_of = [](const std::string& name) -> mrl::FilterBlock {
    for (const auto& row : mrl::filter_rows())
      if (name == row.name) return row.block;
    ADD_FAILURE() << name;
    return nullptr;
  };
  // Two names share one block, so their runs differ only in name.
  EXPECT_EQ(block_of("Surface Blur"), block_of("Noise Reduction 2"));
  // Each of the four families has Material, Nature, Surface and Other rows, all dispatched to that
  // family's Utility block.
  for (const char* family : {"Backgrounds", "Texturize Emboss", "Texturize Bump", "Displacement Bump"})
    for (const char* kind : {" Material", " Nature", " Surface", " Other"})
      EXPECT_EQ(block_of(std::string(family) + kind), block_of(std::string(family) + " Utility"))
          << family << kind;
}

}  // namespace dispatcher_test
