// Mix-code bodies and the dab: exact 16-bit results at chosen pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "morlith/core/mix_codes.h"

namespace {

using namespace mrl;

// One body evaluated on a grey brush and a grey destination (all channels equal).
MixOut run_body(int32_t code, uint32_t b, uint32_t d, const MixParams& p = MixParams{}) {
  // find_mix_code returns null for codes outside the table (see the checks for 49 and 0 below). A
  // missing entry fails the test here but still returns a default MixOut instead of calling
  // through null, so the caller's own checks fail next.
  const MixCodeEntry* e = find_mix_code(code);
  EXPECT_NE(e, nullptr) << code;
  MixOut o;
  if (!e) return o;
  // Brush and destination are grey, so all three channels get the same value and the tests only
  // need to read rgb[0].
  const uint32_t bb[3] = {b, b, b}, dd[3] = {d, d, d};
  e->body(bb, dd, p, o);
  return o;
}

// Each table entry must have a unique code and a non-null body. The family depends only on the
// code: 33 and below is low, 34 and above is high.
TEST(MixCodes, TableHoldsTheThirtySixCodesOnce) {
  std::set<int32_t> codes;
  for (const MixCodeEntry& e : kMixCodes) {
    EXPECT_TRUE(codes.insert(e.code).second) << e.code;
    EXPECT_NE(e.body, nullptr);
    EXPECT_EQ(e.family, e.code <= 33 ? MixFamily::kLow : MixFamily::kHigh);
  }
  // 36 distinct codes. The lookups for 49 and 0 then show that find_mix_code answers only for
  // codes in the table.
  EXPECT_EQ(codes.size(), 36u);
  EXPECT_EQ(find_mix_code(49), nullptr);
  EXPECT_EQ(find_mix_code(0), nullptr);
  EXPECT_STREQ(find_mix_code(44)->name, "Bld burn");
}

// One grey evaluation: the body's code, the brush and destination values given to every channel,
// and the rgb[0] the body must produce.
struct BodyCase {
  int32_t code;
  uint32_t b, d;
  uint32_t expected;
};

// Per-channel bodies at points where a formula saturates, goes negative or
// divides; each value worked out by hand from the formula.
TEST(MixCodes, ChannelBodies) {
  // Code 37 appears with brush and destination swapped, and both rows expect 0x2000. The 261 and
  // 262 rows sit on either side of the brush values where the output steps (0x2AA9 gives 0, 0x7FFE
  // gives 0x5555), so moving a threshold by one changes an expected value.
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
  // Every body in this table must also leave alpha as kKeep and set amount; other bodies may set
  // either differently.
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
  // 0x4000 is a quarter of full scale. Its square root is a half, about 32767.
  EXPECT_NEAR(run_body(42, 65535, 0x4000).rgb[0], 32767.0, 1.0);
  // White over white must come out exactly 65535, not just near it.
  EXPECT_EQ(run_body(42, 65535, 65535).rgb[0], 65535u);
}

// The expected values match clearing the low `shift` bits. Shift 4 turns 0x1234 into 0x1230, and
// shift 16 clears all of 0xFFFF.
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
  // A negative shift gives the same 0 as shift 16 but also turns amount off.
  EXPECT_FALSE(run_body(295, 0x1234, 0, p).amount);
}

TEST(MixCodes, BankAndTintBodies) {
  MixParams p;
  // All three channels get the same bank and tint values, because run_body feeds a grey brush.
  for (int i = 0; i < 3; ++i) {
    p.bank[0][i] = 0;
    p.bank[1][i] = 0x8000;
    p.bank[2][i] = 0xFF00;
    p.bank[3][i] = 0x1100;
    p.tint[i] = 0x8000;
  }
  // Code 249 switches from bank[0] to bank[1] between brush 0x7FFE and 0x7FFF.
  EXPECT_EQ(run_body(249, 0x7FFE, 0, p).rgb[0], 0u);
  EXPECT_EQ(run_body(249, 0x7FFF, 0, p).rgb[0], 0x8000u);
  EXPECT_EQ(run_body(250, 0xAAAA, 0, p).rgb[0], 0xFF00u);
  EXPECT_EQ(run_body(251, 0xBFFF, 0, p).rgb[0], 0x1100u);
  EXPECT_EQ(run_body(252, 0x4000, 0, p).rgb[0], 0x4000u);
  EXPECT_EQ(run_body(252, 0xFFFF, 0, p).rgb[0], 0xFF00u);
  // Code 253 returns the destination unchanged and 254 returns 0, both with a mid-grey brush.
  EXPECT_EQ(run_body(253, 0x8000, 0x1357, p).rgb[0], 0x1357u);
  EXPECT_EQ(run_body(254, 0x8000, 0x1357, p).rgb[0], 0u);
  EXPECT_EQ(run_body(255, 0x8000, 0, p).rgb[0], 0x8000u);
  EXPECT_EQ(run_body(255, 0xC000, 0, p).rgb[0], 0x8000u);
  // Tint: the negative step at g = 0x7FFF stays signed.
  EXPECT_EQ(run_body(425, 0x4000, 0, p).rgb[0], 0x4000u);
  EXPECT_EQ(run_body(425, 0x7FFF, 0, p).rgb[0], 32640u);
  EXPECT_EQ(run_body(425, 0xFFFF, 0, p).rgb[0], 65407u);
}

