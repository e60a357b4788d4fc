// Mix-code bodies and the dab: exact 16-bit results at chosen pixels.
#include <gtest/gtest.h>

#include "support/threads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/brush/mix_codes.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"

namespace dab_test {

namespace {

using namespace mrl;

// One body evaluated on a grey brush and a grey destination (all channels equal).
MixOut run_body(int32_t code, uint32_t b, uint32_t d, const MixParams& p = MixParams{}) {
  const MixCodeEntry* e = find_mix_code(code);
  EXPECT_NE(e, nullptr) << code;
  MixOut o;
  if (!e) return o;
  const uint32_t bb[3] = {b, b, b}, dd[3] = {d, d, d};
  e->body(bb, dd, p, o);
  return o;
}

TEST(MixCodes, TableHoldsTheThirtySixCodesOnce) {
  std::set<int32_t> codes;
  for (const MixCodeEntry& e : kMixCodes) {
    EXPECT_TRUE(codes.insert(e.code).second) << e.code;
    EXPECT_NE(e.body, nullptr);
    EXPECT_EQ(e.family, e.code <= 33 ? MixFamily::kLow : MixFamily::kHigh);
  }
  EXPECT_EQ(codes.size(), 36u);
  EXPECT_EQ(find_mix_code(49), nullptr);
  EXPECT_EQ(find_mix_code(0), nullptr);
  EXPECT_STREQ(find_mix_code(44)->name, "Bld burn");
}

struct BodyCase {
  int32_t code;
  uint32_t b, d;
  uint32_t expected;
};

// Per-channel bodies at points where a formula saturates, goes negative or
// divides; each value worked out by hand from the formula.
TEST(MixCodes, ChannelBodies) {
  const BodyCase cases[] = {
      {34, 0x8000, 0x8000, 49152},  {35, 0x1234, 0x4321, 0x1234}, {36, 0x1234, 0x4321, 0x4321},
      {37, 0x3000, 0x1000, 0x2000}, {37, 0x1000, 0x3000, 0x2000}, {38, 0xC000, 0xC000, 32766},
      {38, 0x1000, 0x2000, 12288},  {39, 65535, 65535, 2},        {39, 0, 0x1234, 0x1234},
      {40, 0x8000, 0x4000, 16384},  {40, 0x4000, 0xC000, 40961},  {41, 0x4000, 0xC000, 24576},
      {43, 0x8000, 0x4000, 32769},  {43, 65535, 0, 65535},        {43, 0x8000, 0xC000, 65535},
      {44, 0, 0x8000, 0},           {44, 0x4000, 0, 0},           {44, 0x8000, 0xC000, 32769},
      {45, 0x8000, 0x4000, 8192},   {45, 65535, 0, 65535},        {46, 0x4000, 0x8000, 8192},
      {46, 0, 65535, 65535},        {47, 0x9000, 0x9000, 65535},  {47, 0x1000, 0x2000, 0x3000},
      {48, 0x1000, 0x2000, 0},      {48, 0xC000, 0xC000, 32769},  {261, 0x2AA9, 0, 0},
      {261, 0x7FFE, 0, 0x5555},     {261, 0xD554, 0, 0xAAAA},     {261, 0xD555, 0, 0xFFFF},
      {262, 0x5554, 0, 0},          {262, 0xAAA9, 0, 0x7FFF},     {262, 0xAAAA, 0, 0xFFFF},
  };
  for (const BodyCase& c : cases) {
    const MixOut o = run_body(c.code, c.b, c.d);
    EXPECT_EQ(o.rgb[0], c.expected) << "code " << c.code << " b " << c.b << " d " << c.d;
    EXPECT_TRUE(o.amount) << c.code;
    EXPECT_EQ(o.alpha, MixAlpha::kKeep) << c.code;
  }
}

TEST(MixCodes, SoftLightInSinglePrecision) {
  // B < 0.5 over a mid destination: D x D; B = 1: sqrt(D).
  EXPECT_NEAR(run_body(42, 0, 0x8000).rgb[0], 16384.0, 1.0);
  EXPECT_NEAR(run_body(42, 65535, 0x4000).rgb[0], 32767.0, 1.0);
  EXPECT_EQ(run_body(42, 65535, 65535).rgb[0], 65535u);
}

TEST(MixCodes, BandShiftIsTakenModulo32) {
  MixParams p;
  p.shift = 16;
  EXPECT_EQ(run_body(295, 0xFFFF, 0, p).rgb[0], 0u);
  p.shift = 0;
  EXPECT_EQ(run_body(295, 0x1234, 0, p).rgb[0], 0x1234u);
  p.shift = 4;
  EXPECT_EQ(run_body(295, 0x1234, 0, p).rgb[0], 0x1230u);
  p.shift = -16;  // amount 0
  EXPECT_EQ(run_body(295, 0x1234, 0, p).rgb[0], 0u);
  EXPECT_FALSE(run_body(295, 0x1234, 0, p).amount);
}

TEST(MixCodes, BankAndTintBodies) {
  MixParams p;
  for (int i = 0; i < 3; ++i) {
    p.bank[0][i] = 0;
    p.bank[1][i] = 0x8000;
    p.bank[2][i] = 0xFF00;
    p.bank[3][i] = 0x1100;
    p.tint[i] = 0x8000;
  }
  EXPECT_EQ(run_body(249, 0x7FFE, 0, p).rgb[0], 0u);
  EXPECT_EQ(run_body(249, 0x7FFF, 0, p).rgb[0], 0x8000u);
  EXPECT_EQ(run_body(250, 0xAAAA, 0, p).rgb[0], 0xFF00u);
  EXPECT_EQ(run_body(251, 0xBFFF, 0, p).rgb[0], 0x1100u);
  EXPECT_EQ(run_body(252, 0x4000, 0, p).rgb[0], 0x4000u);
  EXPECT_EQ(run_body(252, 0xFFFF, 0, p).rgb[0], 0xFF00u);
  EXPECT_EQ(run_body(253, 0x8000, 0x1357, p).rgb[0], 0x1357u);
  EXPECT_EQ(run_body(254, 0x8000, 0x1357, p).rgb[0], 0u);
  EXPECT_EQ(run_body(255, 0x8000, 0, p).rgb[0], 0x8000u);
  EXPECT_EQ(run_body(255, 0xC000, 0, p).rgb[0], 0x8000u);
  // Tint: the negative step at g = 0x7FFF stays signed.
  EXPECT_EQ(run_body(425, 0x4000, 0, p).rgb[0], 0x4000u);
  EXPECT_EQ(run_body(425, 0x7FFF, 0, p).rgb[0], 32640u);
  EXPECT_EQ(run_body(425, 0xFFFF, 0, p).rgb[0], 65407u);
}

TEST(MixCodes, DestinationChoicesCarryTheirAlphaAndAmountRule) {
  MixParams p;
  p.bank[0][0] = p.bank[0][1] = p.bank[0][2] = 0x2222;
  const MixOut lo = run_body(256, 0x1000, 0x5555, p);  // dark brush: destination
  EXPECT_EQ(lo.rgb[0], 0x5555u);
  EXPECT_EQ(lo.alpha, MixAlpha::kDest);
  EXPECT_FALSE(lo.amount);
  const MixOut mid = run_body(258, 0x8000, 0x5555, p);  // middle grey: brush
  EXPECT_EQ(mid.rgb[0], 0x8000u);
  EXPECT_TRUE(mid.amount);
  EXPECT_EQ(run_body(259, 0x2000, 0x5555, p).rgb[0], 0x2222u);
  EXPECT_EQ(run_body(259, 0x3000, 0x5555, p).alpha, MixAlpha::kDest);
  EXPECT_EQ(run_body(260, 0xDFFF, 0x5555, p).rgb[0], 0x2222u);
  const MixOut lum = run_body(340, 0x1000, 0x5555, p);
  EXPECT_EQ(lum.rgb[0], 0x7FFFu);
  EXPECT_EQ(lum.alpha, MixAlpha::kGrey);
  EXPECT_TRUE(lum.grey_dest);
  EXPECT_EQ(run_body(387, 0x8000, 0x4000).rgb[0], 0x4000u);
  EXPECT_EQ(run_body(388, 0x8000, 0x4000).rgb[0], 0x8000u);
}

TEST(MixCodes, AmountBlendAndLowCodes) {
  EXPECT_EQ(mix_amount_blend(0xFFFF, 0, 256, 0), 0xFFFFu);
  EXPECT_EQ(mix_amount_blend(0xFFFF, 0x1000, 0, 256), 0x1000u);
  // ((0x8000 x 128) >> 4 + (0x4000 x 128) >> 4) >> 4 = 0x6000.
  EXPECT_EQ(mix_amount_blend(0x8000, 0x4000, 128, 128), 0x6000u);
  // White over white with the low codes: truncation leaves 65533, nothing wraps.
  const uint32_t w[3] = {65535, 65535, 65535};
  const LowMix n = mix_low_normal(w, 65535, w, 65535, 65535);
  EXPECT_EQ(n.rgb[0], 65533u);
  EXPECT_EQ(n.alpha, 65535u);
  const LowMix m = mix_low_weighted(w, 65535, w, 65535, 65535);
  EXPECT_EQ(m.rgb[0], 65533u);
  EXPECT_EQ(m.alpha, 65535u);
}

// Code 32's division through the multiplier table gives the integer quotient
// exactly, over every destination alpha and a spread of coverages.
TEST(MixCodes, LowNormalFastDivisionIsExact) {
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, (seed >> 8) & 0xFFFFu; };
  for (uint32_t dA = 1; dA <= 65535; ++dA) {
    for (int j = 0; j < 6; ++j) {
      const uint32_t c = j == 0 ? 65535 : (j == 1 ? 1 : next() | 1);
      const uint32_t sA = j == 2 ? 65535 : next();
      const uint32_t b[3] = {next(), j == 3 ? 65535u : next(), j == 4 ? 0u : next()};
      const uint32_t d[3] = {next(), j == 3 ? 65535u : next(), next()};
      const LowMix want = mix_low_normal(b, sA, d, dA, c);
      const LowMix got = dab::mix_low_normal_fast(b, sA, d, dA, c, dab::division_magic());
      ASSERT_EQ(got.alpha, want.alpha) << dA << " " << c;
      for (int i = 0; i < 3; ++i) ASSERT_EQ(got.rgb[i], want.rgb[i]) << dA << " " << c << " " << i;
    }
  }
  // The multiplier alone, for every divisor and sums near the ends.
  for (uint64_t A = 1; A <= 65535; ++A) {
    const uint64_t m = dab::division_magic()[A];
    for (uint64_t sum : {uint64_t{0}, uint64_t{1}, A - 1, A, uint64_t{65533}, uint64_t{65534}, uint64_t{next()}})
      ASSERT_EQ((sum * m) >> 32, (sum << 16) / A) << A << " " << sum;
  }
}

// ---------------------------------------------------------------------------
// The dab, written out plainly: every per-pixel step in order over every
// pixel of every row, all options read at run time. The engine's specialised
// kernels are compared against it.

uint32_t ref_clamp(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 65535)); }

