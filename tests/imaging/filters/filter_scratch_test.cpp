// No filter allocates or clears a page-sized buffer per call: run twice on
// the same page, the second run takes no page-sized block from the heap, from
// the engine's allocators or from the imaging layer's scratch arena, beyond
// the buffers its block allocates by definition (the RGB24 pair of an RGB24
// block).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "libraries/isl/scratch.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"
#include "support/refused_allocations.h"

namespace filter_scratch_test {

namespace {

using ipltest::filter_call::Settings;
using ipltest::filter_call::with;

class FilterScratch : public ipltest::IplPage {
 protected:
  static constexpr int32_t kW = 400, kH = 300;

  void SetUp() override {
    page(kW, kH, ipltest::seeded_rgba(kW, kH, 3));
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  struct Counts {
    size_t heap = 0, engine = 0, arena = 0;
  };

  // The page-sized requests of one run of f (at least a byte a pixel).
  static Counts counted(const std::function<void()>& f) {
    const size_t page_bytes = size_t(kW) * kH;
    struct Engine {
      size_t from, n = 0;
    } engine{page_bytes};
    mrl::set_alloc_fail_hook(
        [](uint64_t bytes, void* ctx) {
          auto* e = static_cast<Engine*>(ctx);
          if (bytes >= e->from) ++e->n;
          return false;
        },
        &engine);
    const uint64_t arena_before = isl::scratch_stats().allocations;
    size_t heap = 0;
    {
      fixtures::CountLargeAllocations count(page_bytes);
      f();
      heap = count.count();
    }
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    return {heap, engine.n, size_t(isl::scratch_stats().allocations - arena_before)};
  }
};

TEST_F(FilterScratch, SecondRunsTakeNoPageSizedBlock) {
  struct Case {
    Settings s;
    size_t engine;  // page-sized blocks the block takes by definition
  } cases[] = {
      {with("Gaussian Blur", {{1, 35}}), 0},   {with("Gaussian Blur", {{1, 485}}), 0},
      {with("Median", {{1, 150}}), 0},         {with("Median", {{1, 450}}), 0},
      {with("Median", {{1, 1000}}), 0},        {with("Minimum2", {{1, 150}}), 0},
      {with("Maximum2", {{1, 1000}}), 0},      {with("Midpoint", {{1, 250}}), 0},
      {with("Unsharp Mask", {{1, 0}, {2, 500}, {3, 450}, {4, 0}}), 2},
      {with("Box Blur", {{1, 0}}), 0},         {with("Horizontal Flip"), 0},
      {with("Vertical Flip"), 0},              {with("Radiant"), 0},
      {with("Perspective"), 0},                {with("Spin"), 0},
      {with("Ripple"), 0},
  };
  for (const Case& c : cases) {
    ipltest::filter_call::run(c.s);  // the first run may size the arena's blocks
    const Counts n = counted([&] { ipltest::filter_call::run(c.s); });
    EXPECT_EQ(n.heap, 0u) << c.s.name;
    EXPECT_EQ(n.arena, 0u) << c.s.name;
    EXPECT_EQ(n.engine, c.engine) << c.s.name;
  }
}

// The fill tool and the wand keep their page image with the filter buffers.
TEST_F(FilterScratch, SecondFillsTakeNoPageSizedBlock) {
  const std::function<void()> tools[] = {
      [] { MRL_IPLFloodFill(30, 20, 10, 5, 5, 100, "Paint Connected"); },
      [] { MRL_IPLFloodFill(30, 20, 10, 5, 5, 100, "Erase Non-connected"); },
      [] { MRL_IPLMaskWand(5, 5, 100, 100, "Connected"); },
  };
  for (size_t i = 0; i < std::size(tools); ++i) {
    tools[i]();
    const Counts n = counted(tools[i]);
    EXPECT_EQ(n.heap, 0u) << i;
    EXPECT_EQ(n.arena, 0u) << i;
    EXPECT_EQ(n.engine, 0u) << i;
  }
}

// The arena's blocks go with the filter buffers.
TEST_F(FilterScratch, FreeingTheFilterBuffersFreesTheArena) {
  ipltest::filter_call::run(with("Gaussian Blur", {{1, 485}}));
  EXPECT_GT(isl::scratch_stats().held_bytes, 0u);
  MRL_IPLFreeDstBuffer32();
  EXPECT_EQ(isl::scratch_stats().held_bytes, 0u);
}

}  // namespace

}  // namespace filter_scratch_test
