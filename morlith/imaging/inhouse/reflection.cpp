// "Reflection": the rows from a base row down are replaced by the image above
// the base read upward, with an opacity that starts at the reflectivity and
// falls row by row.
#include <algorithm>
#include <limits>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// Lowest row of column x, scanning up from the bottom while y > stop, whose
// alpha passes `hit`; -1 when there is none.
template <class Hit>
int32_t scan_up(int32_t x, int32_t stop, Hit hit) {
  for (int32_t y = g_inhouse.height - 1; y > stop; --y)
    if (hit(KernelGetAlpha(x, y))) return y;
  return -1;
}

// Fade per row: amount / (H / 16), the divisor an integer. Pages under 16
// rows divide by 0 and the step is infinite (NaN for a zero amount), so only
// the first reflected row keeps any opacity.
double fade_step(double amount, int32_t h) {
  const int32_t rows = h / 16;
  if (rows != 0) return amount / rows;
  if (amount == 0) return std::numeric_limits<double>::quiet_NaN();
  return amount > 0 ? std::numeric_limits<double>::infinity()
                    : -std::numeric_limits<double>::infinity();
}

}  // namespace

// "Base Position" p1, "Reflectivity" p2, "Falloff" p3, "POV" p4 (source rows
// per written row / 4); "Auto find base position" flag1 (at 1): one start
// row for all columns, the lowest row holding a nearly opaque pixel (alpha
// above 253); "Fixed based position" flag2 (non-zero): every column starts at
// the base row instead of its own lowest visible pixel below it.
void FilterReflection() {
  const InHouseFilterState& s = g_inhouse;
  if (!KernelImagesReady()) return;
  const int32_t w = s.width, h = s.height;
  const int64_t d = std::max<int64_t>(trunc_i32((1.0 - s.p1) * (h - 1)), 0);
  const double step = fade_step(s.p2 * s.p3, h);
  const double pov = s.p4 * 4.0;

  int64_t auto_row = 0;
  if (s.flag1 == 1)
    for (int32_t x = 0; x < w; ++x)
      auto_row = std::max<int64_t>(auto_row, scan_up(x, -1, [](int32_t a) { return a > 253; }));

  for (int32_t x = 0; x < w; ++x) {
    int64_t e = auto_row;
    if (s.flag1 != 1) {
      e = d - 1;
      if (s.flag2 == 0 && d < h - 1) {
        const int32_t hit = scan_up(x, static_cast<int32_t>(d), [](int32_t a) { return a != 0; });
        if (hit >= 0) e = hit;
      }
    }
    e = std::max<int64_t>(e, 0);
    if (e >= h - 1) continue;
    double v = s.p2, f = static_cast<double>(e - 1);
    for (int32_t y = static_cast<int32_t>(e); y < h; ++y) {
      const int64_t sy = trunc_i32(f);
      const KernelRGBA c =
          sy >= 0 && sy < h ? KernelGetRGBA(x, static_cast<int32_t>(sy)) : KernelRGBA{};
      const int64_t a = trunc_i32(c.a * v);
      KernelPutRGBA(x, y, c.r, c.g, c.b, KernelClampByte(a));
      v -= step;
      f -= pov;
    }
  }
}

}  // namespace mrl