void reference_dab_rows(const DabParams& p) {
  const int64_t n = p.n;
  for (int32_t r = 0; r < p.s; ++r) {
    const int32_t y = p.y0 + r;
    int64_t vpos = -1, lpos = -1;
    if (p.pix_vary > 0) vpos = engine_rand() % p.n;
    if (p.lum_vary > 0) lpos = engine_rand() % p.n;
    for (int32_t k = 0; k < p.s; ++k) {
      const int32_t x = p.x0 + k;
      int32_t row = p.map[r], col = p.map[k];
      if (p.rotate) {
        const float cx = static_cast<float>(col - p.half), cy = static_cast<float>(row - p.half);
        const float fu = cx * p.cos - cy * p.sin, fv = cx * p.sin + cy * p.cos;
        const int32_t u = static_cast<int32_t>(fu) + p.half, v = static_cast<int32_t>(fv) + p.half;
        if (u >= 0 && u < p.size && v >= 0 && v < p.size) {
          row = v;
          col = u;
        }
      }
      if (p.grain && p.grain[row * n + col] > p.density_threshold) continue;
      int64_t c = p.shape[row * n + col];
      if (p.opacity_scaled) c = (c * p.opacity_factor) >> 7;
      const bool outside = p.crosses_edge && (x < 0 || y < 0 || x >= p.width || y >= p.height);
      int64_t mv = 0xFFFF;
      if (!outside) {
        const int64_t i = int64_t{y} * p.width + x;
        if (p.texture && p.texture[i] < 255) c = (p.texture[i] * c) >> 8;
        if (p.mask) {
          mv = p.mask[i];
          if (!p.paint_regime && mv < 0xFFFF) c = (mv * c) >> 16;
        }
      }
      if (c == 0) continue;
      if (p.solid) c = 0xFFFF;
      int64_t b[3], sA;
      uint16_t* bp = p.pickup ? p.blend + row * 4 * n + col * 4 : nullptr;
      if (bp) {
        b[0] = bp[0], b[1] = bp[1], b[2] = bp[2], sA = bp[3];
        if (p.image_brush && sA < 0xFFFF) {
          c = std::max<int64_t>((c * sA) >> 16, 1);
          sA = 0xFFFF;
        }
      } else {
        b[0] = p.colour[0], b[1] = p.colour[1], b[2] = p.colour[2], sA = p.colour[3];
      }
      if (p.pix_vary > 0) {
        const int64_t t = p.pix_vary_table[vpos++];
        const int64_t e = ((p.pix_vary & ~1) - 2 * (t % p.pix_vary)) * 128;
        for (auto& v : b) v = ref_clamp(v + e);
        if (!p.pickup) sA = ref_clamp(sA + e);
      }
      if (p.lum_vary > 0) {
        const int64_t t = p.lum_vary_table[lpos++];
        const float f = static_cast<float>(128 - (p.lum_vary >> 1) + t % p.lum_vary) / 256.0f;
        for (auto& v : b) {
          float out;
          if (f > 0.5f) out = static_cast<float>(65535 - v) * ((f - 0.5f) * 2.0f) + static_cast<float>(v);
          else out = static_cast<float>(v) - static_cast<float>(v) * ((0.5f - f) * 2.0f);
          v = out <= 0.0f ? 0 : (out >= 65535.0f ? 65535 : static_cast<int64_t>(out));
        }
      }
      if (p.pickup && p.primary > 0) {
        for (int i = 0; i < 3; ++i) b[i] = (b[i] * p.primary_complement + p.premix[i]) >> 8;
        sA = (sA * p.primary_complement + p.premix[3]) >> 8;
      }
      uint16_t* px = outside ? nullptr : p.target + int64_t{y} * p.stride + int64_t{x} * 4;
      int64_t d[3] = {0, 0, 0}, dA = 0;
      if (px) d[0] = px[0], d[1] = px[1], d[2] = px[2], dA = px[3];
      int64_t R[3], A;
      int64_t rd[3];  // the destination colour the remix sees
      if (p.family == MixFamily::kLow) {
        for (int i = 0; i < 3; ++i) rd[i] = dA == 0 ? 0 : d[i];
        if (dA == 0) {
          for (int i = 0; i < 3; ++i) R[i] = b[i];
          A = (c * sA) >> 16;
        } else if (p.pickup && p.code == 32) {
          const int64_t i = 65536 - c;
          A = (((i * dA) >> 8) + ((c * sA) >> 8)) >> 8;
          for (int k2 = 0; k2 < 3; ++k2)
            R[k2] = sA == 0 ? d[k2] : (((i * d[k2]) >> 8) + ((c * b[k2]) >> 8)) >> 8;
        } else if (p.erase) {
          A = ((65535 - c) * dA) >> 16;
          for (int i = 0; i < 3; ++i) R[i] = d[i];
        } else if (p.code == 32) {
          const int64_t a = (c * sA) >> 16;
          A = (((65535 - dA) * a) >> 16) + dA;
          for (int i = 0; i < 3; ++i) {
            const int64_t e = (d[i] * dA) >> 16;
            R[i] = ((((65535 - a) * e) >> 16) + ((a * b[i]) >> 16)) * 65536 / A;
          }
        } else {
          const int64_t a = (c * sA) / 65535;
          A = ((65535 - dA) * a) / 65535 + dA;
          for (int i = 0; i < 3; ++i) {
            const int64_t q = (a * b[i]) >> 16, e = (d[i] * dA) >> 16;
            R[i] = ((65535 - a) * e / 65535 + (65535 - dA) * q / 65535 + e * q / 65535) * 65535 / A;
          }
        }
      } else {
        if (dA == 0) {
          for (int i = 0; i < 3; ++i) d[i] = b[i];
        } else if (dA < 65535) {
          const int64_t k0 = ((65535 - dA) * c) >> 16, kk = std::min<int64_t>(3 * k0, 65535);
          for (int i = 0; i < 3; ++i) d[i] = ((((65535 - kk) * d[i]) >> 8) + ((kk * b[i]) >> 8)) >> 8;
        }
        if (p.erase) sA = 0;
        A = sA;
        const MixCodeEntry* e = find_mix_code(p.code);
        MixOut o;
        const uint32_t bb[3] = {uint32_t(b[0]), uint32_t(b[1]), uint32_t(b[2])};
        const uint32_t dd[3] = {uint32_t(d[0]), uint32_t(d[1]), uint32_t(d[2])};
        if (e) {
          e->body(bb, dd, p.mix, o);
        } else {
          for (int i = 0; i < 3; ++i) o.rgb[i] = bb[i];
        }
        if (o.alpha == MixAlpha::kDest) A = dA;
        if (o.alpha == MixAlpha::kGrey) A = (b[0] + b[1] + b[2]) / 3;
        for (int i = 0; i < 3; ++i) {
          R[i] = o.rgb[i];
          if (o.amount) R[i] = (((R[i] * p.amount) >> 4) + ((b[i] * (256 - p.amount)) >> 4)) >> 4;
          if (o.grey_dest) d[i] = 0x7FFF;
          if (c < 65535) R[i] = ((((R[i] * c) >> 8) + (((65536 - c) * d[i]) >> 8)) >> 8) + 1;
          rd[i] = d[i];
        }
        if (c < 65535) A = (((A * c) >> 8) + (((65536 - c) * dA) >> 8)) >> 8;
      }
      if (p.pickup && p.remix) {
        const int64_t st = p.strength, ic = p.strength_complement;
        if (sA == 0) {
          for (int i = 0; i < 3; ++i) bp[i] = uint16_t(ref_clamp(rd[i]));
          bp[3] = uint16_t(ref_clamp((dA * ic) >> 8));
        } else if (dA == 0) {
          for (int i = 0; i < 3; ++i) bp[i] = uint16_t(ref_clamp(b[i]));
          bp[3] = uint16_t(ref_clamp((sA * st) >> 8));
        } else {
          for (int i = 0; i < 3; ++i) bp[i] = uint16_t(ref_clamp(((rd[i] * ic + st * b[i]) >> 8) + 1));
          bp[3] = uint16_t(ref_clamp((sA * st + dA * ic) >> 8));
        }
      }
      if (!px) continue;
      if (!p.erase) {
        if (!p.color_lock)
          for (int i = 0; i < 3; ++i) px[i] = uint16_t(ref_clamp(R[i]));
        if (p.alpha_ok && (!p.blob_lock || (dA > 0x1FFF && A > 0x1FFF))) {
          int64_t a = p.alpha_level > 0 ? p.alpha_level : A;
          if (p.paint_regime && p.mask && a > mv) a = mv;
          px[3] = uint16_t(ref_clamp(a));
        }
      } else if (!p.blob_lock) {
        px[3] = uint16_t(ref_clamp(A));
      } else if (dA > 0x1FFF) {
        px[3] = uint16_t(ref_clamp(std::max<int64_t>(A, 0x2400)));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// A small page with layer 2 current, a round shape of size 9 and one blend
// buffer; tests change single values from there.

constexpr int32_t kW = 64, kH = 48, kN = 40;

class DabPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ipltest::use_threads(1);
    MRL_SetRandomSeed(77);
    MRL_CreateImage(nullptr, kW, kH, kN, 0);
    ASSERT_EQ(g_page.max_dab, kN);
    ASSERT_TRUE(MRL_CreateLayer(1, kW, kH));
    ASSERT_TRUE(MRL_CreateLayer(2, kW, kH));
    MRL_SetLayer(2);
    g_brush.alpha_locked = 0;
    g_brush.color_lock = g_brush.blob_lock = 0;
    g_brush.alpha_level = 0;
    g_brush.solid_brush_mode = g_brush.image_brush_mode = 0;
    g_brush.pix_color_vary = g_brush.pix_lum_vary = 0;
    g_brush.color_vary = 0;
    g_brush.rotate_mode = 0;
    MRL_SetSize(9);
    MRL_SetDensity(256);
    MRL_SetAlpha(100);
    MRL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    MRL_SetMixMode(32, 256);
    reset_dirty_rect();
  }
  void TearDown() override {
    g_mask.enabled = 0;
    MRL_DeleteImage();
    ipltest::use_threads(0);
  }

  static uint16_t* layer() { return g_layers.slots[2].pixels; }
  static uint16_t* at(uint16_t* plane, int32_t x, int32_t y) {
    return plane + (int64_t{y} * kW + x) * 4;
  }
  static void fill(uint16_t* plane, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    for (int64_t i = 0; i < int64_t{kW} * kH; ++i) {
      plane[i * 4] = r, plane[i * 4 + 1] = g, plane[i * 4 + 2] = b, plane[i * 4 + 3] = a;
    }
  }
  // A size-1 dab whose only shape value is v.
  static void single_pixel_shape(uint16_t v) {
    MRL_SetSize(1);
    g_brush_planes.shape[0] = v;
  }
  static std::vector<uint16_t> px(uint16_t* plane, int32_t x, int32_t y) {
    const uint16_t* q = at(plane, x, y);
    return {q[0], q[1], q[2], q[3]};
  }
  using V = std::vector<uint16_t>;
};

// Every mix code at full coverage over an opaque grey 0x4000 with a 0x8000
// brush and amount 256 (so neither the coverage blend, the pull nor the amount
// blend changes the body's result). Values worked out by hand.
TEST_F(DabPage, EveryMixCodeAtFullCoverage) {
  struct Case {
    int32_t code;
    uint16_t colour, alpha;
  };
  const Case cases[] = {
      {32, 32767, 65535}, {33, 8191, 65535},   {34, 40961, 65535}, {35, 16384, 65535},
      {36, 32768, 65535}, {37, 16384, 65535},  {38, 49152, 65535}, {39, 32768, 65535},
      {40, 16384, 65535}, {41, 16386, 65535},  {43, 32769, 65535}, {44, 0, 65535},
      {45, 8192, 65535},  {46, 21845, 65535},  {47, 49152, 65535}, {48, 0, 65535},
      {249, 0x2200, 65535}, {250, 0x2200, 65535}, {251, 0x3300, 65535}, {252, 0x2200, 65535},
      {253, 16384, 65535}, {254, 0x1100, 65535}, {255, 32768, 65535}, {256, 32768, 65535},
      {257, 32768, 65535}, {258, 32768, 65535}, {259, 16384, 65535}, {260, 16384, 65535},
      {261, 0xAAAA, 65535}, {262, 0x7FFF, 65535}, {295, 0, 65535},   {340, 0x7FFF, 32768},
      {387, 16384, 65535}, {388, 32768, 65535}, {425, 32768, 65535},
      {100, 32768, 65535},  // no body: the brush colour
  };
  MRL_SetColorBanks(0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44);
  single_pixel_shape(65535);
  for (const Case& c : cases) {
    fill(layer(), 16384, 16384, 16384, 65535);
    MRL_SetMixMode(c.code, 256);
    MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
    EXPECT_EQ(px(layer(), 10, 10), (V{c.colour, c.colour, c.colour, c.alpha})) << "code " << c.code;
    EXPECT_EQ(px(layer(), 11, 10), (V{16384, 16384, 16384, 65535})) << "code " << c.code;
  }
  // Soft light in single precision, within one unit of 0.25 x 65535.
  fill(layer(), 16384, 16384, 16384, 65535);
  MRL_SetMixMode(42, 256);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_NEAR(at(layer(), 10, 10)[0], 16384, 1);
}

// Half coverage over half alpha: the pull toward the brush, the coverage
// blend with its +1, and the low-code over-operation.
TEST_F(DabPage, CoverageBlendAndPull) {
  single_pixel_shape(32768);
  fill(layer(), 16384, 16384, 16384, 32768);
  MRL_SetMixMode(47, 256);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 10, 10), (V{45056, 45056, 45056, 49151}));
  fill(layer(), 16384, 16384, 16384, 32768);
  MRL_SetMixMode(32, 256);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 10, 10), (V{27305, 27305, 27305, 49151}));
  // Over a transparent pixel the brush colour is written with (c x sA) >> 16.
  fill(layer(), 0, 0, 0, 0);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 10, 10), (V{0x8000, 0x8000, 0x8000, 32767}));
  // Opacity 50: c = (shape x 64) >> 7.
  MRL_SetAlpha(50);
  fill(layer(), 0, 0, 0, 0);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 10, 10)[3], (((32768u * 64u) >> 7) * 65535u) >> 16);
}

