// "Adaptive Blur" and "Detail Blur": one pass over the interior pixels that
// blurs a pixel only where it stands out from its neighbourhood. Both read by
// the read rule (the untouched source when entered with in place 0), so every
// pixel is judged on the unfiltered image; the outermost rows and columns are
// never written.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// Sum of the 3 x 3 luminances around (x, y), and of each channel.
struct Block3x3 {
  int64_t luminance = 0;
  int64_t channel[4] = {};
};

Block3x3 block_3x3(int32_t x, int32_t y) {
  Block3x3 b;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const uint8_t* n = KernelReadPixel(x + dx, y + dy);
      b.luminance += KernelLuminance(n);
      for (int c = 0; c < 4; ++c) b.channel[c] += n[c];
    }
  return b;
}

}  // namespace

// "Threshold" p1, "Light Detail" p2, "Dark Detail" p3. The first of the
// neighbours left, right, up, down that is darker than P by more than
// T = (1 - p1) x 255 gives the weight p2, or brighter by more than T gives
// p3; then P becomes P x (1 - w) plus w times the mean of the four
// neighbours, truncated step by step.
void FilterAdaptiveBlur() {
  const double t = (1.0 - g_inhouse.p1) * 255.0;
  const double light = g_inhouse.p2, dark = g_inhouse.p3;
  KernelForEachInterior([&](int32_t x, int32_t y) {
    const uint8_t* p = KernelReadPixel(x, y);
    const uint8_t* n[4] = {KernelReadPixel(x - 1, y), KernelReadPixel(x + 1, y),
                           KernelReadPixel(x, y - 1), KernelReadPixel(x, y + 1)};
    const int32_t lp = KernelLuminance(p);
    double w = 0;
    bool found = false;
    for (const uint8_t* nb : n) {
      const int32_t ln = KernelLuminance(nb);
      if (lp - ln > t) {
        w = light;
        found = true;
        break;
      }
      if (ln - lp > t) {
        w = dark;
        found = true;
        break;
      }
    }
    if (!found) return;
    int64_t out[4];
    for (int c = 0; c < 4; ++c) {
      const int64_t b = trunc_i32(p[c] * (1.0 - w));
      int64_t a = trunc_i32(static_cast<double>(b) + n[0][c] * w);
      for (int k = 1; k < 4; ++k)
        a = trunc_i32(static_cast<double>(a) + static_cast<double>(b) + n[k][c] * w);
      out[c] = a / 4;
    }
    uint8_t* d = KernelWritePixel(x, y);
    for (int c = 0; c < 4; ++c) d[c] = KernelClampByte(out[c]);
  });
}

// "Threshold" p1: a pixel whose luminance differs from the truncated mean of
// its 3 x 3 block by more than trunc(p1 x 255) takes the block's mean in each
// channel.
void FilterDetailBlur() {
  const int64_t t = trunc_i32(g_inhouse.p1 * 255.0);
  KernelForEachInterior([&](int32_t x, int32_t y) {
    const Block3x3 b = block_3x3(x, y);
    int64_t d = KernelLuminance(KernelReadPixel(x, y)) - b.luminance / 9;
    if (d < 0) d = -d;
    if (d <= t) return;
    uint8_t* out = KernelWritePixel(x, y);
    for (int c = 0; c < 4; ++c) out[c] = KernelClampByte(b.channel[c] / 9);
  });
}

}  // namespace mrl
