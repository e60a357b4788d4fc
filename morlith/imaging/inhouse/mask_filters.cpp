// Filters that write the page's selection mask from the image and leave the
// image alone: "Mask Detail" and "Mask High Low".
#include <algorithm>
#include <cstdlib>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// P differs by more than `a` in channel c from every neighbour at the offsets.
template <int N>
bool stands_out(int32_t x, int32_t y, int c, int64_t a, const int32_t (&offsets)[N][2]) {
  const int32_t v = KernelReadPixel(x, y)[c];
  for (const auto& o : offsets)
    if (std::abs(v - KernelReadPixel(x + o[0], y + o[1])[c]) <= a) return false;
  return true;
}

constexpr int32_t kAllEight[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                     {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
constexpr int32_t kAboveBelow[2][2] = {{0, -1}, {0, 1}};
constexpr int32_t kLeftRight[2][2] = {{-1, 0}, {1, 0}};

}  // namespace

// "Threshold" p1, "Mask Level" p2, "Pixel Isolation Mode" flag2 (non-zero).
// An interior pixel that stands out by more than trunc(p1 x 255) in red,
// green or blue gets the mask value 1 - p2 (at the default level 0, fully
// protected). Without isolation it must stand out from both vertical or
// both horizontal neighbours, with it from all eight.
void FilterMaskDetail() {
  const InHouseFilterState& s = g_inhouse;
  const int64_t a = trunc_i32(s.p1 * 255.0);
  const bool isolation = s.flag2 != 0;
  const double level = 1.0 - s.p2;
  KernelForEachInterior([&](int32_t x, int32_t y) {
    for (int c = 0; c < 3; ++c) {
      const bool marked = isolation ? stands_out(x, y, c, a, kAllEight)
                                    : stands_out(x, y, c, a, kAboveBelow) ||
                                          stands_out(x, y, c, a, kLeftRight);
      if (marked) {
        KernelPutMask(x, y, level);
        return;
      }
    }
  });
}

// "High Threshold" p1, "Low Threshold" p2. With a = trunc(p1 x 255) and
// c = trunc(p2 x 255), a pixel of luminance L above a gets a mask falling
// from 255 toward white, (255 - L) x 255 / (255 - a); one below c a mask
// rising from black, L x 255 / c; the divisors are at least 1 and the values
// at most 255. Mid tones keep their mask.
void FilterMaskHighLow() {
  const InHouseFilterState& s = g_inhouse;
  if (!KernelImagesReady()) return;
  const int64_t a = trunc_i32(s.p1 * 255.0), c = trunc_i32(s.p2 * 255.0);
  const double high_scale = 255.0 / static_cast<double>(std::max<int64_t>(255 - a, 1));
  const double low_scale = 255.0 / static_cast<double>(std::max<int64_t>(c, 1));
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      const int64_t l = KernelLuminance(KernelReadPixel(x, y));
      double v;
      if (l > a)
        v = std::min(static_cast<double>(255 - l) * high_scale, 255.0);
      else if (l < c)
        v = std::min(static_cast<double>(l) * low_scale, 255.0);
      else
        continue;
      KernelPutMask(x, y, v / 255.0);
    }
}

}  // namespace mrl