// Mix amounts outside 0..256 act as the nearest end.
TEST_F(DabPage, MixAmountIsClamped) {
  single_pixel_shape(65535);
  for (int32_t amount : {256, 300, 0, -40}) {
    fill(layer(), 16384, 16384, 16384, 65535);
    MRL_SetMixMode(47, amount);
    MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
    // 256: the add result 49152; 0: the brush 0x8000 ((b x 256) >> 4 >> 4).
    EXPECT_EQ(at(layer(), 10, 10)[0], amount >= 256 ? 49152 : 0x8000) << amount;
  }
}

// The selection mask scales the coverage when painting directly and caps the
// alpha in the paint layer; the texture scales it in both.
TEST_F(DabPage, MaskAndTextureInBothRegimes) {
  single_pixel_shape(65535);
  g_mask.enabled = 1;
  g_mask.mask[10 * kW + 10] = 0x8000;
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 10, 10), (V{0x8000, 0x8000, 0x8000, 32766}));  // c = 32767

  MRL_CreatePaintLayer(100, 100, "Normal");
  uint16_t* paint = g_layers.paint.pixels;
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(paint, 10, 10), (V{0x8000, 0x8000, 0x8000, 0x8000}));  // 65534 capped
  // The alpha level replaces A and is capped the same way.
  MRL_SetAlphaLevel(0x1234);
  MRL_DrawDabGrit(12, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(paint, 12, 10)[3], 0x1234);
  MRL_SetAlphaLevel(0);
  g_mask.enabled = 0;

  std::vector<uint8_t> texture(size_t{kW} * kH, 255);
  texture[20 * kW + 20] = 128;
  g_mask.texture = texture.data();
  MRL_DrawDabGrit(20, 20, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(paint, 20, 20)[3], (((128u * 65535u) >> 8) * 65535u) >> 16);
  g_mask.texture = nullptr;
}

