// Per-pixel tone and colour filters: "Adjust Lab", "Hyper Contrast", "Bas
// Relief", "Grayscale" and "Invert". All keep alpha. "Bas Relief" reads its
// comparison pixel by the read rule, so with in place 0 it always sees the
// unfiltered value.
#include <algorithm>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

// "Lightness" p1, "a" p2, "b" p3: each shifts its Lab component by
// (p - 0.5) x 200, that is -100 .. +100; every pixel goes through the Lab
// round trip, also at the defaults.
void FilterAdjustLab() {
  const InHouseFilterState& s = g_inhouse;
  if (!s.destination || (!s.inPlace && !s.source)) return;
  const double dl = (s.p1 - 0.5) * 200.0, da = (s.p2 - 0.5) * 200.0, db = (s.p3 - 0.5) * 200.0;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      const KernelTriple lab = KernelGetLab(x, y);
      KernelPutLab(x, y, lab.x + dl, lab.y + da, lab.z + db);
    }
}

// "Strength" p1. With a = trunc((1 - p1) x 255) limited to 1..250 (only the
// ends are moved: 0 becomes 1, 250 and above 250), each colour channel v
// mixes the brightening curve 255 - (255 - v)^2 / a and the darkening curve
// v^2 / a by the pixel's lightness (max + min) / 510.
void FilterHyperContrast() {
  int64_t a = trunc_i32((1.0 - g_inhouse.p1) * 255.0);
  if (a == 0) a = 1;
  if (a >= 250) a = 250;
  KernelForEachPixel([a](const uint8_t* in, uint8_t* out) {
    const int64_t v[3] = {in[0], in[1], in[2]};
    const int64_t mx = std::max({v[0], v[1], v[2]}), mn = std::min({v[0], v[1], v[2]});
    const double lightness = static_cast<double>(mx + mn) / 510.0;
    const uint8_t alpha = in[3];
    for (int c = 0; c < 3; ++c) {
      const int64_t dark = 255 - (255 - v[c]) * (255 - v[c]) / a;
      const int64_t light = v[c] * v[c] / a;
      out[c] = KernelClampByte(trunc_i32((1.0 - lightness) * static_cast<double>(dark) +
                                           lightness * static_cast<double>(light)));
    }
    out[3] = alpha;
  });
}

// "Strength" p1, "Mode" style1 (0 compares with the left pixel, 1 with the
// one above, 2 with the one above-left, anything else with the pixel
// itself). Over the interior, a pixel lighter (more saturated) than its
// comparison pixel gains lightness (saturation) by p1 of what it lacks to
// 1.0, a darker (less saturated) one loses p1 of its own.
void FilterBasRelief() {
  // Offsets of the comparison pixel by mode: left, above, above-left.
  constexpr int32_t kModeOffset[3][2] = {{-1, 0}, {0, -1}, {-1, -1}};
  const double k = g_inhouse.p1;
  const int32_t mode = g_inhouse.style1;
  const bool known = mode >= 0 && mode < 3;
  const int32_t nx = known ? kModeOffset[mode][0] : 0, ny = known ? kModeOffset[mode][1] : 0;
  KernelForEachInterior([&](int32_t x, int32_t y) {
    KernelTriple hsl = KernelGetHSL(x, y);
    const KernelTriple other = KernelGetHSL(x + nx, y + ny);
    double s = hsl.y, l = hsl.z;
    if (l > other.z)
      l += (1.0 - l) * k;
    else if (l < other.z)
      l -= l * k;
    if (s > other.y)
      s += k * (1.0 - s);
    else if (s < other.y)
      s -= k * s;
    KernelPutHSL(x, y, hsl.x, std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0));
  });
}

// Red, green and blue become (R + G + B) / 3.
void FilterGrayscale() {
  KernelForEachPixel([](const uint8_t* in, uint8_t* out) {
    const uint8_t v = static_cast<uint8_t>(KernelLuminance(in));
    const uint8_t a = in[3];
    out[0] = out[1] = out[2] = v;
    out[3] = a;
  });
}

// Red, green and blue become 255 - value.
void FilterInvert() {
  KernelForEachPixel([](const uint8_t* in, uint8_t* out) {
    const uint8_t px[4] = {static_cast<uint8_t>(255 - in[0]), static_cast<uint8_t>(255 - in[1]),
                           static_cast<uint8_t>(255 - in[2]), in[3]};
    for (int c = 0; c < 4; ++c) out[c] = px[c];
  });
}

}  // namespace mrl
