// Threshold filters: "Basic Threshold", "Line Art Cleaner" and "Alpha Edge
// Color". Thresholds are slider fractions of 255, truncated; luminance is
// the integer (R + G + B) / 3. Alpha stays unless a filter says otherwise.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// Colour white where the luminance reaches t, black below it.
void two_tone(int64_t t) {
  KernelForEachPixel([t](const uint8_t* in, uint8_t* out) {
    const uint8_t v = KernelLuminance(in) >= t ? 255 : 0;
    const uint8_t a = in[3];
    out[0] = out[1] = out[2] = v;
    out[3] = a;
  });
}

}  // namespace

// "Threshold" p1.
void FilterBasicThreshold() { two_tone(trunc_i32(g_inhouse.p1 * 255.0)); }

// "Threshold" p1, "Detail" p2. The two-tone image goes into the current
// layer and becomes the source; then a dark interior pixel whose 3 x 3 block
// is brighter on average by more than trunc(p2 x 255) turns white, so
// isolated dark specks vanish and lines stay.
void FilterLineArtCleaner() {
  const int64_t t = trunc_i32(g_inhouse.p1 * 255.0);
  const int64_t detail = trunc_i32(g_inhouse.p2 * 255.0);
  two_tone(t);
  KernelCommit();
  KernelForEachInterior([&](int32_t x, int32_t y) {
    const int64_t lp = KernelLuminance(KernelReadPixel(x, y));
    if (lp >= t) return;
    int64_t sum = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) sum += KernelLuminance(KernelReadPixel(x + dx, y + dy));
    if (sum / 9 - detail > lp) {
      uint8_t* out = KernelWritePixel(x, y);
      out[0] = out[1] = out[2] = 255;
    }
  });
}

// "Red", "Green", "Blue" p1..p3, "Lower Clip" p4, "Upper Clip" p5, "Solid
// Egde" flag1. Alphas up to the lower clip vanish; the fringe between the
// clips takes the colour; with "Solid Egde" (flag1 = 1) the fringe and the
// body above the upper clip become opaque.
void FilterAlphaEdgeColor() {
  const InHouseFilterState& s = g_inhouse;
  const int64_t lo = trunc_i32(s.p4 * 255.0), hi = trunc_i32(s.p5 * 255.0);
  const uint8_t colour[3] = {KernelClampByte(trunc_i32(s.p1 * 255.0)),
                             KernelClampByte(trunc_i32(s.p2 * 255.0)),
                             KernelClampByte(trunc_i32(s.p3 * 255.0))};
  const bool solid = s.flag1 == 1;
  KernelForEachPixel([&](const uint8_t* in, uint8_t* out) {
    uint8_t px[4] = {in[0], in[1], in[2], in[3]};
    const int64_t t = px[3];
    if (t <= lo) {
      px[3] = 0;
    } else if (t < hi) {
      px[0] = colour[0];
      px[1] = colour[1];
      px[2] = colour[2];
      if (solid) px[3] = 255;
    } else if (solid) {
      px[3] = 255;
    }
    for (int c = 0; c < 4; ++c) out[c] = px[c];
  });
}

}  // namespace mrl