// Alpha is written only on layers 2 and up that are not alpha-locked, unless
// a paint layer takes the dab; the colour lock keeps the colour; the blob
// lock keeps thin alpha.
TEST_F(DabPage, Locks) {
  single_pixel_shape(65535);
  struct Case {
    int32_t layer;
    bool layer_lock, global_lock, colour_lock, blob, paint;
    uint16_t dest_alpha;
    V expected;
  };
  const V painted{0x8000, 0x8000, 0x8000, 65534};
  const Case cases[] = {
      {2, false, false, false, false, false, 0, painted},
      {1, false, false, false, false, false, 0, {0x8000, 0x8000, 0x8000, 0}},
      {2, true, false, false, false, false, 0, {0x8000, 0x8000, 0x8000, 0}},
      {2, false, true, false, false, false, 0, {0x8000, 0x8000, 0x8000, 0}},
      {2, false, false, true, false, false, 0, {0x1111, 0x1111, 0x1111, 65534}},
      {1, true, true, false, false, true, 0, painted},
      {2, false, false, false, true, false, 0x1FFF, {0x8000, 0x8000, 0x8000, 0x1FFF}},
      {2, false, false, false, true, false, 0x2000, {0x8000, 0x8000, 0x8000, 65533}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    MRL_SetLayer(c.layer);
    uint16_t* plane = g_layers.slots[c.layer].pixels;
    if (c.paint) {
      MRL_CreatePaintLayer(100, 100, "Normal");
      plane = g_layers.paint.pixels;
    }
    fill(plane, 0x1111, 0x1111, 0x1111, c.dest_alpha);
    g_layers.slots[c.layer].lock_alpha = c.layer_lock;
    g_brush.alpha_locked = c.global_lock;
    g_brush.color_lock = c.colour_lock;
    g_brush.blob_lock = c.blob;
    MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
    EXPECT_EQ(px(plane, 10, 10), c.expected);
    g_layers.slots[c.layer].lock_alpha = 0;
    g_brush.alpha_locked = g_brush.color_lock = g_brush.blob_lock = 0;
    if (c.paint) MRL_DeletePaintLayer();
  }
}

TEST_F(DabPage, Erase) {
  single_pixel_shape(32768);
  fill(layer(), 0x1111, 0x2222, 0x3333, 65535);
  MRL_SetEraseModeOn();
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 10, 10), (V{0x1111, 0x2222, 0x3333, 32766}));  // (32767 x 65535) >> 16
  EXPECT_EQ(g_brush.erase, 0);  // one dab only
  // Erasing ignores the layer's alpha lock.
  g_layers.slots[2].lock_alpha = 1;
  single_pixel_shape(65535);
  MRL_SetEraseModeOn();
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 10, 10)[3], 0);
  g_layers.slots[2].lock_alpha = 0;
  // Under the blob lock alpha never drops below 0x2400, and thin alpha stays.
  fill(layer(), 0x1111, 0x2222, 0x3333, 65535);
  at(layer(), 11, 10)[3] = 0x1FFF;
  g_brush.blob_lock = 1;
  MRL_SetSize(3);
  std::fill(g_brush_planes.shape, g_brush_planes.shape + kN * kN, uint16_t{65535});
  MRL_SetEraseModeOn();
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 10, 10)[3], 0x2400);
  EXPECT_EQ(at(layer(), 11, 10)[3], 0x1FFF);
  // A high code erases through the coverage blend: sA = 0.
  g_brush.blob_lock = 0;
  single_pixel_shape(32768);
  fill(layer(), 0x1111, 0x2222, 0x3333, 65535);
  MRL_SetMixMode(47, 256);
  MRL_SetEraseModeOn();
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 10, 10)[3], ((32768u * 65535u) >> 8) >> 8);
}

