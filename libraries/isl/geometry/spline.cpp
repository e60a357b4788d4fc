// Cardinal splines through control points, sampled evenly in the parameter.
#include <cstdint>

#include "libraries/isl/isl.h"

namespace {

constexpr uint32_t kMaxPoints = 1u << 20;

// One coordinate of the curve at parameter u in 0..n-1.
double sample(const double* c, uint32_t n, double scale, double u) {
  uint32_t seg = static_cast<uint32_t>(u);
  if (seg > n - 2) seg = n - 2;
  const double t = u - seg;
  const double p0 = c[seg], p1 = c[seg + 1];
  // A missing neighbour at an end is the next point mirrored through the end,
  // so evenly spaced points on a line give that line.
  const double before = seg > 0 ? c[seg - 1] : 2 * p0 - p1;
  const double after = seg + 2 < n ? c[seg + 2] : 2 * p1 - p0;
  const double m0 = scale * (p1 - before);
  const double m1 = scale * (after - p0);
  const double t2 = t * t, t3 = t2 * t;
  const double h00 = 2 * t3 - 3 * t2 + 1;
  const double h10 = t3 - 2 * t2 + t;
  const double h01 = -2 * t3 + 3 * t2;
  const double h11 = t3 - t2;
  return h00 * p0 + h10 * m0 + h01 * p1 + h11 * m1;
}

}  // namespace

extern "C" int32_t ISE40_Get3DSplinePoints(uint32_t out_count, uint32_t ctrl_count,
                                           uint32_t tension_pct, const double* cx, const double* cy,
                                           const double* cz, double* ox, double* oy, double* oz) {
  if (out_count < 2 || ctrl_count < 2 || out_count > kMaxPoints || ctrl_count > kMaxPoints) return 0;
  if (!cx || !cy || !cz || !ox || !oy || !oz) return 0;
  const double scale = tension_pct / 100.0;
  const double last = ctrl_count - 1;
  for (uint32_t k = 0; k < out_count; ++k) {
    // The end points are taken exactly, not through the rounding of u.
    const double u = k + 1 == out_count ? last : last * k / (out_count - 1);
    ox[k] = sample(cx, ctrl_count, scale, u);
    oy[k] = sample(cy, ctrl_count, scale, u);
    oz[k] = sample(cz, ctrl_count, scale, u);
  }
  return 1;
}
