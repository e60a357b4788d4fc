// The library-wide transform list. Each transform is an inverse coordinate map:
// it tells, for a point of its output, where to read its input. Processing maps
// every destination pixel centre back through the list (last added first) and
// samples the source there.
#include <cmath>
#include <functional>
#include <vector>

#include "standins/imaging/imaging.h"
#include "standins/imaging/internal.h"
#include "standins/imaging/transform_list.h"

namespace isl {
namespace {

struct Transform {
  // Maps an output point (pixel centres at +0.5) to an input point; false when
  // the point has no source (background).
  std::function<bool(double&, double&)> inverse;
};

std::vector<Transform>& transforms() {
  static std::vector<Transform> list;
  return list;
}

double wrap_coord(double v, double n) {
  double r = std::fmod(v, n);
  if (r < 0) r += n;
  return r;
}

}  // namespace

void clear_transforms() { transforms().clear(); }

}  // namespace isl

extern "C" {

int32_t is5_ClearAllTransforms(void) {
  isl::clear_transforms();
  return 1;
}

int32_t is5_AddOffsetTransform(int32_t w, int32_t h, double dx, double dy, int32_t wrap) {
  if (w <= 0 || h <= 0 || w > isl::kMaxSide || h > isl::kMaxSide) return 0;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return 0;
  const double fw = w, fh = h;
  const bool wraps = (wrap & 0xFF) != 0;
  isl::transforms().push_back({[=](double& x, double& y) {
    x -= dx;
    y -= dy;
    if (wraps) {
      x = isl::wrap_coord(x, fw);
      y = isl::wrap_coord(y, fh);
      return true;
    }
    return x >= 0 && y >= 0 && x < fw && y < fh;
  }});
  return 1;
}

int32_t is5_TransformProcess(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                             int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t mode,
                             uint32_t background, uint32_t) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row) || !isl::plane_ok(dst, w, h, bpp, dst_row)) return 0;
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst,
                    isl::plane_span(w, h, bpp, dst_row)))
    return 0;
  auto& list = isl::transforms();
  if (list.empty()) return 0;
  uint8_t bg[4];
  for (int c = 0; c < 4; ++c) bg[c] = uint8_t(background >> (8 * c));
  const bool smooth = mode != 0;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x) {
      double sx = x + 0.5, sy = y + 0.5;
      bool inside = true;
      for (size_t i = list.size(); i-- > 0 && inside;) inside = list[i].inverse(sx, sy);
      uint8_t* o = out + x * bpp;
      if (!inside || !(sx >= 0 && sy >= 0 && sx < w && sy < h)) {
        for (int c = 0; c < bpp; ++c) o[c] = bg[c];
        continue;
      }
      if (!smooth) {
        const uint8_t* p = src + int64_t(sy) * src_row + int64_t(sx) * bpp;
        for (int c = 0; c < bpp; ++c) o[c] = p[c];
        continue;
      }
      // Bilinear between the four nearest pixel centres, edges repeated.
      const double fx = sx - 0.5, fy = sy - 0.5;
      const double flx = std::floor(fx), fly = std::floor(fy);
      const double ax = fx - flx, ay = fy - fly;
      auto clampi = [](int64_t v, int64_t n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
      const int64_t x0 = clampi(int64_t(flx), w), x1 = clampi(int64_t(flx) + 1, w);
      const int64_t y0 = clampi(int64_t(fly), h), y1 = clampi(int64_t(fly) + 1, h);
      const uint8_t* r0 = src + y0 * src_row;
      const uint8_t* r1 = src + y1 * src_row;
      for (int c = 0; c < bpp; ++c) {
        const double top = r0[x0 * bpp + c] * (1 - ax) + r0[x1 * bpp + c] * ax;
        const double bot = r1[x0 * bpp + c] * (1 - ax) + r1[x1 * bpp + c] * ax;
        o[c] = uint8_t(top * (1 - ay) + bot * ay + 0.5);
      }
    }
  }
  return 1;
}

}  // extern "C"