// Pick-up with code 32 blends by coverage only; remix rewrites the buffer,
// also where the dab lies outside the page (as over transparent pixels).
TEST_F(DabPage, PickUpAndRemix) {
  single_pixel_shape(65535);
  fill(layer(), 16384, 16384, 16384, 65535);
  LayerRecord* buf = selected_blend_buffer();
  ASSERT_NE(buf, nullptr);
  for (int64_t i = 0; i < int64_t{kN} * kN * 4; ++i) buf->pixels[i] = 0x8000;
  MRL_SetBlendStrength(128);
  MRL_SetBlendRemix(1);
  MRL_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_EQ(px(layer(), 10, 10), (V{32767, 32767, 32767, 32768}));
  EXPECT_EQ((V{buf->pixels[0], buf->pixels[1], buf->pixels[2], buf->pixels[3]}),
            (V{24577, 24577, 24577, 49151}));
  // Outside the page: the buffer takes the brush colour with alpha (sA x st) >> 8.
  buf->pixels[0] = buf->pixels[1] = buf->pixels[2] = 0x6000;
  buf->pixels[3] = 0xFFFF;
  MRL_DrawDabGrit(-5, 10, 0, 0, 0);
  EXPECT_EQ((V{buf->pixels[0], buf->pixels[1], buf->pixels[2], buf->pixels[3]}),
            (V{0x6000, 0x6000, 0x6000, 32767}));
  // One-shot: with the blend disabled the dab colour is painted.
  fill(layer(), 0, 0, 0, 0);
  MRL_TempDisableBlend();
  MRL_DrawDabGrit(10, 10, 0xFF00, 0, 0);
  EXPECT_EQ(px(layer(), 10, 10), (V{0xFF00, 0, 0, 65534}));
  EXPECT_EQ(g_brush.blend_disabled, 0);
  // Image brush mode: a translucent buffer pixel scales the coverage.
  buf->pixels[0] = buf->pixels[1] = buf->pixels[2] = 0x6000;
  buf->pixels[3] = 0x8000;
  MRL_SetBlendRemix(0);
  MRL_SetImageBrushMode(1);
  fill(layer(), 0, 0, 0, 0);
  MRL_DrawDabGrit(10, 10, 0, 0, 0);
  EXPECT_EQ(px(layer(), 10, 10), (V{0x6000, 0x6000, 0x6000, (((65535u * 32768u) >> 16) * 65535u) >> 16}));
  MRL_SetImageBrushMode(0);
}

// A dab across the left edge paints only its inside columns, with the shape
// columns of the unclipped dab; the dirty rectangle keeps the unclipped
// rectangle, the paint-layer extents are limited to the page.
TEST_F(DabPage, EdgeDab) {
  MRL_CreatePaintLayer(100, 100, "Normal");
  uint16_t* paint = g_layers.paint.pixels;
  MRL_SetSize(5);
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t k = 0; k < 5; ++k) g_brush_planes.shape[r * kN + k] = uint16_t(1000 * (k + 1) + r);
  MRL_DrawDabGrit(1, 10, 0x8000, 0x8000, 0x8000);  // x0 = -1
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(at(paint, x, 10)[3], ((1000u * (x + 2) + 2) * 65535u) >> 16);
  EXPECT_EQ(at(paint, 4, 10)[3], 0);
  EXPECT_EQ(g_dirty.x0, -1);
  EXPECT_EQ(g_dirty.x1, 4);
  EXPECT_EQ(g_dirty.y0, 8);
  EXPECT_EQ(g_dirty.y1, 13);
  EXPECT_EQ(g_layers.paint.x0, 0);
  EXPECT_EQ(g_layers.paint.x1, 4);
  // Wholly outside: no pixel, but the rectangle still grows.
  MRL_DrawDabGrit(kW + 20, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(g_dirty.x1, kW + 23);
  EXPECT_EQ(g_layers.paint.x1, kW);
}

// Centres at the ends of the 32-bit range and extreme settings: the dab's
// coordinates are computed in 64 bits and clamped, so nothing wraps (the
// sanitizer build aborts on a signed overflow). A dab that far out is wholly
// outside and acts as one just outside the page: no page pixel changes, the
// blend buffer is remixed and the random draws are the same.
TEST_F(DabPage, FarCentresAndExtremeSettings) {
  MRL_SetSize(7);
  LayerRecord* buf = selected_blend_buffer();
  ASSERT_NE(buf, nullptr);
  MRL_SetBlendStrength(128);
  MRL_SetBlendRemix(1);
  MRL_SetPixColorVary(40);
  MRL_SetPixLumVary(30);
  MRL_SetColorVary(20);
  MRL_SetRotateBrushMode(1, 30);
  fill(layer(), 0x4000, 0x5000, 0x6000, 0xFFFF);
  const std::vector<uint16_t> page(layer(), layer() + int64_t{kW} * kH * 4);
  struct Far { int32_t x, y; } centres[] = {
      {INT32_MIN, INT32_MIN}, {INT32_MAX, 10}, {10, INT32_MIN}, {INT32_MAX, INT32_MAX},
      {INT32_MIN + 1, INT32_MAX - 1}};
  for (const Far& c : centres) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // The same dab just outside the page, from the same state.
    for (int64_t i = 0; i < int64_t{kN} * kN * 4; ++i) buf->pixels[i] = uint16_t(0x3000 + i);
    engine_srand(5);
    MRL_DrawDabGrit(-100, -100, 0x8000, 0x4000, 0x2000);
    const std::vector<uint16_t> near_buffer(buf->pixels, buf->pixels + int64_t{kN} * kN * 4);
    const int32_t near_next = engine_rand();
    for (int64_t i = 0; i < int64_t{kN} * kN * 4; ++i) buf->pixels[i] = uint16_t(0x3000 + i);
    engine_srand(5);
    reset_dirty_rect();
    MRL_DrawDabGrit(c.x, c.y, 0x8000, 0x4000, 0x2000);
    EXPECT_EQ(std::vector<uint16_t>(buf->pixels, buf->pixels + int64_t{kN} * kN * 4), near_buffer);
    EXPECT_EQ(engine_rand(), near_next);
    EXPECT_EQ(std::vector<uint16_t>(layer(), layer() + int64_t{kW} * kH * 4), page);
    // The dirty rectangle reaches out to the clamped far dab.
    EXPECT_TRUE(g_dirty.x0 < -kFarOutside + kN || g_dirty.x1 >= kFarOutside ||
                g_dirty.y0 < -kFarOutside + kN || g_dirty.y1 >= kFarOutside);
    MRL_SetMaskMakerOn();
    MRL_DrawDabGritMask(c.x, c.y);
    MRL_DrawDabGrit(c.x, c.y, 0, 0, 0);  // hands over to the mask dab
    g_mask.mask_maker = 0;
    for (int64_t i = 0; i < int64_t{kW} * kH; ++i) ASSERT_EQ(g_mask.mask[i], 0xFFFF);
  }
  MRL_SetRotateBrushMode(0, 0);
  MRL_SetPixColorVary(0);
  MRL_SetPixLumVary(0);
  MRL_SetColorVary(0);
  MRL_SetBlendStrength(0);
  // Settings at the ends of their range: a density of INT32_MIN skips every
  // grain pixel, INT32_MAX paints every one; a mix amount of INT32_MIN blends
  // as 0 (the brush colour), INT32_MAX as 256 (the code's result).
  MRL_SetTool(1.0f, 8, 128, 128, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
  MRL_SetDensity(INT32_MIN);
  EXPECT_EQ(g_brush.density_threshold, -1);
  fill(layer(), 0, 0, 0, 0);
  MRL_DrawDabGrit(20, 20, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 20, 20), (V{0, 0, 0, 0}));
  MRL_SetDensity(INT32_MAX);
  EXPECT_EQ(g_brush.density_threshold, 255);
  MRL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
  for (int32_t amount : {INT32_MIN, INT32_MAX}) {
    MRL_SetMixMode(0, amount);
    EXPECT_EQ(g_brush.mix.amount, amount);
    EXPECT_EQ(g_brush.mix.inverse, amount < 0 ? INT32_MAX : 256 - INT32_MAX);
    single_pixel_shape(65535);
    fill(layer(), 0x4000, 0x4000, 0x4000, 0xFFFF);
    MRL_SetMixMode(35, amount);  // darken: the darker of brush and page
    MRL_DrawDabGrit(20, 20, 0x8000, 0x8000, 0x8000);
    EXPECT_EQ(px(layer(), 20, 20)[0], amount < 0 ? 0x8000 : 0x4000);
  }
}

