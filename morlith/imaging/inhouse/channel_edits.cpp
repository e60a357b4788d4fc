// Per-pixel channel edits: "Channel", "Adjust RGBA" and "Clamp". Each pixel
// is read by the read rule and written once.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

// "Red" flag1, "Green" flag2, "Blue" flag3, each counting at 1. A chosen
// channel shows as pure colour with the channel's value as opacity; the steps
// run red, green, blue, each on what the previous one left, so two chosen
// channels give transparent black. No flag keeps the pixel.
void FilterChannel() {
  const InHouseFilterState& s = g_inhouse;
  const bool red = s.flag1 == 1, green = s.flag2 == 1, blue = s.flag3 == 1;
  KernelForEachPixel([&](const uint8_t* in, uint8_t* out) {
    int32_t r = in[0], g = in[1], b = in[2], a = in[3];
    if (red) {
      if (r > 0) {
        a = r;
        r = 255;
      } else {
        a = r = 0;
      }
      g = b = 0;
    }
    if (green) {
      r = b = 0;
      if (g > 0) {
        a = g;
        g = 255;
      } else {
        a = g = 0;
      }
    }
    if (blue) {
      r = g = 0;
      if (b > 0) {
        a = b;
        b = 255;
      } else {
        a = b = 0;
      }
    }
    out[0] = KernelClampByte(r);
    out[1] = KernelClampByte(g);
    out[2] = KernelClampByte(b);
    out[3] = KernelClampByte(a);
  });
}

namespace {

// Below the middle the slider scales the channel toward 0 (c x 2p), above it
// pulls the channel toward 1; at 0.5 the channel stays.
double adjust_channel(double c, double p) {
  return p < 0.5 ? c - (0.5 - p) * c * 2.0 : c + (p - 0.5) * (1.0 - c) * 2.0;
}

}  // namespace

// "Red" p1, "Green" p2, "Blue" p3, "Alpha" p4, each 0.5 at rest.
void FilterAdjustRGBA() {
  const InHouseFilterState& s = g_inhouse;
  if (!KernelImagesReady()) return;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      const KernelRGBAf c = KernelGetRGBAf(x, y);
      KernelPutRGBAf(x, y, adjust_channel(c.r, s.p1), adjust_channel(c.g, s.p2),
                     adjust_channel(c.b, s.p3), adjust_channel(c.a, s.p4));
    }
}

// "Low Threshold" p1, "Low Value" p2, "High Threshold" p3, "High Value" p4;
// "Red", "Green", "Blue", "Alpha" flag1..flag4 choose the channels (at 1).
// A chosen value below p1 x 255 becomes trunc(p2 x 255); then, on that
// value, one above p3 x 255 becomes trunc(p4 x 255).
void FilterClamp() {
  const InHouseFilterState& s = g_inhouse;
  const bool chosen[4] = {s.flag1 == 1, s.flag2 == 1, s.flag3 == 1, s.flag4 == 1};
  const double low = s.p1 * 255.0, high = s.p3 * 255.0;
  const int64_t low_value = trunc_i32(s.p2 * 255.0), high_value = trunc_i32(s.p4 * 255.0);
  KernelForEachPixel([&](const uint8_t* in, uint8_t* out) {
    int64_t v[4] = {in[0], in[1], in[2], in[3]};
    for (int c = 0; c < 4; ++c) {
      if (!chosen[c]) continue;
      if (low > static_cast<double>(v[c])) v[c] = low_value;
      if (high < static_cast<double>(v[c])) v[c] = high_value;
    }
    for (int c = 0; c < 4; ++c) out[c] = KernelClampByte(v[c]);
  });
}

}  // namespace mrl
