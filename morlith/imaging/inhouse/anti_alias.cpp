// "Anti Alias": softens stair steps with the four-order scan. A neighbour Q
// that differs from P by more than a threshold is mixed toward P, but only
// where the diagonal D continues the brighter side (Q darker than P) or the
// darker side (Q brighter than P), so straight edges along the scan stay.
//
// "Light Detail" p1 and "Dark Detail" p2 are the share of Q kept (1.0 keeps
// Q, 0.0 copies P); "Light Threshold" p3 and "Dark Threshold" p4 give the
// luminance steps T = trunc((1 - p) x 255). Channels are computed in double
// and truncated.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

struct AntiAliasPass {
  int64_t light_step = 0;  // T1
  int64_t dark_step = 0;   // T2
  double light_keep = 0;   // p1
  double dark_keep = 0;    // p2
};

void anti_alias_thresholds(void* ctx) {
  auto* a = static_cast<AntiAliasPass*>(ctx);
  a->light_step = trunc_i32((1.0 - g_inhouse.p3) * 255.0);
  a->dark_step = trunc_i32((1.0 - g_inhouse.p4) * 255.0);
  a->light_keep = g_inhouse.p1;
  a->dark_keep = g_inhouse.p2;
}

void mix_toward(const uint8_t* p, uint8_t* q, double keep) {
  for (int c = 0; c < 4; ++c)
    q[c] = KernelClampByte(trunc_i32(p[c] * (1.0 - keep) + q[c] * keep));
}

void anti_alias_pair(const uint8_t* p, uint8_t* q, const uint8_t* d, void* ctx) {
  const auto* a = static_cast<const AntiAliasPass*>(ctx);
  const int64_t lp = KernelLuminance(p), lq = KernelLuminance(q), ld = KernelLuminance(d);
  if (lp - lq > a->light_step) {
    if (lp <= ld) mix_toward(p, q, a->light_keep);
  } else if (lq - lp > a->dark_step) {
    if (ld <= lp) mix_toward(p, q, a->dark_keep);
  }
}

}  // namespace

void FilterAntiAlias() {
  AntiAliasPass a;
  FourOrderScan(anti_alias_pair, anti_alias_thresholds, &a);
}

}  // namespace mrl