// A target of another size, a missing target and pick-up without a buffer
// leave the page alone.
TEST_F(DabPage, RefusedDabs) {
  single_pixel_shape(65535);
  g_layers.slots[2].width = kW - 1;
  g_layers.slots[2].row_stride = (kW - 1) * 4;
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  g_layers.slots[2].width = kW;
  g_layers.slots[2].row_stride = kW * 4;
  EXPECT_EQ(at(layer(), 10, 10)[3], 0);
  MRL_SetBlendStrength(128);
  set_blend_buffer_count(0);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 10, 10)[3], 0);
  MRL_SetBlendStrength(0);
  // Missing vary tables and grain patterns are skipped.
  g_brush.pix_color_vary = 50;
  g_brush.pix_lum_vary = 50;
  free_rand_array_byte(g_brush.pix_color_table);
  free_rand_array_byte(g_brush.pix_lum_table);
  g_tool.grain_cell_size = 3;
  g_brush.grain_countdown = 5;
  g_brush.grain_pos = GrainPosition{-1, 0};
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(px(layer(), 10, 10), (V{0x8000, 0x8000, 0x8000, 65534}));
}

// Grain: bytes above the density threshold are not painted; a density of 256
// paints everything; the pattern changes when the countdown has run out.
TEST_F(DabPage, Grain) {
  MRL_SetSize(3);
  std::fill(g_brush_planes.shape, g_brush_planes.shape + kN * kN, uint16_t{65535});
  g_tool.grain_cell_size = 2;
  g_tool.grain_interval = 4;
  g_brush.grain_countdown = 1;
  g_brush.grain_pos = GrainPosition{0, 0};
  uint8_t* pat = g_brush_planes.grain[0];
  pat[0] = 100;
  pat[1] = 99;
  pat[kN] = 0xFF;
  MRL_SetDensity(100);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 9, 9)[3], 0);
  EXPECT_EQ(at(layer(), 10, 9)[3], 65534);
  EXPECT_EQ(at(layer(), 9, 10)[3], 0);
  MRL_SetDensity(256);
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_EQ(at(layer(), 9, 10)[3], 65534);
  // Countdown below 1: another pattern at a random offset, countdown reloaded.
  g_brush.grain_countdown = 0;
  MRL_DrawDabGrit(10, 10, 0x8000, 0x8000, 0x8000);
  EXPECT_NE(g_brush.grain_pos.pattern, 0);
  EXPECT_LT(g_brush.grain_pos.offset, 25 * kN);
  EXPECT_EQ(g_brush.grain_countdown, 4);
}

TEST_F(DabPage, MaskDab) {
  MRL_SetSize(3);
  std::fill(g_brush_planes.shape, g_brush_planes.shape + kN * kN, uint16_t{32768});
  g_brush_planes.shape[1 * kN + 1] = 65535;
  std::fill(g_mask.mask, g_mask.mask + kW * kH, uint16_t{0});
  MRL_SetMaskMakerOn();
  MRL_TempDisableBlend();
  MRL_DrawDabGrit(10, 10, 0, 0, 0);  // black: toward 0xFFFF
  EXPECT_EQ(g_mask.mask[10 * kW + 10], 65534);  // ((65535 x 65535) >> 8) >> 8
  EXPECT_EQ(g_mask.mask[10 * kW + 9], 32767);
  EXPECT_EQ(at(layer(), 10, 10)[3], 0);  // the layer is not painted
  EXPECT_EQ(g_mask.mask_maker, 1);       // the hand-over keeps the mask maker
  EXPECT_EQ(g_brush.blend_disabled, 0);
  std::fill(g_mask.mask, g_mask.mask + kW * kH, uint16_t{0xFFFF});
  MRL_DrawDabGrit(10, 10, 0xFF00, 0xFF00, 0xFF00);  // white: level 0
  EXPECT_EQ(g_mask.mask[10 * kW + 10], 0);
  EXPECT_EQ(g_mask.mask[10 * kW + 11], ((32768u * 65535u) >> 8) >> 8);
  // At the left edge the inside columns read the shape columns of the full dab.
  g_brush_planes.shape[0 * kN + 2] = 0;
  g_brush_planes.shape[1 * kN + 2] = 0;
  g_brush_planes.shape[2 * kN + 2] = 0;
  MRL_DrawDabGrit(0, 10, 0xFF00, 0xFF00, 0xFF00);  // x0 = -1: column 0 reads shape column 1
  EXPECT_EQ(g_mask.mask[10 * kW + 0], 0);
  EXPECT_EQ(g_mask.mask[10 * kW + 1], 0xFFFF);
  EXPECT_EQ(g_dirty.x0, 0);  // the mask dab grows the clipped rectangle
  // With pick-up the value comes from the buffer's mask view, remixed.
  LayerRecord* buf = selected_blend_buffer();
  buf->pixels[1 * 4 * kN + 1] = 0x4000;
  MRL_SetBlendStrength(128);
  MRL_SetBlendRemix(1);
  g_mask.mask[20 * kW + 20] = 0x8000;
  MRL_DrawDabGrit(20, 20, 0, 0, 0);
  EXPECT_EQ(g_mask.mask[20 * kW + 20], ((0x8000u >> 8) + ((65535u * 0x4000u) >> 8)) >> 8);
  EXPECT_EQ(buf->pixels[1 * 4 * kN + 1], ((128u * 0x8000u + 128u * 0x4000u) >> 8) + 1);
}

// ---------------------------------------------------------------------------
// The specialised kernels against the plain reference, and thread counts.

struct Options {
  int32_t code = 32;
  int32_t size = 31, scaled = 31;
  int32_t opacity = 100;
  bool grain = false, texture = false, mask = false, paint = false, pickup = false;
  bool remix = false, rotate = false, vary = false, lum = false, solid = false;
  bool image = false, primary = false, erase = false, opaque = false;
  int32_t x = 30, y = 20;
};

class DabKernels : public DabPage {
 protected:
  std::vector<uint8_t> texture_;

