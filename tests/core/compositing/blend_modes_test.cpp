/*
 * Checks the blend-mode compositor against the reference model in `ref::`: every mode code,
 * several opacity, strength, lock and same-alpha variants, mask pixels, the single-pixel
 * `MRL_MergePixel` export and the per-mode row kernels. The fixture snapshots `g_blend_modes` in
 * `SetUp` and writes it back in `TearDown`, so a test that changes the alpha-layer opacity,
 * highlight settings or lum4 tables does not affect the next one. `pair_table` builds
 * source/destination pairs. `run_family` feeds each pair through `make_composite_params` and
 * `composite_pixel`, and `compare` scores the result against `ref::composite`, counting misses in
 * a `Diff`. The remaining tests pin exact outputs, the preset tables, the handling of bad
 * highlight settings and one checksum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/compositing/blend_reference.h"
#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/layers.h"

namespace blend_modes_test {

using namespace mrl;

namespace {

// Saves and restores the module-wide alpha-mode parameters around a test.
class BlendTest : public ::testing::Test {
 protected:
  // Copies the whole parameter struct, then `alpha_layer_opacity` on its own; `TearDown` writes
  // the struct back first and that field after it, so the field ends at its `SetUp` value.
  void SetUp() override {
    saved_ = g_blend_modes;
    saved_ao_ = g_blend_modes.alpha_layer_opacity;
  }
  void TearDown() override {
    g_blend_modes = saved_;
    g_blend_modes.alpha_layer_opacity = saved_ao_;
  }

  // Builds reference settings from the globals as they are at the moment of the call, so a test
  // that changes `g_blend_modes` must call this afterwards, as the alpha-rules loop does. Only
  // slope, boost, low and knee cross over from the lum4 tables, for the 22 presets indexed 0 to
  // 21; mid and gamma are not copied.
  static ref::Settings settings() {
    ref::Settings s;
    s.ao = g_blend_modes.alpha_layer_opacity;
    s.hl_strength = g_blend_modes.highlight_strength;
    s.hl_transp = g_blend_modes.highlight_transparency;
    for (int i = 0; i < 22; ++i) {
      s.slope[i] = g_blend_modes.lum4.slope[i];
      s.boost[i] = g_blend_modes.lum4.boost[i];
      s.low[i] = g_blend_modes.lum4.low[i];
      s.knee[i] = g_blend_modes.lum4.knee[i];
    }
    return s;
  }

  BlendModeParams saved_;
  uint16_t saved_ao_ = 0;
};

struct Pair {
  ref::Px s, d;
};

// Source/destination pairs: every alpha threshold the rules test against,
// colours at the ends and the middle of the range, plus seeded random pixels.
std::vector<Pair> pair_table() {
  // Neighbouring values such as 0x1FFF/0x2000, 0x23FE/0x23FF and 0xFEFF/0xFF00 sit on either side
  // of a threshold, so a rule that is off by one shows up. The 21 alphas × 6 colours × 7
  // destinations give 882 fixed pairs before the 3000 random ones.
  const int64_t alphas[] = {0,      1,      0x1000, 0x1FFE, 0x1FFF, 0x2000, 0x23FE, 0x23FF, 0x2FFE, 0x2FFF,
                            0x7F00, 0x7F01, 0x7FFE, 0x7FFF, 0x8000, 0x8FFE, 0x8FFF, 0xC000, 0xFEFF, 0xFF00,
                            0xFFFF};
  // The alpha field of each colour is 0 here and is replaced by each entry of `alphas` when the
  // pairs are built.
  const ref::Px colours[] = {{0, 0, 0, 0},          {0xFF00, 0xFF00, 0xFF00, 0}, {0xFFFF, 0x8000, 0, 0},
                             {0x1234, 0x9ABC, 0xFEDC, 0}, {0x4000, 0x4000, 0x4000, 0}, {0x1F00, 0x3E00, 0x8000, 0}};
  const ref::Px dests[] = {{0, 0, 0, 0},      {0xFF00, 0xFF00, 0xFF00, 0xFFFF}, {0xFF00, 0x7F80, 0, 0xFFFF},
                           {0x3000, 0x9000, 0xC000, 0x8000}, {0x2000, 0x2000, 0x2000, 0x0100},
                           {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x8000, 0x100, 0xFF00, 0x4000}};
  std::vector<Pair> out;
  for (int64_t a : alphas)
    for (const ref::Px& c : colours)
      for (const ref::Px& d : dests) out.push_back({{c.r, c.g, c.b, a}, d});
  // A fixed seed makes every call return the same table, so a failure repeats and callers may call
  // `pair_table` more than once.
  std::mt19937 rng(12345);
  auto ch = [&] {
    // Mix exact 8-bit steps with arbitrary 16-bit values.
    const uint32_t v = rng();
    // An odd draw keeps only bits 8 to 15 and moves them to the high byte (bits 0x12 give 0x1200);
    // an even draw keeps bits 8 to 23 as any 16-bit value.
    return static_cast<int64_t>((v & 1) ? ((v >> 8) & 0xFF) << 8 : (v >> 8) & 0xFFFF);
  };
  for (int i = 0; i < 3000; ++i) out.push_back({{ch(), ch(), ch(), ch()}, {ch(), ch(), ch(), ch()}});
  return out;
}

Pixel64 to64(const ref::Px& p) {
  return {static_cast<uint32_t>(p.r), static_cast<uint32_t>(p.g), static_cast<uint32_t>(p.b),
          static_cast<uint32_t>(p.a)};
}

struct Diff {
  // Counts results the reference produced on an integer exit that differ from it by any amount.
  int exact_misses = 0;  // integer exits that differ at all
  int float_misses = 0;  // float-path results more than one unit off
  // Counts every comparison where the reference took the float path, whether it missed or not, so
  // a test can check that path really ran.
  int float_runs = 0;
  // Describes only the first miss, for the failure message.
  std::string first;
};

// Scores the worst channel difference: a float-path result may be off by 1, while an integer exit
// must match exactly. Only a miss goes on to update the counters and, if no miss has been recorded
// yet, `first`.
void compare(Diff& diff, const ref::Result& want, const Pixel64& got, const Pair& pr, int mode) {
  const int64_t g[4] = {got.r, got.g, got.b, got.a};
  const int64_t w[4] = {want.px.r, want.px.g, want.px.b, want.px.a};
  int64_t worst = 0;
  for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(g[c] - w[c]));
  const bool miss = want.float_path ? worst > 1 : worst != 0;
  if (want.float_path) ++diff.float_runs;
  if (!miss) return;
  (want.float_path ? diff.float_misses : diff.exact_misses)++;
  if (diff.first.empty()) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "mode %d src (%lld %lld %lld %lld) dst (%lld %lld %lld %lld): got (%lld %lld %lld %lld) want (%lld %lld %lld %lld)",
                  mode, (long long)pr.s.r, (long long)pr.s.g, (long long)pr.s.b, (long long)pr.s.a,
                  (long long)pr.d.r, (long long)pr.d.g, (long long)pr.d.b, (long long)pr.d.a, (long long)g[0],
                  (long long)g[1], (long long)g[2], (long long)g[3], (long long)w[0], (long long)w[1],
                  (long long)w[2], (long long)w[3]);
    diff.first = buf;
  }
}

struct Variant {
  // The fields are declared in the order lock then same, but `make_composite_params` takes same
  // before lock; callers pass `v.same` and `v.lock` by name.
  int opacity, strength;
  bool lock, same;
};

// Runs every pair through the engine's composite and the reference.
Diff run_family(const std::vector<int>& modes, const std::vector<Variant>& variants, const ref::Settings& set) {
  // One `Diff` accumulates the results for every mode, variant and pair, so a single expectation
  // covers the whole family.
  Diff diff;
  const std::vector<Pair> pairs = pair_table();
  for (int mode : modes)
    for (const Variant& v : variants) {
      const CompositeParams p = make_composite_params(mode, v.opacity, v.strength, v.same, v.lock);
      for (const Pair& pr : pairs) {
        Pixel64 d = to64(pr.d);
        composite_pixel(p, to64(pr.s), nullptr, d);
        compare(diff, ref::composite(pr.s, pr.d, mode, v.opacity, v.strength, nullptr, v.same, v.lock, false, set),
                d, pr, mode);
      }
    }
  return diff;
}

// Full opacity 256, opacity 255 (which should leave alpha unchanged), a partial opacity and
// strength, and opacity 0 with alpha lock.
const std::vector<Variant> kVariants = {
    {256, 255, false, false}, {255, 255, false, false}, {200, 128, false, false}, {0, 255, true, false}};

}  // namespace

// The one place the count of codes is written: the rest of the tests take it
// from the mode table's header.
TEST(BlendModeNames, NamesAndCodes) {
  // 76 codes, 0 to 75.
  ASSERT_EQ(kLastMode, 75);
  struct Case {
    const char* name;
    int32_t code;
  };
  // Spelling matters: "Silhoulette" gives 30 while "Silhouette" gives 0. The empty string, the
  // trailing-space "Alpha Normal " and, below, a null pointer all come back as 0.
  const Case cases[] = {{"Normal", 0},         {"normal", 0},       {"Silhouette", 0},
                        {"", 0},               {"Silhoulette", 30}, {"Luminance Alpha Invert", 75},
                        {"HSL Color", 26},     {"Alpha Smooth Lum4 Gold", 66}, {"Layer Mask", 73},
                        {"Alpha Normal ", 0},  {"Texturize3", 29}};
  for (const Case& c : cases) EXPECT_EQ(BlendModeFromName(c.name), c.code) << c.name;
  EXPECT_EQ(BlendModeFromName(nullptr), 0);
  // Code 31 has no name, and neither do codes outside 0 to `kLastMode`.
  EXPECT_EQ(blend_mode_name(31), nullptr);
  EXPECT_EQ(blend_mode_name(kLastMode + 1), nullptr);
  EXPECT_EQ(blend_mode_name(-1), nullptr);
  // Every name maps back to its own code, and none to 31.
  int named = 0;
  for (int32_t code = 0; code <= kLastMode; ++code)
    if (const char* n = blend_mode_name(code)) {
      ++named;
      EXPECT_EQ(BlendModeFromName(n), code) << n;
    }
  // Of the 76 codes only 31 is unnamed, so 75 names round-trip.
  EXPECT_EQ(named, kLastMode);  // every code but 31
}

TEST_F(BlendTest, ColourModesMatchReference) {
  std::vector<int> modes;
  // Codes 0 to 31 are the colour modes; -3 and 90 lie outside the table and must behave as Normal.
  for (int m = 0; m <= 31; ++m) modes.push_back(m);
  modes.push_back(-3);  // unknown codes composite as Normal
  modes.push_back(90);
  const Diff d = run_family(modes, kVariants, settings());
  EXPECT_EQ(d.exact_misses, 0) << d.first;
  EXPECT_EQ(d.float_misses, 0) << d.first;
  // Guards against a pair table that never reaches the float path, which would make the one-unit
  // tolerance go untested.
  EXPECT_GT(d.float_runs, 1000);
}

TEST_F(BlendTest, AlphaRulesMatchReferenceInBothForms) {
  // The presets must be computed before `settings()` copies the lum4 tables into the reference.
  calculate_smooth_lum4_presets();
  std::vector<int> modes;
  for (int m = kModeAlphaNormal; m <= kLastMode; ++m) modes.push_back(m);
  std::vector<Variant> variants = kVariants;
  // Each base variant is added again in its same-alpha form, giving eight variants.
  for (const Variant& v : kVariants) variants.push_back({v.opacity, v.strength, v.lock, true});
  // Four setting combinations: two alpha-layer opacities × two highlight strengths, each strength
  // paired with its own transparency.
  for (uint16_t ao : {uint16_t{0xFFFF}, uint16_t{0x6000}}) {
    for (float hl : {1.0f, 2.5f}) {
      g_blend_modes.alpha_layer_opacity = ao;
      g_blend_modes.highlight_strength = hl;
      g_blend_modes.highlight_transparency = hl == 1.0f ? 2.0f : 0.75f;
      // `settings()` is called inside the loop so the reference sees the values just set.
      const Diff d = run_family(modes, variants, settings());
      EXPECT_EQ(d.exact_misses, 0) << "ao " << ao << " hl " << hl << ": " << d.first;
      EXPECT_EQ(d.float_misses, 0) << "ao " << ao << " hl " << hl << ": " << d.first;
    }
  }
}

TEST_F(BlendTest, MaskPixelScalesSourceAlpha) {
  const ref::Settings set = settings();
  const ref::Px src{0xFF00, 0x8000, 0x1000, 0xFFFF}, dst{0x2000, 0x4000, 0x6000, 0xFFFF};
  struct Case {
    ref::Px mask;
    const char* what;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "transparent mask pixel: unmasked"},
      {{0, 0, 0, 0xFFFF}, "black opaque mask: nothing"},
      {{0x8000, 0x8000, 0x8000, 0xFFFF}, "mid grey: about half"},
      {{0xFFFF, 0xFFFF, 0xFFFF, 0x10}, "white: nearly unchanged"},
  };
  // Each mask is checked on Normal, Multiply and two alpha modes; only r, g and a are compared
  // against the reference.
  for (const Case& c : cases)
    for (int mode : {0, 1, 32, 45}) {
      const CompositeParams p = make_composite_params(mode, 256, 255, false, false);
      Pixel64 d = to64(dst);
      const Pixel64 m = to64(c.mask);
      composite_pixel(p, to64(src), &m, d);
      const ref::Result want = ref::composite(src, dst, mode, 256, 255, &c.mask, false, false, false, set);
      EXPECT_EQ(d.r, want.px.r) << c.what << " mode " << mode;
      EXPECT_EQ(d.g, want.px.g) << c.what;
      EXPECT_EQ(d.a, want.px.a) << c.what;
    }
  // Black opaque mask: the source contributes nothing.
  const CompositeParams p = make_composite_params(0, 256, 255, false, false);
  Pixel64 d = to64(dst);
  const Pixel64 black{0, 0, 0, 0xFFFF};
  composite_pixel(p, to64(src), &black, d);
  EXPECT_EQ(d.r, 0x2000u);
  EXPECT_EQ(d.b, 0x6000u);
}

// The cases that pin the step order down to exact values.
TEST_F(BlendTest, StepsAndIntegerExits) {
  struct Case {
    int mode, opacity, strength;
    bool same, lock;
    Pixel64 src, dst, want;
    const char* what;
  };
  // Colour channels top out at 65280 (0xFF00) here, while alpha runs to 65535.
  const Pixel64 white{65280, 65280, 65280, 65535};
  // The opacity and strength expectations fit `alpha * (n + 1) >> 8`. Opacity 254 gives 255 ×
  // 0x1000 >> 8 = 0xFF0, opacity 255 keeps 0x1000, opacity 0 turns 0xFFFF into 0xFF, and strength
  // 127 turns 0xFFFF into 128 × 65535 >> 8 = 0x7FFF.
  const Case cases[] = {
      {0, 256, 255, false, false, {1, 2, 3, 0xFF00}, {9, 9, 9, 9}, {1, 2, 3, 0xFF00}, "opaque Normal copies"},
      {0, 256, 255, false, false, {65280, 0, 0, 32768}, white, {65280, 32639, 32639, 65535}, "half red on white"},
      {1, 256, 255, false, false, {32640, 32640, 32640, 65535}, {65280, 32640, 0, 65535}, {32640, 16320, 0, 65535},
       "Multiply runs the float path at full alpha"},
      {5, 256, 255, false, false, {7, 7, 7, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, "transparent source leaves dst"},
      {33, 256, 255, false, false, {7, 7, 7, 0}, {1, 2, 3, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       "Alpha Filter makes opaque white"},
      {74, 256, 255, false, false, {0x3000, 0x6000, 0x9000, 0}, {0, 0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0x6000},
       "Luminance Alpha: white with alpha = grey"},
      {0, 254, 255, false, false, {5, 6, 7, 0x1000}, {0, 0, 0, 0}, {5, 6, 7, (255 * 0x1000) >> 8}, "opacity 254"},
      {0, 255, 255, false, false, {5, 6, 7, 0x1000}, {0, 0, 0, 0}, {5, 6, 7, 0x1000}, "opacity 255 keeps a"},
      {0, 0, 255, false, false, {5, 6, 7, 0xFFFF}, {0, 0, 0, 0}, {5, 6, 7, 0xFF}, "opacity 0: a >> 8"},
      {0, 256, 127, false, false, {5, 6, 7, 0xFFFF}, {0, 0, 0, 0}, {5, 6, 7, 0x7FFF}, "strength"},
      {32, 0, 255, true, false, {5, 6, 7, 0x80}, {9, 9, 9, 0xFFFF}, {0, 0, 0, 0},
       "same-mode replace with alpha brought to 0 clears"},
      {32, 256, 255, true, false, {5, 6, 7, 0x80}, {9, 9, 9, 0xFFFF}, {5, 6, 7, 0x80}, "same-mode replace"},
      {20, 256, 255, false, false, {5, 6, 7, 0xFFFF}, {9, 9, 9, 0}, {0, 0, 0, 0}, "Color onto transparent"},
      {29, 256, 255, false, false, {5, 6, 7, 0xFFFF}, {9, 9, 9, 0}, {0, 0, 0, 0}, "Texturize3 onto transparent"},
      {41, 256, 255, false, false, {5, 6, 7, 0x9000}, {9, 9, 9, 0}, {0x2007, 0x2008, 0x2009, 0xFFFF},
       "Shader Texture2 writes the source onto transparent in a merge"},
      {18, 256, 255, false, false, {0xFF00, 0x8000, 0, 0xFFFF}, {0xFF00, 0x8000, 0, 0xFFFF},
       {65280, 65280, 0, 65535}, "Add clamps"},
      {0, 256, 255, false, true, {1, 2, 3, 0xFF00}, {9, 9, 9, 77}, {1, 2, 3, 77}, "alpha lock keeps dst alpha"},
      {73, 256, 255, false, false, {1, 2, 3, 0xFFFF}, {9, 9, 9, 77}, {9, 9, 9, 77}, "Layer Mask composites nothing"},
      {45, 256, 255, false, false, {0x1000, 0x8000, 0xF000, 0xFFFF}, {9, 9, 9, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       "Smooth Lum at full alpha caps brighten at 65535"},
  };
  for (const Case& c : cases) {
    const CompositeParams p = make_composite_params(c.mode, c.opacity, c.strength, c.same, c.lock);
    Pixel64 d = c.dst;
    composite_pixel(p, c.src, nullptr, d);
    EXPECT_EQ(d.r, c.want.r) << c.what;
    EXPECT_EQ(d.g, c.want.g) << c.what;
    EXPECT_EQ(d.b, c.want.b) << c.what;
    EXPECT_EQ(d.a, c.want.a) << c.what;
  }
  // Texturize3 keeps every pixel that has alpha, up to the 65280 rounding.
  for (const Pixel64 dst : {Pixel64{0x7F00, 0x1200, 0xFF00, 0x8000}, Pixel64{0x1234, 0xFFFF, 0, 0xFFFF}}) {
    Pixel64 d = dst;
    composite_pixel(make_composite_params(29, 256, 255, false, false), {5, 6, 7, 0x9000}, nullptr, d);
    EXPECT_NEAR(double(d.r), dst.r, 1.0);
    EXPECT_NEAR(double(d.g), std::min(dst.g, 65280u), 1.0);
    EXPECT_NEAR(double(d.b), dst.b, 1.0);
    EXPECT_NEAR(double(d.a), dst.a, 1.0);
  }
  // a = 0xFEFF: the float path runs and the colour comes back 65280-scaled.
  const CompositeParams p = make_composite_params(0, 256, 255, false, false);
  Pixel64 d{0, 0, 0, 0xFFFF};
  composite_pixel(p, {65280, 0x1234, 65280, 0xFEFF}, nullptr, d);
  EXPECT_EQ(d.a, 0xFFFFu);
  EXPECT_NE(d.g, 0x1234u);
  EXPECT_NEAR(double(d.g), 0x1234 * (0xFEFF / 65535.0), 1.0);
}

TEST_F(BlendTest, SmoothLum4Presets) {
  // Before the tables are computed every entry is 0: x is 0, the colour goes
  // black and the alpha follows the ramp.
  g_blend_modes.lum4 = SmoothLum4Tables{};
  const CompositeParams p = make_composite_params(66, 256, 255, false, false);
  Pixel64 d{0, 0, 0, 0};
  composite_pixel(p, {0x8000, 0x9000, 0xA000, 0x2200}, nullptr, d);
  EXPECT_EQ(d.r + d.g + d.b, 0u);
  // With the source alpha at 0x2200 the expected alpha is 0xFFFF − min(0x1FF × 64, 0xFFFF) = 65535
  // − 32704 = 32831.
  EXPECT_EQ(d.a, 0xFFFFu - std::min(uint32_t(0x23FF - 0x2200) * 64, 0xFFFFu));

  // Spot values pin down the computed presets. Entry 0 has knee 65535 and an infinite boost.
  MRL_CalculateAlphaSmoothLum4Values();
  const SmoothLum4Tables& t = g_blend_modes.lum4;
  EXPECT_NEAR(t.slope[4], 0.822248, 1e-6);
  EXPECT_EQ(t.knee[4], 51198);
  EXPECT_NEAR(t.boost[4], 0.199986, 1e-6);
  EXPECT_NEAR(t.slope[21], 0.535714, 1e-6);
  EXPECT_EQ(t.knee[21], 58367);
  EXPECT_NEAR(t.boost[21], 2.8, 1e-5);
  EXPECT_EQ(t.knee[0], 65535);  // high 65535, in double
  EXPECT_TRUE(std::isinf(t.boost[0]));
  EXPECT_EQ(t.low[7], 20000);
  EXPECT_EQ(t.mid[7], 36863);
  EXPECT_FLOAT_EQ(t.gamma[16], 2.4f);
  // A second computation must yield byte-identical tables, so calling it twice is harmless.
  const SmoothLum4Tables first = t;
  MRL_CalculateAlphaSmoothLum4Values();
  EXPECT_EQ(std::memcmp(&first, &g_blend_modes.lum4, sizeof first), 0);

  // Preset 0 at full alpha: x = (57344 * 32767/57344) / 65535, just under 0.5.
  Pixel64 e{0, 0, 0, 0};
  // Mode 48 uses preset 0. A mid grey at full alpha must stay within 2 of 0x8000 and end fully
  // opaque.
  composite_pixel(make_composite_params(48, 256, 255, false, false), {0x8000, 0x8000, 0x8000, 0xFFFF}, nullptr, e);
  EXPECT_NEAR(double(e.r), 0x8000, 2.0);
  EXPECT_EQ(e.a, 0xFFFFu);
}

TEST_F(BlendTest, HighlightSettingsNegativeOrNaNActAsZero) {
  const ref::Px src{0x9000, 0x9000, 0x9000, 0xC000}, dst{0x1000, 0x1000, 0x1000, 0};
  // Each bad value is tried once as the strength and once as the transparency, with the other
  // setting held at 1.
  for (float bad : {-3.0f, std::nanf("")}) {
    MRL_SetAlphaLumHighlightStrength(bad);
    MRL_SetAlphaLumHighlightTransparent(1.0f);
    const CompositeParams p = make_composite_params(40, 256, 255, false, false);
    Pixel64 d = to64(dst);
    composite_pixel(p, to64(src), nullptr, d);
    // A strength treated as 0 adds nothing, so the source colour and alpha pass through unchanged.
    EXPECT_EQ(d.r, 0x9000u) << "no brightening";
    EXPECT_EQ(d.a, 0xC000u);
    MRL_SetAlphaLumHighlightStrength(1.0f);
    MRL_SetAlphaLumHighlightTransparent(bad);
    d = to64(dst);
    composite_pixel(p, to64(src), nullptr, d);
    // A transparency treated as 0 takes the alpha to 0, and the colour follows it to 0.
    EXPECT_EQ(d.a, 0u) << "transparency 0 clears the alpha";
    EXPECT_EQ(d.r, 0u);
  }
  // A value far beyond the channel range must give alpha 0xFFFF and not an overflowed number.
  MRL_SetAlphaLumHighlightTransparent(1e30f);  // huge: capped, not wrapped
  Pixel64 d = to64(dst);
  composite_pixel(make_composite_params(40, 256, 255, false, false), to64(src), nullptr, d);
  EXPECT_EQ(d.a, 0xFFFFu);
}

TEST_F(BlendTest, MergePixelExport) {
  int32_t r = 100, g = 200, b = 300, a = 0;
  // With a null red pointer the call returns without writing through the other pointers.
  MRL_MergePixel(nullptr, &g, &b, &a, 1, 2, 3, 0xFFFF, 0, 256, 0);  // null: nothing
  EXPECT_EQ(g, 200);

  // Shader Texture2 / Highlight Texture2 onto a transparent destination: the
  // single-pixel form tests the effective mode and leaves (0, 0, 0, 0).
  for (int mode : {41, 42}) {
    r = 100, g = 200, b = 300, a = 0;
    MRL_MergePixel(&r, &g, &b, &a, 0x5000, 0x5000, 0x5000, 0x9000, mode, 256, 0);
    EXPECT_EQ(r + g + b + a, 0) << mode;
  }
  // No strength step, folded presets, and the lock keeps alpha.
  r = 1, g = 2, b = 3, a = 40;
  // An alpha of 0xFF80 is at or above 0xFF00, so the colour is copied exactly, and lock 1 keeps
  // the destination alpha at 40.
  MRL_MergePixel(&r, &g, &b, &a, 0x5000, 0x6000, 0x7000, 0xFF80, 0, 256, 1);
  EXPECT_EQ(r, 0x5000);
  EXPECT_EQ(b, 0x7000);
  EXPECT_EQ(a, 40);
  r = 1, g = 2, b = 3, a = 0xFFFF;
  // A source alpha of 0 leaves the destination untouched, even with mode 7.
  MRL_MergePixel(&r, &g, &b, &a, 0x1000, 0x2000, 0x3000, 0, 7, 256, 0);  // transparent source
  EXPECT_EQ(r, 1);
  EXPECT_EQ(a, 0xFFFF);

  // Against the reference over the pair table for every code.
  const ref::Settings set = settings();
  Diff diff;
  for (int mode = 0; mode <= kLastMode; ++mode)
    for (const Pair& pr : pair_table()) {
      int32_t v[4] = {int32_t(pr.d.r), int32_t(pr.d.g), int32_t(pr.d.b), int32_t(pr.d.a)};
      // The export takes opacity 230 and has no strength argument, so the reference is run with
      // strength 255. The flag just before `set` is raised only in this reference call.
      MRL_MergePixel(&v[0], &v[1], &v[2], &v[3], int32_t(pr.s.r), int32_t(pr.s.g), int32_t(pr.s.b),
                     int32_t(pr.s.a), mode, 230, 0);
      compare(diff, ref::composite(pr.s, pr.d, mode, 230, 255, nullptr, false, false, true, set),
              {uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]), uint32_t(v[3])}, pr, mode);
    }
  EXPECT_EQ(diff.exact_misses, 0) << diff.first;
  EXPECT_EQ(diff.float_misses, 0) << diff.first;
}

// One number over many seeded random composites of every code: any change
// in any kernel shows here. The value was taken from this implementation once
// it agreed with the reference above pixel by pixel.
TEST_F(BlendTest, RandomCompositeChecksumIsStable) {
  calculate_smooth_lum4_presets();
  g_blend_modes.alpha_layer_opacity = 0xFFFF;
  g_blend_modes.highlight_strength = 1.0f;
  g_blend_modes.highlight_transparency = 2.0f;
  std::mt19937 rng(2024);
  uint64_t sum = 0;
  for (int i = 0; i < 400000; ++i) {
    // The mode is drawn uniformly over every code. Half the destinations are fully opaque, so
    // opaque-only exits come up often.
    const int mode = static_cast<int>(rng() % (kLastMode + 1));
    auto u16 = [&rng] { return static_cast<uint32_t>(rng() & 0xFFFF); };
    const Pixel64 s{u16(), u16(), u16(), u16()};
    Pixel64 d{u16(), u16(), u16(), (rng() & 1) ? 0xFFFFu : u16()};
    // Drawn one by one: the order of a call's arguments is the compiler's.
    const bool same_alpha = rng() & 1;
    const int strength = int(rng() % 256);
    // Strength covers 0 to 255 and opacity covers 0 to 256, including the full value 256.
    const int opacity = int(rng() % 257);
    const CompositeParams p = make_composite_params(mode, opacity, strength, same_alpha, false);
    composite_pixel(p, s, nullptr, d);
    // Packs the four 16-bit channels into 64 bits and folds them in with multiplier 1000003; the
    // sum wraps modulo 2^64, which unsigned arithmetic defines.
    sum = sum * 1000003 + (uint64_t(d.r) << 48 | uint64_t(d.g) << 32 | uint64_t(d.b) << 16 | d.a);
  }
  EXPECT_EQ(sum, 14265371853648244427ull);
}

// The merge kernels picked from the mode table (with their own Normal
// arithmetic) against the reference, for every code, both forms and a mask.
TEST_F(BlendTest, RowKernelsMatchReference) {
  calculate_smooth_lum4_presets();
  g_blend_modes.highlight_transparency = 2.0f;
  const ref::Settings set = settings();
  const std::vector<Pair> pairs = pair_table();
  // Rows are interleaved RGBA with four `uint16_t` values per pixel; the destination is copied
  // from `dst0` for each run.
  std::vector<uint16_t> src(pairs.size() * 4), dst0(pairs.size() * 4), mask(pairs.size() * 4);
  std::mt19937 rng(77);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const int64_t sv[4] = {pairs[i].s.r, pairs[i].s.g, pairs[i].s.b, pairs[i].s.a};
    const int64_t dv[4] = {pairs[i].d.r, pairs[i].d.g, pairs[i].d.b, pairs[i].d.a};
    for (int c = 0; c < 4; ++c) {
      src[i * 4 + c] = static_cast<uint16_t>(sv[c]);
      dst0[i * 4 + c] = static_cast<uint16_t>(dv[c]);
      // Every fifth pixel gets an all-zero mask, which the mask test expects to leave the pixel
      // unmasked; the others get 16 bits of a seeded draw in each channel.
      mask[i * 4 + c] = static_cast<uint16_t>((i % 5 == 0) ? 0 : rng());
    }
  }
  Diff diff;
  // Codes −1 and 76 to 80 lie outside the table, so the kernel lookup must handle them as the
  // reference does.
  for (int mode = -1; mode <= 80; ++mode)
    for (const Variant& v : {Variant{256, 255, false, false}, Variant{180, 200, true, true}})
      for (bool with_mask : {false, true}) {
        const CompositeParams p = make_composite_params(mode, v.opacity, v.strength, v.same, v.lock);
        std::vector<uint16_t> dst = dst0;
        // `merge_row_kernel` returns the kernel for the code, which is then called on the whole
        // row with the pixel count, not the element count.
        merge_row_kernel(p.mode)(p, src.data(), with_mask ? mask.data() : nullptr, dst.data(),
                                 static_cast<int32_t>(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i) {
          const ref::Px m{mask[i * 4], mask[i * 4 + 1], mask[i * 4 + 2], mask[i * 4 + 3]};
          compare(diff,
                  ref::composite(pairs[i].s, pairs[i].d, mode, v.opacity, v.strength, with_mask ? &m : nullptr,
                                 v.same, v.lock, false, set),
                  {dst[i * 4], dst[i * 4 + 1], dst[i * 4 + 2], dst[i * 4 + 3]}, pairs[i], mode);
        }
      }
  EXPECT_EQ(diff.exact_misses, 0) << diff.first;
  EXPECT_EQ(diff.float_misses, 0) << diff.first;
}

// Onto an opaque destination every source alpha that takes the float path
// leaves the result opaque, in the plain composite and in the merge kernel
// alike. (From 0xFF00 up, Normal copies the source alpha as it is.)
TEST_F(BlendTest, OpaqueDestinationStaysOpaque) {
  std::vector<uint16_t> src, dst;
  // Every alpha from 1 to 0xFEFF, one pixel each, over the same opaque destination colour.
  for (uint32_t a = 1; a < 0xFF00; ++a) {
    src.insert(src.end(), {0x1200, 0x8000, 0xFF00, static_cast<uint16_t>(a)});
    dst.insert(dst.end(), {0xFF00, 0x4000, 0x0100, 0xFFFF});
  }
  for (int mode : {0, 1, 32}) {
    const CompositeParams p = make_composite_params(mode, 256, 255, false, false);
    std::vector<uint16_t> row = dst;
    // The row kernel processes the row in place, while `composite_pixel` below starts from a fresh
    // copy of each destination pixel.
    merge_row_kernel(p.mode)(p, src.data(), nullptr, row.data(), static_cast<int32_t>(src.size() / 4));
    int not_opaque = 0;
    for (size_t i = 0; i < src.size(); i += 4) {
      Pixel64 d{dst[i], dst[i + 1], dst[i + 2], dst[i + 3]};
      composite_pixel(p, {src[i], src[i + 1], src[i + 2], src[i + 3]}, nullptr, d);
      // A pixel counts once for each form that loses opacity, so it adds up to 2.
      not_opaque += (d.a != 0xFFFF) + (row[i + 3] != 0xFFFF);
    }
    EXPECT_EQ(not_opaque, 0) << "mode " << mode;
  }
}

}  // namespace blend_modes_test
