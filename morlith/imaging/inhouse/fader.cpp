// "Fader": scales alpha, saturation or lightness by a factor that runs
// linearly from the top to the bottom and from the left to the right edge of
// the image or of the layer's object.
#include <algorithm>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// Per-pixel change of the factor across a span; a span of one pixel has none.
double ramp_step(double from, double to, int32_t first, int32_t last) {
  return last != first ? (to - from) / (last - first) : 0.0;
}

}  // namespace

// "Top", "Bottom", "Left", "Right Strength" p1..p4, each x 2 (0.5 gives 1,
// no change); "Isolate Object" flag1 (at 1) limits the ramps to the pixels
// of the layer with alpha; "Saturation" flag2, "Luminance" flag3 and "Alpha"
// flag4 (each non-zero) choose what is scaled. Pixels outside the region
// keep the copy of the source.
void FilterFader() {
  const InHouseFilterState& s = g_inhouse;
  if (!KernelImagesReady()) return;
  const double top = 2.0 * s.p1, bottom = 2.0 * s.p2, left = 2.0 * s.p3, right = 2.0 * s.p4;
  const bool saturation = s.flag2 != 0, lightness = s.flag3 != 0, alpha = s.flag4 != 0;
  const KernelRect r =
      s.flag1 == 1 ? KernelDataRect(false) : KernelRect{0, 0, s.width - 1, s.height - 1};
  if (r.empty()) return;
  const double step_x = ramp_step(left, right, r.x0, r.x1);
  const double step_y = ramp_step(top, bottom, r.y0, r.y1);
  double fy = top;
  for (int32_t y = r.y0; y <= r.y1; ++y, fy += step_y) {
    double fx = left;
    for (int32_t x = r.x0; x <= r.x1; ++x, fx += step_x) {
      const double factor = fx * fy;
      const int32_t a = KernelGetAlpha(x, y);
      if (saturation || lightness) {
        KernelTriple hsl = KernelGetHSL(x, y);
        if (saturation) hsl.y *= factor;
        if (lightness) hsl.z *= factor;
        KernelPutHSL(x, y, hsl.x, hsl.y, hsl.z);
      }
      if (alpha) KernelWritePixel(x, y)[3] = KernelClampByte(trunc_i32(factor * a));
    }
  }
}

}  // namespace mrl