  void configure(const Options& o) {
    MRL_SetTool(1.0f, o.grain ? 3 : 0, 120, 200, 180, 0, 5, 0, 0, 0, 0, 0, 0, "", "", 0);
    MRL_SetSize(o.size);
    MRL_SetTool(1.0f, o.grain ? 3 : 0, 120, 200, 180, 0, 5, 0, 0, 0, 0, 0, 0, "", "", 0);
    if (o.scaled != o.size) MRL_SetScaleSize(o.scaled);
    MRL_SetDensity(o.grain ? 150 : 256);
    MRL_SetAlpha(o.opacity);
    MRL_SetMixMode(o.code, 200);
    MRL_SetColorBanks(10, 20, 30, 90, 80, 70, 200, 100, 50, 250, 250, 5);
    MRL_SetRotateBrushMode(o.rotate, 33);
    MRL_SetPixColorVary(o.vary ? 700 : 0);
    MRL_SetPixLumVary(o.lum ? 90 : 0);
    MRL_SetSolidBrushMode(o.solid);
    MRL_SetImageBrushMode(o.image);
    MRL_SetBlendStrength(o.pickup ? 150 : 0);
    MRL_SetBlendPrimaryColorStrength(o.primary ? 60 : 0);
    MRL_SetBlendRemix(o.remix);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, uint16_t(seed >> 15); };
    uint16_t* l = layer();
    for (int64_t i = 0; i < int64_t{kW} * kH * 4; ++i) l[i] = next();
    if (o.opaque)
      for (int64_t i = 0; i < int64_t{kW} * kH; ++i) l[i * 4 + 3] = 65535;
    for (int64_t i = 0; i < int64_t{kW} * kH; i += 7) l[i * 4 + 3] = 0;
    if (o.paint) {
      MRL_CreatePaintLayer(100, 100, "Normal");
      std::memcpy(g_layers.paint.pixels, l, size_t{kW} * kH * 8);
    } else {
      MRL_DeletePaintLayer();
    }
    LayerRecord* buf = selected_blend_buffer();
    for (int64_t i = 0; i < int64_t{kN} * kN * 4; ++i) buf->pixels[i] = next();
    for (int64_t i = 0; i < int64_t{kN} * kN; i += 5) buf->pixels[i * 4 + 3] = 0;
    g_mask.enabled = o.mask;
    for (int64_t i = 0; i < int64_t{kW} * kH; ++i) g_mask.mask[i] = next();
    texture_.assign(size_t{kW} * kH, 0);
    for (auto& t : texture_) t = uint8_t(next() % 3 == 0 ? 255 : next());
    g_mask.texture = o.texture ? texture_.data() : nullptr;
    if (o.erase) MRL_SetEraseModeOn();
  }

  struct Snapshot {
    std::vector<uint16_t> target, buffer;
  };
  static Snapshot snapshot() {
    LayerRecord* t = g_layers.paint.pixels ? &g_layers.paint : &g_layers.slots[2];
    const LayerRecord* b = selected_blend_buffer();
    return {std::vector<uint16_t>(t->pixels, t->pixels + size_t{kW} * kH * 4),
            std::vector<uint16_t>(b->pixels, b->pixels + size_t{kN} * kN * 4)};
  }
  static void restore(const Snapshot& s) {
    LayerRecord* t = g_layers.paint.pixels ? &g_layers.paint : &g_layers.slots[2];
    std::copy(s.target.begin(), s.target.end(), t->pixels);
    std::copy(s.buffer.begin(), s.buffer.end(), selected_blend_buffer()->pixels);
  }

  void TearDown() override {
    g_mask.texture = nullptr;
    DabPage::TearDown();
  }
};

TEST_F(DabKernels, MatchTheReference) {
  std::vector<Options> cases;
  const int32_t codes[] = {32, 33, 20, 34, 37, 38, 39, 42, 44, 48, 252, 256, 259, 260, 295, 340, 387, 425, 77};
  for (int32_t code : codes) {
    Options o;
    o.code = code;
    cases.push_back(o);
    o.opacity = 50, o.texture = true, o.grain = true;
    cases.push_back(o);
    o = Options{};
    o.code = code, o.pickup = true, o.remix = true, o.vary = true, o.primary = true;
    cases.push_back(o);
    o.rotate = true, o.lum = true, o.x = 2, o.image = true;
    cases.push_back(o);
    o = Options{};
    o.code = code, o.paint = true, o.mask = true, o.x = kW - 3, o.y = kH - 2, o.opaque = true;
    cases.push_back(o);
    o.erase = true, o.mask = false, o.paint = false;
    cases.push_back(o);
  }
  Options o;
  o.scaled = 17, o.rotate = true, o.grain = true, o.mask = true;
  cases.push_back(o);
  o = Options{};
  o.solid = true, o.opacity = 30, o.x = -4, o.y = -6, o.vary = true;
  cases.push_back(o);
  o = Options{};
  o.pickup = true, o.remix = true, o.x = -20, o.y = 3;  // wholly outside, still remixes
  cases.push_back(o);

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "case " << i << " code " << cases[i].code);
    configure(cases[i]);
    DabParams p;
    ASSERT_TRUE(prepare_dab(cases[i].x, cases[i].y, p));
    const Snapshot before = snapshot();
    const RandomState rng = t_random;
    reference_dab_rows(p);
    const Snapshot expected = snapshot();
    restore(before);
    t_random = rng;
    run_dab_rows(p);
    const Snapshot got = snapshot();
    EXPECT_TRUE(got.target == expected.target);
    EXPECT_TRUE(got.buffer == expected.buffer);
    EXPECT_TRUE(got.target != before.target || got.buffer != before.buffer);
  }
}

// The pixels do not depend on the number of threads, per-pixel colour and
// luminance variation included (their draws are made before the rows run, in
// row order), and the generator ends where one thread leaves it; rotation
// with remix runs on one thread.
TEST_F(DabKernels, ThreadCountInvariance) {
  std::vector<Options> cases;
  for (int32_t size : {1, 2, 35, 36, 39}) {
    Options o;
    o.size = o.scaled = size;
    o.x = 20;
    cases.push_back(o);
    o.code = 47, o.grain = true, o.texture = true;
    cases.push_back(o);
    o.pickup = true, o.remix = true, o.primary = true, o.grain = false;
    cases.push_back(o);
    o.rotate = true, o.remix = false;
    cases.push_back(o);
    o.remix = true;
    cases.push_back(o);
    o.vary = true;
    cases.push_back(o);
    o.rotate = false, o.remix = false, o.lum = true;
    cases.push_back(o);
    o.pickup = false, o.vary = false, o.x = -5;  // luminance variation alone, across the edge
    cases.push_back(o);
  }
  for (LaneIsa isa : {LaneIsa::kPlain, best_lane_isa()}) {
    set_lane_isa(isa);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "case " << i << " " << lane_isa_name(isa));
      // The first dab of a case builds its variation tables (drawing from the
      // generator); the dabs after it are compared.
      Snapshot result[4];
      int32_t next_draw[4] = {};
      int t = 0;
      for (int32_t threads : {1, 1, 2, 8}) {
        ipltest::use_threads(threads);
        configure(cases[i]);
        MRL_DrawDabGrit(cases[i].x, cases[i].y, 0x8000, 0x4000, 0xC000);
        result[t] = snapshot();
        next_draw[t++] = engine_rand();
      }
      for (int k = 2; k < 4; ++k) {
        EXPECT_TRUE(result[1].target == result[k].target);
        EXPECT_TRUE(result[1].buffer == result[k].buffer);
        EXPECT_EQ(next_draw[1], next_draw[k]);
      }
    }
  }
  set_lane_isa(best_lane_isa());
}

