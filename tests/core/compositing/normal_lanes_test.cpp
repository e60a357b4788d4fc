// The Normal merge's lane kernels against the plain kernel at every lane
// level: sources that are clear, covering and partial in runs and pixel by
// pixel, over clear, opaque and partial destinations, with opacity, strength
// and the alpha lock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "morlith/core/compositing/blend_modes.h"
#include "libraries/isl/lane_level.h"

namespace mrl {
void merge_normal_row_plain(const CompositeParams& p, const uint16_t* src, const uint16_t* mask, uint16_t* dst,
                            int32_t n);
MergeRowFn merge_normal_row_avx2();
MergeRowFn merge_normal_row_avx512();
}  // namespace mrl

namespace {

std::vector<uint16_t> pixels(int32_t n, uint32_t seed, bool runs) {
  std::vector<uint16_t> v(size_t(n) * 4);
  for (int32_t i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) {
      seed = seed * 214013u + 2531011u;
      v[size_t(i) * 4 + c] = uint16_t(seed >> 8);
    }
    // Whole runs of one kind, or the kinds mixed pixel by pixel.
    const int32_t kind = runs ? (i / 16) % 4 : int32_t(seed >> 28) % 4;
    uint16_t& a = v[size_t(i) * 4 + 3];
    if (kind == 0) a = 0;
    if (kind == 1) a = 0xFFFF;
    if (kind == 2) a = uint16_t(0xFF00 + (seed >> 20) % 256);
  }
  return v;
}

TEST(NormalLanes, EveryCaseAsThePlainKernel) {
  std::vector<mrl::MergeRowFn> levels;
  if (isl::best_lane_level() >= isl::LaneLevel::avx2) levels.push_back(mrl::merge_normal_row_avx2());
  if (isl::best_lane_level() >= isl::LaneLevel::avx512) levels.push_back(mrl::merge_normal_row_avx512());
  for (mrl::MergeRowFn row : levels)
    for (int32_t opacity : {0, 100, 254, 255, 256})
      for (int32_t strength : {0, 128, 255})
        for (bool lock : {false, true})
          for (bool runs : {false, true})
            for (int32_t n : {1, 5, 8, 9, 64, 131}) {
              mrl::CompositeParams p = mrl::make_composite_params(0, opacity, strength, false, lock);
              const auto src = pixels(n, uint32_t(n + opacity), runs);
              auto want = pixels(n, uint32_t(n * 7 + strength), !runs), got = want;
              mrl::merge_normal_row_plain(p, src.data(), nullptr, want.data(), n);
              row(p, src.data(), nullptr, got.data(), n);
              ASSERT_EQ(want, got) << "opacity " << opacity << " strength " << strength << " lock " << lock
                                   << " n " << n;
            }
}

}  // namespace
