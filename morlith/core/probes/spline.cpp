// The three-point spline: 100 points through three control points, computed
// by the imaging library and read back one coordinate at a time.
#include <cmath>
#include <cstdint>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/probes/probes.h"

namespace mrl {

SplinePoints g_spline;

namespace {

void reset_spline() { g_spline = SplinePoints{}; }

const bool g_spline_registered = own_state("spline", StateLayer::core, 60, reset_spline, {held(g_spline)});

// The curve's tension: tangents of half the neighbours' chord (Catmull-Rom).
constexpr uint32_t kSplineTension = 50;

// Truncation toward zero; values outside the 32-bit range give INT32_MIN, the
// result the processor's own conversion gives for them.
int32_t truncate_to_int32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t calc_spline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Coordinates are taken as unsigned 32-bit values (-1 becomes 4294967295).
  const double cx[3] = {static_cast<double>(static_cast<uint32_t>(x0)),
                        static_cast<double>(static_cast<uint32_t>(x1)),
                        static_cast<double>(static_cast<uint32_t>(x2))};
  const double cy[3] = {static_cast<double>(static_cast<uint32_t>(y0)),
                        static_cast<double>(static_cast<uint32_t>(y1)),
                        static_cast<double>(static_cast<uint32_t>(y2))};
  const double cz[3] = {0.0, 0.0, 0.0};
  const int32_t result = ISE40_Get3DSplinePoints(kSplinePoints, 3, kSplineTension, cx, cy, cz,
                                                 g_spline.x, g_spline.y, g_spline.z);
  g_spline.count = kSplinePoints;
  return result;
}

int32_t spline_point(int32_t index, bool want_y) {
  if (g_spline.count <= 0) return 0;
  uint32_t i = static_cast<uint32_t>(index);
  const uint32_t count = static_cast<uint32_t>(g_spline.count);
  if (i >= count) i = count - 1;
  return truncate_to_int32(want_y ? g_spline.y[i] : g_spline.x[i]);
}

}  // namespace mrl

extern "C" {

MRL_API int32_t MRL_CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t unused) {
  (void)unused;
  return mrl::calc_spline3(x0, y0, x1, y1, x2, y2);
}
MRL_API int32_t MRL_GetSplinePointCount(void) { return mrl::g_spline.count; }
MRL_API int32_t MRL_GetSplinePointX(int32_t index) { return mrl::spline_point(index, false); }
MRL_API int32_t MRL_GetSplinePointY(int32_t index) { return mrl::spline_point(index, true); }

}  // extern "C"