// Every lane kernel set the processor has against the plain kernels, over
// seeded random dabs: every mix code and codes without an entry, each option
// of the dab, scaled and repeating scale maps, locks, transparent, opaque and
// mixed layers, dabs across every edge.
TEST_F(DabKernels, LaneKernelsMatchThePlainOnes) {
  std::vector<int32_t> codes = {20, 77, 500};
  for (const MixCodeEntry& e : kMixCodes) codes.push_back(e.code);
  int32_t compared = 0;
  for (LaneIsa isa : {LaneIsa::kSse41, LaneIsa::kAvx2}) {
    if (static_cast<int>(isa) > static_cast<int>(best_lane_isa())) continue;
    std::mt19937 rng(4711);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    for (int i = 0; i < 240; ++i) {
      Options o;
      o.code = codes[static_cast<size_t>(i) % codes.size()];
      o.size = 1 + pick(kN);
      o.scaled = pick(3) == 0 ? 1 + pick(o.size) : o.size;
      o.opacity = pick(2) ? 100 : pick(101);
      o.grain = pick(4) == 0, o.texture = pick(3) == 0, o.mask = pick(3) == 0, o.paint = pick(3) == 0;
      o.pickup = pick(2) == 0, o.remix = pick(2) == 0, o.rotate = pick(5) == 0, o.vary = pick(5) == 0;
      o.lum = pick(5) == 0, o.solid = pick(8) == 0, o.image = pick(5) == 0, o.primary = pick(3) == 0;
      o.erase = pick(6) == 0, o.opaque = pick(2) == 0;
      o.x = pick(kW + o.size) - o.size / 2;
      o.y = pick(kH + o.size) - o.size / 2;
      SCOPED_TRACE(::testing::Message() << lane_isa_name(isa) << " dab " << i << " code " << o.code << " size "
                                        << o.size << "/" << o.scaled << " at " << o.x << "," << o.y);
      configure(o);
      MRL_SetTool(1.0f, o.grain ? 3 : 0, 120, 200, pick(2) ? 0 : 180, 0, 5, 0, 0, 0, 0, 0, 0, "", "", 0);
      MRL_SetBlendStrength(o.pickup ? 1 + pick(256) : 0);
      MRL_SetBlendPrimaryColorStrength(o.primary ? 1 + pick(256) : 0);
      MRL_SetBlendRemix(o.remix);
      MRL_SetMixMode(o.code, pick(257));
      if (o.erase) MRL_SetEraseModeOn();
      g_brush.color_lock = pick(6) == 0;
      g_brush.blob_lock = pick(4) == 0;
      g_brush.alpha_level = pick(5) == 0 ? 1 + pick(65535) : 0;
      g_brush.alpha_locked = pick(6) == 0;
      g_layers.slots[2].lock_alpha = pick(6) == 0;
      if (pick(5) == 0) {
        // Stripes of two colours, ten pixels wide, where whole blocks of a
        // dab mix alike and the next such block may lie over the other colour.
        LayerRecord* t = g_layers.paint.pixels ? &g_layers.paint : current_layer();
        uint16_t v[2][4];
        for (auto& c : v)
          for (int k = 0; k < 4; ++k) c[k] = uint16_t(k == 3 && pick(2) ? 0xFF00 : rng());
        for (int64_t k = 0; k < int64_t{kW} * kH * 4; ++k) t->pixels[k] = v[(k / 4 % kW) / 10 % 2][k % 4];
      } else if (pick(4) == 0) {
        // A layer where every pixel has the same alpha, thin or none.
        const uint16_t a = static_cast<uint16_t>(pick(3) == 0 ? 0 : pick(65536));
        LayerRecord* t = g_layers.paint.pixels ? &g_layers.paint : current_layer();
        for (int64_t k = 0; k < int64_t{kW} * kH; ++k) t->pixels[k * 4 + 3] = a;
      }
      if (pick(8) == 0) {
        // A scale map that reads some shape columns twice.
        g_brush.scaled_size = std::min(kN, o.size + 1 + pick(o.size));
        for (int32_t k = 0; k < g_brush.scaled_size; ++k)
          g_brush.scale_map[k] = k * o.size / g_brush.scaled_size;
      }
      DabParams p;
      if (!prepare_dab(o.x, o.y, p)) continue;
      const Snapshot before = snapshot();
      const RandomState rng_state = t_random;
      set_lane_isa(LaneIsa::kPlain);
      run_dab_rows(p);
      const Snapshot expected = snapshot();
      restore(before);
      t_random = rng_state;
      set_lane_isa(isa);
      run_dab_rows(p);
      const Snapshot got = snapshot();
      EXPECT_TRUE(got.target == expected.target);
      EXPECT_TRUE(got.buffer == expected.buffer);
      ++compared;
    }
  }
  if (best_lane_isa() != LaneIsa::kPlain) {
    EXPECT_GT(compared, 200);
  }
}

// The lane rows weight the shape by the opacity with their own formula
// (a high multiply below a factor of 128): the same coverage as the plain
// rows' dab_opacity at every percent, over scattered shape values.
TEST_F(DabKernels, LaneOpacityMatchesThePlainAtEveryPercent) {
  for (LaneIsa isa : {LaneIsa::kSse41, LaneIsa::kAvx2}) {
    if (static_cast<int>(isa) > static_cast<int>(best_lane_isa())) continue;
    for (int32_t percent = 0; percent <= 101; ++percent) {
      SCOPED_TRACE(::testing::Message() << lane_isa_name(isa) << " at " << percent << " %");
      Options o;
      o.opacity = percent;
      o.opaque = percent % 2 == 0;
      configure(o);
      uint32_t v = 0x10001u * static_cast<uint32_t>(percent);
      for (int32_t k = 0; k < kN * kN; ++k) g_brush_planes.shape[k] = static_cast<uint16_t>(v += 2654435761u);
      g_brush_planes.shape[0] = 0xFFFF;
      DabParams p;
      ASSERT_TRUE(prepare_dab(o.x, o.y, p));
      const Snapshot before = snapshot();
      set_lane_isa(LaneIsa::kPlain);
      run_dab_rows(p);
      const Snapshot expected = snapshot();
      restore(before);
      set_lane_isa(isa);
      run_dab_rows(p);
      EXPECT_TRUE(snapshot().target == expected.target);
    }
  }
  set_lane_isa(best_lane_isa());
}

}  // namespace

// A seeded dab with per-pixel colour variation, through the exports: one
// picture at 1, 2 and 6 threads and on every run, whether its rows are split
// or left to the work-size rule.
TEST(SeededDab, OnePictureOnEveryThreadCountAndEveryRun) {
  auto picture = [](int32_t threads, bool split) {
    par::set_max_threads(threads);
    par::set_split_everything(split);
    MRL_SetRandomSeed(1234);
    MRL_CreateImage(nullptr, 200, 200, 128, 0);
    MRL_CreateLayer(1, 200, 200);
    MRL_SetLayer(1);
    MRL_SetSize(60);
    MRL_SetAlpha(100);
    MRL_SetDensity(256);
    MRL_SetPixColorVary(300);
    MRL_SetTool(1, 0, 110, 190, 5, 0, 40, 0, 0, 0, 0, 0, 0, "", "", 0);
    MRL_SetBrushShape("", 0);
    MRL_SetMixMode(32, 255);
    MRL_DrawDabGrit(100, 100, 40 * 256, 140 * 256, 60 * 256);
    std::vector<uint8_t> px(size_t{200} * 200 * 4);
    MRL_GetRGBA32(px.data(), 200 * 4);
    MRL_DeleteImage();
    ipltest::use_threads(0);
    return px;
  };
  const std::vector<uint8_t> one = picture(1, false);
  EXPECT_NE(one, std::vector<uint8_t>(one.size(), 0));
  for (int run = 0; run < 2; ++run)
    for (int32_t threads : {1, 2, 6})
      for (bool split : {false, true}) EXPECT_TRUE(picture(threads, split) == one) << threads << " " << split;
}

}  // namespace dab_test
