// The lane kernels' own pieces: the choice of instruction set and the exact
// division every lane kernel uses. The kernels themselves are held to the
// plain ones in dab_test.cpp and blend_buffers_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "morlith/core/brush/lane_kernels.h"

namespace brush_lane_kernels_test {

namespace {

using namespace mrl;

TEST(LaneKernels, ChoiceFallsBackToWhatTheProcessorHas) {
  const LaneIsa best = best_lane_isa();
  EXPECT_EQ(lane_isa(), best);  // as the engine loads
  set_lane_isa(LaneIsa::kPlain);
  EXPECT_EQ(lane_isa(), LaneIsa::kPlain);
  EXPECT_EQ(lane_kernels(), nullptr);
  set_lane_isa(LaneIsa::kAvx2);
  EXPECT_EQ(lane_isa(), best);
  EXPECT_EQ(lane_kernels() == nullptr, best == LaneIsa::kPlain);
}

// min(floor(x / d), 65535), 65535 for d = 0, for every divisor at the
// quotient's steps and ends and at seeded values.
TEST(LaneKernels, DivisionIsTheIntegerQuotient) {
  std::mt19937 gen(5);
  std::vector<uint32_t> x, d;
  for (uint64_t D = 0; D <= 65535; ++D) {
    const uint64_t top = D << 16;  // the first x whose quotient is 65536
    for (uint64_t v : {uint64_t{0}, uint64_t{1}, D - 1, D, D + 1, D * 255 + D - 1, top - D - 1, top - D,
                       top - 1, top, top + 1, uint64_t{0xFFFFFFFF}, uint64_t{gen()}, top ? gen() % top : 0}) {
      x.push_back(static_cast<uint32_t>(v & 0xFFFFFFFFu));
      d.push_back(static_cast<uint32_t>(D));
    }
  }
  int32_t sets = 0;
  for (LaneIsa isa : {LaneIsa::kSse41, LaneIsa::kAvx2}) {
    if (static_cast<int>(isa) > static_cast<int>(best_lane_isa())) continue;
    const LaneKernelTable& t = isa == LaneIsa::kSse41 ? lane_kernels_sse41() : lane_kernels_avx2();
    std::vector<uint32_t> q(x.size(), 0xDEAD);
    t.quotients(x.data(), d.data(), q.data(), static_cast<int64_t>(x.size()) - 3);  // a tail too
    for (size_t i = 0; i + 3 < x.size(); ++i) {
      const uint32_t want = d[i] == 0 ? 65535u : std::min<uint32_t>(x[i] / d[i], 65535u);
      ASSERT_EQ(q[i], want) << lane_isa_name(isa) << " " << x[i] << " / " << d[i];
    }
    EXPECT_EQ(q[x.size() - 1], 0xDEADu);
    ++sets;
  }
  EXPECT_EQ(sets, static_cast<int>(best_lane_isa()));
}

}  // namespace

}  // namespace brush_lane_kernels_test
