// "Noise Reduction" and "Noise Reduction RGB": despeckles run as the
// four-order scan. A neighbour Q close to P (by luminance, or per channel)
// moves toward P with the blend of "Value Blur"; differences at or above the
// threshold are edges and stay.
//
// Both first turn each amount a into the kept share 1 - a x 0.5 and leave
// it in the state record, so an amount of 1.0 mixes Q and P half and half.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

struct NoiseReductionPass {
  int64_t threshold = 0;
  int64_t weight = 0;
};

void noise_reduction_values(void* ctx) {
  auto* n = static_cast<NoiseReductionPass*>(ctx);
  n->threshold = trunc_i32(g_inhouse.p2 * 255.0);
  n->weight = trunc_i32(g_inhouse.p1 * 65535.0);
}

void noise_reduction_pair(const uint8_t* p, uint8_t* q, const uint8_t* /*d*/, void* ctx) {
  const auto* n = static_cast<const NoiseReductionPass*>(ctx);
  int64_t diff = KernelLuminance(p) - KernelLuminance(q);
  if (diff < 0) diff = -diff;
  if (diff >= n->threshold) return;
  for (int c = 0; c < 4; ++c) q[c] = KernelClampByte(KernelBlendToward(n->weight, p[c], q[c]));
}

// Per colour channel: (amount, threshold) = (p1, p2), (p3, p4), (p5, p6).
struct NoiseReductionRGBPass {
  int64_t threshold[3] = {};
  int64_t weight[3] = {};
};

void noise_reduction_rgb_values(void* ctx) {
  auto* n = static_cast<NoiseReductionRGBPass*>(ctx);
  const InHouseFilterState& s = g_inhouse;
  const double amount[3] = {s.p1, s.p3, s.p5}, threshold[3] = {s.p2, s.p4, s.p6};
  for (int c = 0; c < 3; ++c) {
    n->threshold[c] = trunc_i32(threshold[c] * 255.0);
    n->weight[c] = trunc_i32(amount[c] * 65535.0);
  }
}

void noise_reduction_rgb_pair(const uint8_t* p, uint8_t* q, const uint8_t* /*d*/, void* ctx) {
  const auto* n = static_cast<const NoiseReductionRGBPass*>(ctx);
  for (int c = 0; c < 3; ++c) {  // alpha is not touched
    int64_t diff = static_cast<int64_t>(p[c]) - q[c];
    if (diff < 0) diff = -diff;
    if (diff < n->threshold[c])
      q[c] = KernelClampByte(KernelBlendToward(n->weight[c], p[c], q[c]));
  }
}

}  // namespace

void FilterNoiseReduction() {
  g_inhouse.p1 = 1.0 - g_inhouse.p1 * 0.5;
  NoiseReductionPass n;
  FourOrderScan(noise_reduction_pair, noise_reduction_values, &n);
}

void FilterNoiseReductionRGB() {
  g_inhouse.p1 = 1.0 - g_inhouse.p1 * 0.5;
  g_inhouse.p3 = 1.0 - g_inhouse.p3 * 0.5;
  g_inhouse.p5 = 1.0 - g_inhouse.p5 * 0.5;
  NoiseReductionRGBPass n;
  FourOrderScan(noise_reduction_rgb_pair, noise_reduction_rgb_values, &n);
}

}  // namespace mrl
