// "Value Blur": an edge-preserving blur run as the four-order scan. Each
// neighbour Q moves toward P by a weight chosen by which of the two is
// lighter; the weights are "Light Detail" (p1) and "Dark Detail" (p2) in
// 1/65535 units, so high detail keeps more of Q and 0 leaves Q alone.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

struct ValueBlurWeights {
  int64_t light = 0;  // Q darker than P
  int64_t dark = 0;   // Q lighter than P
};

void value_blur_weights(void* ctx) {
  auto* w = static_cast<ValueBlurWeights*>(ctx);
  w->light = static_cast<int64_t>(g_inhouse.p1 * 65535.0);
  w->dark = static_cast<int64_t>(g_inhouse.p2 * 65535.0);
}

// Weights outside 0..65535 (sliders beyond 1000) stay signed and the blend is
// clamped at the end.
void value_blur_pair(const uint8_t* p, uint8_t* q, const uint8_t* /*d*/, void* ctx) {
  const auto* wt = static_cast<const ValueBlurWeights*>(ctx);
  const int32_t lp = KernelLuminance(p), lq = KernelLuminance(q);
  int64_t w;
  if (lp > lq)
    w = wt->light;
  else if (lq > lp)
    w = wt->dark;
  else
    return;
  if (w <= 0) return;
  for (int c = 0; c < 4; ++c) q[c] = KernelClampByte(KernelBlendToward(w, p[c], q[c]));
}

}  // namespace

void FilterValueBlur() {
  ValueBlurWeights w;
  FourOrderScan(value_blur_pair, value_blur_weights, &w);
}

}  // namespace mrl