// Some codes choose between brush, destination and a bank colour by brush level. The chosen case
// also decides the alpha rule and whether amount is applied.
TEST(MixCodes, DestinationChoicesCarryTheirAlphaAndAmountRule) {
  MixParams p;
  p.bank[0][0] = p.bank[0][1] = p.bank[0][2] = 0x2222;
  // A dark brush under code 256 takes the destination's colour and alpha and turns amount off.
  const MixOut lo = run_body(256, 0x1000, 0x5555, p);  // dark brush: destination
  EXPECT_EQ(lo.rgb[0], 0x5555u);
  EXPECT_EQ(lo.alpha, MixAlpha::kDest);
  EXPECT_FALSE(lo.amount);
  const MixOut mid = run_body(258, 0x8000, 0x5555, p);  // middle grey: brush
  EXPECT_EQ(mid.rgb[0], 0x8000u);
  EXPECT_TRUE(mid.amount);
  // Code 259 with a brush of 0x2000 picks bank[0], which is 0x2222 here.
  EXPECT_EQ(run_body(259, 0x2000, 0x5555, p).rgb[0], 0x2222u);
  EXPECT_EQ(run_body(259, 0x3000, 0x5555, p).alpha, MixAlpha::kDest);
  EXPECT_EQ(run_body(260, 0xDFFF, 0x5555, p).rgb[0], 0x2222u);
  // Code 340 returns 0x7FFF with a grey alpha rule and marks the destination as grey.
  const MixOut lum = run_body(340, 0x1000, 0x5555, p);
  EXPECT_EQ(lum.rgb[0], 0x7FFFu);
  EXPECT_EQ(lum.alpha, MixAlpha::kGrey);
  EXPECT_TRUE(lum.grey_dest);
  EXPECT_EQ(run_body(387, 0x8000, 0x4000).rgb[0], 0x4000u);
  EXPECT_EQ(run_body(388, 0x8000, 0x4000).rgb[0], 0x8000u);
}

TEST(MixCodes, AmountBlendAndLowCodes) {
  // With an amount of 256 on the first value and 0 on the second: (0xFFFF x 256) >> 4 = 0xFFFF0,
  // and >> 4 again gives 0xFFFF, so the first value passes unchanged.
  EXPECT_EQ(mix_amount_blend(0xFFFF, 0, 256, 0), 0xFFFFu);
  // The reverse weights return the second value, 0x1000.
  EXPECT_EQ(mix_amount_blend(0xFFFF, 0x1000, 0, 256), 0x1000u);
  // ((0x8000 x 128) >> 4 + (0x4000 x 128) >> 4) >> 4 = 0x6000.
  EXPECT_EQ(mix_amount_blend(0x8000, 0x4000, 128, 128), 0x6000u);
  // White over white with the low codes: truncation leaves 65533, nothing wraps.
  const uint32_t w[3] = {65535, 65535, 65535};
  // The low codes take brush colour and alpha, destination colour and alpha, and an amount. Full
  // white everywhere still ends two below full scale.
  const LowMix n = mix_low_normal(w, 65535, w, 65535, 65535);
  EXPECT_EQ(n.rgb[0], 65533u);
  EXPECT_EQ(n.alpha, 65535u);
  const LowMix m = mix_low_weighted(w, 65535, w, 65535, 65535);
  EXPECT_EQ(m.rgb[0], 65533u);
  EXPECT_EQ(m.alpha, 65535u);
}

}  // namespace
