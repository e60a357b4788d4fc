// Brush state and tool set-up: colours, size and scale map, the mix code,
// the round shape, grain patterns from the seed, the colour-vary tables and
// the one-shot flags, on brush planes set up directly for a small N.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <cmath>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/random.h"

namespace brush_test {

namespace {

using namespace mrl;

// Sets the side of the shape plane (kN x kN samples, rows kN apart) and, with kGrainMargin, the
// size of each grain pattern, so every reference builder below indexes rows by kN.
constexpr int32_t kN = 48;  // maximum dab size of the test page
// Frame seed for every fixture; the reference arrays and generators restart from it, so the tests
// can compare exact bytes rather than statistics.
constexpr int32_t kSeed = 1234;

// The engine generator, written out plainly.
struct RefRand {
  uint32_t state;
  // One linear congruential step modulo 2^32 (unsigned wrap), returning bits 16 to 30, so each
  // draw lies in 0..32767; from state 0 the state becomes 2531011 and the draw is 2531011 >> 16 =
  // 38.
  int32_t next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
};

// Each byte is one draw reduced by modulus and then truncated to 8 bits, so a modulus above 256
// wraps: a draw of 700 with modulus 1000 stays 700 and is stored as 188.
std::vector<uint8_t> ref_rand_array(uint32_t seed, int32_t modulus, int32_t length) {
  RefRand r{seed};
  std::vector<uint8_t> v(static_cast<size_t>(length));
  for (auto& b : v) b = static_cast<uint8_t>(r.next() % modulus);
  return v;
}

// Brush planes for N = kN, the two large random arrays built from kSeed, and
// the brush and tool state reset; everything is given back afterwards.
class BrushPage : public ::testing::Test {
 protected:
  // Saves the page geometry and the seed for TearDown, then allocates the brush planes before
  // filling the two random arrays (moduli 255 and 254); ref_grain rebuilds both from kSeed, so the
  // grain tests depend on this seed being in place first.
  void SetUp() override {
    saved_page_ = g_page;
    saved_seed_ = g_frame.random_seed;
    g_page.max_dab = kN;
    g_frame.random_seed = kSeed;
    g_brush = BrushState{};
    g_tool = ToolState{};
    g_mask.mask_maker = 0;
    // ASSERT inside SetUp ends the test here, so no test body runs on missing planes.
    ASSERT_TRUE(alloc_brush_page_planes(kN));
    make_rand_array_byte(g_brush_planes.rand_a, 255, kRandArrayLength);
    make_rand_array_byte(g_brush_planes.rand_b, 254, kRandArrayLength);
    ASSERT_NE(g_brush_planes.rand_a.data, nullptr);
  }
  // Gives back the planes, both random arrays and any colour-vary tables a test built, then resets
  // the brush, tool and mask flags and restores the saved page and seed so the next test starts
  // from defaults.
  void TearDown() override {
    free_brush_page_planes();
    free_rand_array_byte(g_brush_planes.rand_a);
    free_rand_array_byte(g_brush_planes.rand_b);
    free_rand_array_byte(g_brush.pix_color_table);
    free_rand_array_byte(g_brush.pix_lum_table);
    g_brush_planes.shape_cache = BrushShapeCache{};
    g_brush = BrushState{};
    g_tool = ToolState{};
    g_mask.mask_maker = 0;
    g_page = saved_page_;
    g_frame.random_seed = saved_seed_;
  }

  // Fills only the grain and shape arguments; colour vary, both strengths, remix, priming, square
  // draw and rotation go in as 0. The helper's texture parameter lands in the fourteenth argument
  // and its shape parameter in the fifteenth, and the texture tests pass their file in that
  // texture slot.
  static void set_tool(float factor, int32_t cell, int32_t cell_thr, int32_t pix_thr,
                       int32_t soft, int32_t interval, int32_t invert, const char* shape = "",
                       const char* texture = "") {
    MRL_SetTool(factor, cell, cell_thr, pix_thr, soft, 0, interval, 0, 0, 0, 0, invert, 0,
                texture, shape, 0);
  }

  // Copies the whole kN x kN plane, including the area outside the dab, so stale samples from a
  // larger earlier shape would show up as differences.
  static std::vector<uint16_t> shape_plane() {
    return {g_brush_planes.shape, g_brush_planes.shape + kN * kN};
  }
  // Copies one grain pattern, margin included, as (kN + kGrainMargin) squared bytes.
  static std::vector<uint8_t> pattern(int p) {
    const size_t bytes = (kN + kGrainMargin) * (kN + kGrainMargin);
    return {g_brush_planes.grain[p], g_brush_planes.grain[p] + bytes};
  }

 private:
  PageGeometry saved_page_;
  int32_t saved_seed_ = 0;
};

// ---- colours, size, scale map, strengths, mix code ----

TEST_F(BrushPage, ColoursShiftAndWrap) {
  // Each 8-bit channel is shifted left by 8 into a 16-bit slot: 255 gives 0xFF00, 1 gives 0x0100,
  // and the fourth slot is set to full alpha.
  MRL_SetColor(256, 255, 1);
  EXPECT_EQ(g_brush.color[0], 0);  // 256 << 8 wraps modulo 65536
  EXPECT_EQ(g_brush.color[1], 0xFF00);
  EXPECT_EQ(g_brush.color[2], 0x0100);
  EXPECT_EQ(g_brush.color[3], 0xFFFF);
  // The 16-bit form keeps only the low 16 bits: 0x12345 becomes 0x2345 and -1 becomes 0xFFFF.
  MRL_SetColor16(0x12345, 0xFFFF, -1);
  EXPECT_EQ(g_brush.color[0], 0x2345);
  EXPECT_EQ(g_brush.color[1], 0xFFFF);
  EXPECT_EQ(g_brush.color[2], 0xFFFF);
  // Twelve values fill banks 0 to 3 with red, green and blue in turn, each shifted by 8: the 9 is
  // bank 2 blue (0x900), the 11 bank 3 green (0xB00), and the last value 256 wraps to 0 in bank 3
  // blue.
  MRL_SetColorBanks(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 256);
  EXPECT_EQ(g_brush.banks.red[0], 0x100);
  EXPECT_EQ(g_brush.banks.blue[2], 0x900);
  EXPECT_EQ(g_brush.banks.green[3], 0xB00);
  EXPECT_EQ(g_brush.banks.blue[3], 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_brush.banks.alpha[i], 0xFFFF);
}

// The size is clamped to 0..max_dab and, as the 2000/1500 case shows, also to 999; after
// MRL_SetSize the scale map is the identity up to the size.
TEST_F(BrushPage, SizeIsClampedToThePlaneAndTheMap) {
  struct Case {
    int32_t n, size, want;
  } cases[] = {{kN, 10, 10}, {kN, kN + 1, kN}, {kN, -5, 0}, {2000, 1500, 999}};
  for (const Case& c : cases) {
    g_page.max_dab = c.n;
    MRL_SetSize(c.size);
    EXPECT_EQ(g_brush.size, c.want) << c.size;
    EXPECT_EQ(g_brush.scaled_size, c.want);
    for (int32_t i = 0; i < c.want; ++i) ASSERT_EQ(g_brush.scale_map[i], i);
  }
  g_page.max_dab = kN;
}

// Each map entry is the truncated middle of its step: size 10 over 4 steps gives 2.5 per step, and
// 1.25, 3.75, 6.25, 8.75 truncate to 1, 3, 6, 8; a scale of 0 or below gives one sample at 5, and
// a scale above the size keeps the size.
TEST_F(BrushPage, ScaleMapSamplesTheMiddleOfEachStep) {
  struct Case {
    int32_t size, n, scaled;
    std::vector<int32_t> map;
  } cases[] = {
      {10, 4, 4, {1, 3, 6, 8}},
      {10, 0, 1, {5}},
      {10, -3, 1, {5}},
      {5, 9, 5, {0, 1, 2, 3, 4}},
      {0, 3, 0, {}},
      {9, 3, 3, {1, 4, 7}},
  };
  for (const Case& c : cases) {
    MRL_SetSize(c.size);
    MRL_SetScaleSize(c.n);
    EXPECT_EQ(g_brush.scaled_size, c.scaled) << c.size << " " << c.n;
    for (size_t i = 0; i < c.map.size(); ++i) EXPECT_EQ(g_brush.scale_map[i], c.map[i]);
  }
}

TEST_F(BrushPage, AlphaStrengthsAndRotation) {
  MRL_SetAlpha(50);
  EXPECT_EQ(g_brush.opacity, 50);
  EXPECT_EQ(g_brush.opacity_factor, 64);
  MRL_SetAlpha(-20);
  EXPECT_EQ(g_brush.opacity, 0);
  EXPECT_EQ(g_brush.opacity_factor, 0);
  MRL_SetAlpha(99);
  EXPECT_EQ(g_brush.opacity_factor, 126);  // trunc(126.72)

  // Each complement is 256 minus its strength (100 gives 156, 56 gives 200); a blend strength of 0
  // and a primary strength of -1 store the strength but leave the complement as it was.
  MRL_SetBlendStrength(100);
  EXPECT_EQ(g_brush.blend_complement, 156);
  MRL_SetBlendStrength(0);  // the complement keeps its value
  EXPECT_EQ(g_brush.blend_strength, 0);
  EXPECT_EQ(g_brush.blend_complement, 156);
  MRL_SetBlendPrimaryColorStrength(56);
  EXPECT_EQ(g_brush.primary_complement, 200);
  MRL_SetBlendPrimaryColorStrength(-1);
  EXPECT_EQ(g_brush.primary_complement, 200);

  // The density threshold is stored one below the input: 128 becomes 127.
  MRL_SetDensity(128);
  EXPECT_EQ(g_brush.density_threshold, 127);

  // The radians use 3.14159 in this exact order of operations, because the checks below compare
  // floats for exact equality.
  MRL_SetRotateBrushMode(1, 90);
  const float rad = 90.0f * (1.0f / 180.0f) * 3.14159f;
  EXPECT_EQ(g_brush.rotate_mode, 1);
  EXPECT_EQ(g_brush.rotate_angle, 90);
  EXPECT_EQ(g_brush.rotate_radians, rad);
  EXPECT_EQ(g_brush.rotate_sin, std::sin(rad));
  EXPECT_EQ(g_brush.rotate_cos, std::cos(rad));
}

// Locks, image and solid modes and tracing keep only the low byte (0x100 gives 0, 0x1FF gives
// 0xFF, 0x301 gives 1), while alpha level, colour vary and shape blur keep the whole integer.
TEST_F(BrushPage, LocksAndModesReadTheLowByte) {
  MRL_SetAlphaLocked(0x100);
  MRL_SetColorLocked(2);
  MRL_SetBlobLocked(0x1FF);
  MRL_SetImageBrushMode(1);
  MRL_SetSolidBrushMode(0x200);
  MRL_SetTracingMode(0x301);
  EXPECT_EQ(g_brush.alpha_locked, 0);
  EXPECT_EQ(g_brush.color_lock, 2);
  EXPECT_EQ(g_brush.blob_lock, 0xFF);
  EXPECT_EQ(g_brush.image_brush_mode, 1);
  EXPECT_EQ(g_brush.solid_brush_mode, 0);
  EXPECT_EQ(g_brush.tracing, 1);
  MRL_SetAlphaLevel(40000);
  MRL_SetColorVary(12);
  MRL_SetShapeBlur(30);
  EXPECT_EQ(g_brush.alpha_level, 40000);
  EXPECT_EQ(g_brush.color_vary, 12);
  EXPECT_EQ(g_brush.shape_blur, 30);
}

// The mix code and amount are stored as given and the inverse is 256 minus the amount (200 gives
// 56, 256 gives 0); the shift runs from -16 at amount 0 to 16 at 255 and 256.
TEST_F(BrushPage, MixModeInverseAndShift) {
  struct Case {
    int32_t amount, inverse, shift;
  } cases[] = {{255, 1, 16}, {127, 129, 0}, {0, 256, -16}, {200, 56, 9}, {64, 192, -7},
               {256, 0, 16}};
  for (const Case& c : cases) {
    MRL_SetMixMode(295, c.amount);
    EXPECT_EQ(g_brush.mix.code, 295);
    EXPECT_EQ(g_brush.mix.amount, c.amount);
    EXPECT_EQ(g_brush.mix.inverse, c.inverse) << c.amount;
    EXPECT_EQ(g_brush.mix.shift, c.shift) << c.amount;
  }
}

// ---- one-shot flags, countdown, tool values ----

TEST_F(BrushPage, OneShotFlagsAreClearedBySetTool) {
  // Sets all three one-shot flags, plus a mix code and a blend strength, so the MRL_SetTool call
  // below can show which of these it clears or overrides.
  MRL_TempDisableBlend();
  MRL_SetEraseModeOn();
  MRL_SetMaskMakerOn();
  EXPECT_EQ(g_brush.blend_disabled, 1);
  EXPECT_EQ(g_brush.erase, 1);
  EXPECT_EQ(g_mask.mask_maker, 1);
  MRL_SetMixMode(7, 99);
  MRL_SetBlendStrength(50);
  MRL_SetSize(8);
  // In argument order 33 is colour vary, the first 0 after it the grain interval, the next 0 the
  // blend strength, 40 the primary strength (complement 256 - 40 = 216) and 0x101 the remix, whose
  // low byte 1 is kept; the earlier strength 50 left a blend complement of 206, which strength 0
  // does not change.
  MRL_SetTool(1.0f, 0, 0, 0, 0, 33, 0, 0, 40, 0x101, 0, 0, 0, "", "", 45);
  EXPECT_EQ(g_brush.blend_disabled, 0);
  EXPECT_EQ(g_brush.erase, 0);
  EXPECT_EQ(g_mask.mask_maker, 0);
  EXPECT_EQ(g_brush.mix.code, 32);
  EXPECT_EQ(g_brush.mix.amount, 99);  // the amount stays
  EXPECT_EQ(g_brush.color_vary, 33);
  EXPECT_EQ(g_brush.blend_strength, 0);
  EXPECT_EQ(g_brush.blend_complement, 206);  // strength 0 leaves it
  EXPECT_EQ(g_brush.primary_complement, 216);
  EXPECT_EQ(g_brush.remix, 1);  // low byte only
  EXPECT_EQ(g_tool.shape_rotation, 45);
}

// A cell size of 0 or below builds no grain and leaves the countdown as it was; a positive cell
// size reloads it from the interval, and each MRL_DecDrawingLength takes one off (30 becomes 28).
TEST_F(BrushPage, GrainCountdownFollowsTheInterval) {
  MRL_SetSize(8);
  g_brush.grain_countdown = 5;
  set_tool(1.0f, 0, 0, 0, 0, 30, 0);  // no grain: countdown untouched
  EXPECT_EQ(g_brush.grain_countdown, 5);
  set_tool(1.0f, -2, 100, 100, 0, 30, 0);  // negative cell size: no grain, no endless walk
  EXPECT_EQ(g_brush.grain_countdown, 5);
  set_tool(1.0f, 3, 100, 100, 0, 30, 0);
  EXPECT_EQ(g_brush.grain_countdown, 30);
  MRL_DecDrawingLength();
  MRL_DecDrawingLength();
  EXPECT_EQ(g_brush.grain_countdown, 28);
}

// ---- colour-vary tables ----

TEST_F(BrushPage, ColourVaryTablesDrawFromTheSeedInOrder) {
  // An amount of 0 builds no table; 500 builds 3 * kN bytes with modulus 1000, compared against
  // reference bytes drawn from kSeed.
  MRL_SetPixColorVary(0);
  EXPECT_EQ(g_brush.pix_color_table.data, nullptr);
  MRL_SetPixColorVary(500);
  const RandArrayByte& t = g_brush.pix_color_table;
  ASSERT_NE(t.data, nullptr);
  EXPECT_EQ(t.length, 3 * kN);
  EXPECT_EQ(t.modulus, 1000);
  const std::vector<uint8_t> want = ref_rand_array(kSeed, 1000, 3 * kN);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), t.data));
  // The generator continues right after the table's draws.
  RefRand r{kSeed};
  // Skips the table's 3 * kN draws in the reference generator, so the next engine draw must match
  // it: the build reseeds from the frame seed and leaves the generator right after its own draws.
  for (int i = 0; i < 3 * kN; ++i) r.next();
  EXPECT_EQ(engine_rand(), r.next());

  // Same parameters: no rebuild and no reseed.
  const uint32_t state = t_random.state;
  MRL_SetPixColorVary(500);
  EXPECT_EQ(t_random.state, state);

  // The luminance table also matches draws from kSeed, although the colour table had already used
  // the generator, so this build reseeds too; its modulus is 256.
  MRL_SetPixLumVary(100);
  const std::vector<uint8_t> lum = ref_rand_array(kSeed, 256, 3 * kN);
  ASSERT_NE(g_brush.pix_lum_table.data, nullptr);
  EXPECT_TRUE(std::equal(lum.begin(), lum.end(), g_brush.pix_lum_table.data));

  // A new seed rebuilds on the next positive amount.
  g_frame.random_seed = 99;
  // Both the seed (99) and the amount (1) differ from the last build, and the table is expected to
  // match fresh draws from seed 99 with modulus 1000.
  MRL_SetPixColorVary(1);
  const std::vector<uint8_t> again = ref_rand_array(99, 1000, 3 * kN);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), g_brush.pix_color_table.data));
}

// Reads wrap modulo the table length, negatives included: index 5 reads slot 1 (20), index -1
// reads slot 3 (40), and a default table reads as 0.
TEST(RandArray, ReadsWrapInsideTheTable) {
  uint8_t bytes[4] = {10, 20, 30, 40};
  RandArrayByte t;
  t.data = bytes;
  t.length = 4;
  EXPECT_EQ(rand_byte_at(t, 2), 30);
  EXPECT_EQ(rand_byte_at(t, 5), 20);
  EXPECT_EQ(rand_byte_at(t, -1), 40);
  RandArrayByte empty;
  EXPECT_EQ(rand_byte_at(empty, 3), 0);
}

// ---- round shape ----

// The round shape written out plainly.
std::vector<uint16_t> ref_round(int32_t s, uint8_t soft_byte, bool invert, float factor,
                                bool original) {
  // The plane starts all zero and only the top-left s x s square is written, so everything outside
  // the dab stays 0.
  std::vector<uint16_t> out(kN * kN, 0);
  const float r = static_cast<float>(s) * 0.5f;
  // The soft band is softness/255 of the radius, measured inward from the rim; inner is where the
  // ramp starts.
  const float soft = static_cast<float>(soft_byte) / 255.0f * r;
  const float inner = r - soft;
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < s; ++j) {
      float dx, dy;
      // The original builder centres on the whole pixel s / 2, the newer one on pixel centres: for
      // s = 10, column 0 gives dx = -5 in the original and 0.5 - 5 = -4.5 in the newer one.
      if (original) {
        dx = static_cast<float>(j - s / 2);
        dy = static_cast<float>(i - s / 2);
      } else {
        dx = static_cast<float>(j) + 0.5f - r;
        dy = static_cast<float>(i) + 0.5f - r;
      }
      const float d = std::sqrt(dx * dx + dy * dy);
      // Pixels past the radius are skipped before inversion, so corners stay 0 even for an
      // inverted shape.
      if (d > r) continue;
      float v = 65535.0f;
      // Linear ramp from 65535 at the inner radius down to 0 at the rim: for s = 10 and softness
      // 255, soft is 5, inner is 0, and a distance of 2.5 gives 32767.5.
      if (soft_byte != 0 && d > inner) {
        v = 65535.0f * (soft - (d - inner)) / soft;
        v = std::min(std::max(v, 0.0f), 65535.0f);
      }
      // Inversion comes before the factor, and the product is clamped, so a factor above 1
      // saturates at 65535 instead of wrapping on the truncating cast below.
      float x = (invert ? 65535.0f - v : v) * factor;
      x = std::min(std::max(x, 0.0f), 65535.0f);
      out[i * kN + j] = static_cast<uint16_t>(x);
    }
  return out;
}

// The cases include size 0, size 1, the full kN and size 7 both before and after size 0, so a
// shape must be rebuilt correctly after an empty one; each case runs through both builders.
TEST_F(BrushPage, RoundShapeMatchesTheReferenceThroughChanges) {
  struct Case {
    int32_t size;
    uint8_t soft;
    bool invert;
    float factor;
  } cases[] = {
      {40, 0, false, 1.0f},   {40, 128, false, 1.0f}, {10, 128, false, 1.0f},
      {10, 255, false, 1.0f}, {10, 255, true, 1.0f},  {10, 0, true, 1.0f},
      {33, 60, false, 0.5f},  {33, 60, false, 2.5f},  {1, 0, false, 1.0f},
      {kN, 200, true, 0.75f}, {7, 0, false, 1.0f},    {0, 0, false, 1.0f},
      {7, 0, false, 1.0f},
  };
  for (const bool original : {false, true}) {
    for (const Case& c : cases) {
      MRL_SetSize(c.size);
      g_tool.edge_softness = c.soft;
      g_tool.alpha_invert = c.invert;
      g_tool.shape_factor = c.factor;
      if (original)
        MRL_SetBrushShape_ORIGINAL("", 0);
      else
        MRL_SetBrushShape("", 0);
      // ASSERT stops at the first mismatching case, so the message names the size, softness,
      // inversion, factor and builder that failed.
      ASSERT_EQ(shape_plane(), ref_round(c.size, c.soft, c.invert, c.factor, original))
          << "size " << c.size << " soft " << int(c.soft) << " invert " << c.invert
          << " factor " << c.factor << " original " << original;
    }
  }
}

TEST_F(BrushPage, RoundShapeEdgeValues) {
  g_tool.shape_factor = 1.0f;
  MRL_SetSize(1);
  // A single pixel lies at distance 0 from the centre (0.5 - 0.5), so it takes the full 65535.
  MRL_SetBrushShape("x", 0);  // one character: round
  EXPECT_EQ(g_brush_planes.shape[0], 65535);

  // Softness 255: a ramp from the centre to 0 at the rim.
  MRL_SetSize(20);
  g_tool.edge_softness = 255;
  MRL_SetBrushShape(nullptr, 0);
  const uint16_t* sh = g_brush_planes.shape;
  // At size 20 and softness 255 the soft band is the whole radius of 10; pixel (10, 10) is 0.707
  // from the centre, giving 65535 * (10 - 0.707) / 10, about 60901, which lies between 60000 and
  // 65535.
  EXPECT_GT(sh[10 * kN + 10], 60000);
  EXPECT_LT(sh[10 * kN + 10], 65535);
  EXPECT_LT(sh[10 * kN + 1], sh[10 * kN + 5]);
  EXPECT_LT(sh[10 * kN + 5], sh[10 * kN + 9]);
  EXPECT_EQ(sh[0], 0);

  // Inverted without softness: nothing inside, corners stay 0.
  g_tool.edge_softness = 0;
  g_tool.alpha_invert = 1;
  // Without softness every inside pixel is 65535, which inverts to 0, and outside pixels stay 0,
  // so the whole plane must be 0.
  MRL_SetBrushShape("", 0);
  for (int i = 0; i < kN * kN; ++i) ASSERT_EQ(sh[i], 0);

  // A factor above 1 saturates instead of wrapping.
  g_tool.alpha_invert = 0;
  g_tool.shape_factor = 3.0f;
  MRL_SetBrushShape("", 0);
  EXPECT_EQ(sh[10 * kN + 10], 65535);
}

TEST_F(BrushPage, MissingShapeFileDrawsTheRoundShape) {
  MRL_SetSize(12);
  g_tool.shape_factor = 1.0f;
  // A path that cannot be read falls back to the round shape, in the newer and in the original
  // builder alike.
  MRL_SetBrushShape("/nonexistent/shape.png", 0);
  EXPECT_EQ(shape_plane(), ref_round(12, 0, false, 1.0f, false));
  MRL_SetBrushShape_ORIGINAL("/nonexistent/shape.png", 0);
  EXPECT_EQ(shape_plane(), ref_round(12, 0, false, 1.0f, true));
}

// Softness 100, inversion and factor 0.5 passed through MRL_SetTool give the same round shape as
// the reference; with the plane set to null the call must skip the shape, and the pointer is put
// back so TearDown can free it.
TEST_F(BrushPage, SetToolBuildsTheShapeAndSkipsAMissingPlane) {
  MRL_SetSize(16);
  set_tool(0.5f, 0, 0, 0, 100, 0, 1);
  EXPECT_EQ(shape_plane(), ref_round(16, 100, true, 0.5f, false));
  uint16_t* plane = g_brush_planes.shape;
  g_brush_planes.shape = nullptr;  // a page without its shape plane
  set_tool(1.0f, 0, 0, 0, 0, 0, 0);
  g_brush_planes.shape = plane;
}

// ---- grain patterns ----

// The grain build written out plainly from the seed.
std::vector<std::vector<uint8_t>> ref_grain(int32_t size, int32_t c, int32_t cell_thr,
                                            int32_t pix_thr) {
  // Both arrays and the generator restart from kSeed, mirroring SetUp and the reseed the tool
  // build is expected to do.
  const std::vector<uint8_t> a = ref_rand_array(kSeed, 255, kRandArrayLength);
  const std::vector<uint8_t> b = ref_rand_array(kSeed, 254, kRandArrayLength);
  RefRand r{kSeed};
  const int side = kN + kGrainMargin;
  // The walk covers size + kGrainMargin pixels per side in steps of one cell, while rows are
  // written kN apart.
  const int s = size + kGrainMargin;
  std::vector<std::vector<uint8_t>> out;
  // All patterns are built from one continuing generator, so pattern p depends on the draws used
  // by the patterns before it.
  for (int p = 0; p < kGrainPatterns; ++p) {
    std::vector<uint8_t> pat(side * side, 0xFF);
    for (int y = 0; y < s; y += c) {
      // Each row of cells picks random start points in both arrays, scaled by integer division so
      // a draw of up to 32767 stays within the array less room for the cell's reads.
      long ai = r.next() * ((kRandArrayLength - 2 * c) / 32767);
      long bi = r.next() * ((kRandArrayLength - c) / 32767);
      for (int x = 0; x < s; x += c) {
        // A cell is drawn when its a-byte is below the cell threshold; it then takes one grey
        // level from b, and each pixel of the cell inside the walk reads a further a-byte against
        // the pixel threshold. The && short-circuits, so pixels past the edge use up no byte.
        if (a[ai++ % kRandArrayLength] < cell_thr) {
          const uint8_t level = b[bi++ % kRandArrayLength];
          for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
              if (y + i < s && x + j < s && a[ai++ % kRandArrayLength] < pix_thr)
                pat[(y + i) * kN + (x + j)] = level;
        }
      }
    }
    out.push_back(pat);
  }
  return out;
}

// After each build the position points at the start of the last pattern, with offset 0.
TEST_F(BrushPage, GrainPatternsFollowTheSeedAndTheToolValues) {
  struct Case {
    int32_t size, cell, cell_thr, pix_thr;
  } cases[] = {{20, 4, 120, 200}, {kN, 7, 255, 255}, {5, 1, 30, 255}, {11, 40, 200, 100}};
  for (const Case& c : cases) {
    MRL_SetSize(c.size);
    set_tool(1.0f, c.cell, c.cell_thr, c.pix_thr, 0, 10, 0);
    const auto want = ref_grain(c.size, c.cell, c.cell_thr, c.pix_thr);
    for (int p = 0; p < kGrainPatterns; ++p)
      ASSERT_EQ(pattern(p), want[p]) << "pattern " << p << " cell " << c.cell;
    EXPECT_EQ(g_brush.grain_pos.pattern, kGrainPatterns - 1);
    EXPECT_EQ(g_brush.grain_pos.offset, 0);
    EXPECT_EQ(grain_position_pointer(), g_brush_planes.grain[kGrainPatterns - 1]);
  }
  // The same call again gives the same patterns; another seed others.
  MRL_SetSize(20);
  set_tool(1.0f, 4, 120, 200, 0, 10, 0);
  const std::vector<uint8_t> first = pattern(3);
  set_tool(1.0f, 4, 120, 200, 0, 10, 0);
  EXPECT_EQ(pattern(3), first);
  g_frame.random_seed = kSeed + 1;
  set_tool(1.0f, 4, 120, 200, 0, 10, 0);
  EXPECT_NE(pattern(3), first);
}

// rand_a has modulus 255, so every byte is at most 254 and thresholds of 255 accept every cell and
// pixel; the reads run far beyond the random start and must wrap exactly as the reference does.
TEST_F(BrushPage, GrainWalkStaysInsideTheArrays) {
  // Large cells read far beyond a random start: every read wraps inside.
  MRL_SetSize(kN);
  set_tool(1.0f, 30, 255, 255, 0, 1, 0);
  const auto want = ref_grain(kN, 30, 255, 255);
  EXPECT_EQ(pattern(0), want[0]);
  // A cell larger than half the array: the start spread becomes 0.
  set_tool(1.0f, 700000, 255, 255, 0, 1, 0);
  EXPECT_NE(pattern(0)[0], 0xFF);
}

// With pattern 7 missing the grain is skipped, the pattern index is -1 and the pointer is null;
// with rand_a freed the pointer stays null as well.
TEST_F(BrushPage, MissingPatternsOrArraysSkipTheGrain) {
  MRL_SetSize(10);
  uint8_t* kept = g_brush_planes.grain[7];
  g_brush_planes.grain[7] = nullptr;
  set_tool(1.0f, 3, 200, 200, 0, 4, 0);
  EXPECT_EQ(g_brush.grain_pos.pattern, -1);
  EXPECT_EQ(grain_position_pointer(), nullptr);
  g_brush_planes.grain[7] = kept;

  free_rand_array_byte(g_brush_planes.rand_a);
  set_tool(1.0f, 3, 200, 200, 0, 4, 0);
  EXPECT_EQ(grain_position_pointer(), nullptr);
}

// Reallocating the planes, or freeing them, forgets the grain position, and the next tool call
// sets it again; the last allocation leaves planes for TearDown.
TEST_F(BrushPage, GrainPositionIsResetWithThePage) {
  MRL_SetSize(10);
  set_tool(1.0f, 3, 200, 200, 0, 4, 0);
  ASSERT_NE(grain_position_pointer(), nullptr);
  ASSERT_TRUE(alloc_brush_page_planes(kN));  // the page is resized
  EXPECT_EQ(grain_position_pointer(), nullptr);
  set_tool(1.0f, 3, 200, 200, 0, 4, 0);
  EXPECT_NE(grain_position_pointer(), nullptr);
  free_brush_page_planes();
  EXPECT_EQ(grain_position_pointer(), nullptr);
  ASSERT_TRUE(alloc_brush_page_planes(kN));
}

// The new plane is filled with 0xABCD while size and parameters are unchanged, so the builder must
// redraw rather than trust an earlier result.
TEST_F(BrushPage, ShapeIsRebuiltAfterThePlaneIsMadeAgain) {
  MRL_SetSize(16);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape("", 0);
  ASSERT_TRUE(alloc_brush_page_planes(kN));  // new, uninitialised plane
  std::fill_n(g_brush_planes.shape, kN * kN, uint16_t{0xABCD});
  MRL_SetBrushShape("", 0);
  EXPECT_EQ(shape_plane(), ref_round(16, 0, false, 1.0f, false));
}

// ---- picture shapes and grain textures ----

// Writes a w x h RGBA32 picture as PNG.
void write_png(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  // Uses libpng's simplified writer; a row stride of 0 means tightly packed RGBA rows, and the
  // ASSERT ends only this helper when writing fails.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = PNG_FORMAT_RGBA;
  ASSERT_NE(png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr), 0);
}

// Every pixel gets the same level in red, green and blue and is fully opaque.
std::vector<uint8_t> grey_picture(int w, int h, uint8_t (*level)(int x, int y)) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = level(x, y);
      p[3] = 255;
    }
  return v;
}

std::string temp_path(const char* name) {
  // The process id in the name keeps test runs in parallel processes from sharing files.
  return std::string(::testing::TempDir()) + "brush_" + std::to_string(getpid()) + "_" + name;
}

class BrushPicture : public BrushPage {
 protected:
  // Files are removed before the base TearDown releases the planes and state.
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
    BrushPage::TearDown();
  }
  std::string picture(const char* name, int w, int h, uint8_t (*level)(int, int)) {
    const std::string path = temp_path(name);
    write_png(path, grey_picture(w, h, level), w, h);
    files_.push_back(path);
    return path;
  }
  std::vector<std::string> files_;
};

uint8_t grey128(int, int) { return 128; }
uint8_t white(int, int) { return 255; }
// White in columns 0 to 15 and black from column 16, giving a sharp vertical edge.
uint8_t left_half(int x, int) { return x < 16 ? 255 : 0; }

// A 24 x 24 picture at grey 128 resized to size 12 gives 128 * 256 inside the 12 x 12 square and 0
// elsewhere; the build reloads the grain countdown from the interval 17 and records the path and
// the source width 24 in the cache.
TEST_F(BrushPicture, PictureShapeIsItsGreyLevel) {
  const std::string path = picture("grey.png", 24, 24, grey128);
  MRL_SetSize(12);
  g_tool.shape_factor = 1.0f;
  g_tool.grain_interval = 17;
  g_brush.grain_countdown = 0;
  MRL_SetBrushShape(path.c_str(), 0);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x)
      ASSERT_EQ(g_brush_planes.shape[y * kN + x], (x < 12 && y < 12) ? 128 * 256 : 0)
          << x << "," << y;
  EXPECT_EQ(g_brush.grain_countdown, 17);  // reloaded after the resize
  EXPECT_EQ(g_brush_planes.shape_cache.path, path);
  EXPECT_EQ(g_brush_planes.shape_cache.width, 24);

  // White at a factor above 1 saturates; at 0.5 halves.
  const std::string w = picture("white.png", 8, 8, white);
  // White is 255 * 256 = 65280 at factor 1; factor 1.5 saturates at 65535, and the original
  // builder at 0.5 gives 32640.
  g_tool.shape_factor = 1.5f;
  MRL_SetBrushShape(w.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape[5 * kN + 5], 65535);
  g_tool.shape_factor = 0.5f;
  MRL_SetBrushShape_ORIGINAL(w.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape[5 * kN + 5], 65280 / 2);
}

TEST_F(BrushPicture, CacheKeepsThePictureForTheSamePathAndRotation) {
  const std::string path = picture("cached.png", 16, 16, grey128);
  MRL_SetSize(10);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape(path.c_str(), 0);
  const std::vector<uint16_t> built = shape_plane();
  // The file is removed, so any later result that still shows grey 128 must come from the cache.
  std::remove(path.c_str());
  // Same path and rotation: no file is read.
  MRL_SetSize(8);
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape[7 * kN + 7], 128 * 256);
  EXPECT_EQ(g_brush_planes.shape[8 * kN + 8], 0);
  MRL_SetSize(10);
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(shape_plane(), built);
  // Unloading forgets the picture: the file is read again, and is gone.
  MRL_UnloadBrushShape();
  EXPECT_EQ(g_brush_planes.shape_cache.picture, nullptr);
  EXPECT_EQ(g_brush_planes.shape_cache.width, 0);
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(shape_plane(), ref_round(10, 0, false, 1.0f, false));
}

// A different rotation forces a reload; the file is gone, so the round shape is drawn and the
// cached picture dropped, yet the new rotation 30 is stored; the original builder's failed load
// leaves it at 30.
TEST_F(BrushPicture, AnotherRotationReloadsThePicture) {
  const std::string path = picture("rot.png", 16, 16, grey128);
  MRL_SetSize(10);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape_cache.rotation, 0);
  std::remove(path.c_str());
  MRL_SetBrushShape(path.c_str(), 30);  // reload fails: round shape
  EXPECT_EQ(shape_plane(), ref_round(10, 0, false, 1.0f, false));
  EXPECT_EQ(g_brush_planes.shape_cache.picture, nullptr);
  EXPECT_EQ(g_brush_planes.shape_cache.rotation, 30);  // recorded in any case
  MRL_SetBrushShape_ORIGINAL(path.c_str(), 45);
  EXPECT_EQ(g_brush_planes.shape_cache.rotation, 30);  // only with a picture
}

// Nested 200-character directories push the path past 1200 characters, so the cache must store and
// compare the whole path; the second file does not exist, and getting the round shape shows it was
// not matched to the cached picture.
TEST_F(BrushPicture, LongPathsAreKeptWhole) {
  std::string dir = std::string(::testing::TempDir()) + "brush_long_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::vector<std::string> dirs{dir};
  while (dir.size() < 1200) {
    dir += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    dirs.push_back(dir);
  }
  const std::string path = dir + "/shape.png";
  write_png(path, grey_picture(8, 8, white), 8, 8);
  MRL_SetSize(6);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape_cache.path, path);
  EXPECT_EQ(g_brush_planes.shape[3 * kN + 3], 65280);
  // A path that differs only past 1023 characters is another picture.
  const std::string other = path.substr(0, path.size() - 5) + "X.png";
  MRL_SetBrushShape(other.c_str(), 0);
  EXPECT_EQ(shape_plane(), ref_round(6, 0, false, 1.0f, false));
  std::remove(path.c_str());
  // Directories are removed deepest first, since rmdir needs each one empty.
  for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) rmdir(it->c_str());
}

// At size 32 column 15 is white (65280) and column 16 is 0; blur 60 lowers column 15 while column
// 17 stays 0, the cached RGBA bytes (red channel, 4 bytes per pixel) remain sharp, and blur 100
// draws the sharp shape again.
TEST_F(BrushPicture, ShapeBlurSoftensACopyOnly) {
  const std::string path = picture("edge.png", 32, 32, left_half);
  MRL_SetSize(32);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape(path.c_str(), 0);
  const std::vector<uint16_t> sharp = shape_plane();
  EXPECT_EQ(sharp[5 * kN + 15], 65280);
  EXPECT_EQ(sharp[5 * kN + 16], 0);
  MRL_SetShapeBlur(60);
  MRL_SetBrushShape(path.c_str(), 0);
  const std::vector<uint16_t> blurred = shape_plane();
  EXPECT_NE(blurred, sharp);
  // Light detail 0 and dark detail 0.4: the dark side eats into the light.
  EXPECT_LT(blurred[5 * kN + 15], 65280);
  EXPECT_EQ(blurred[5 * kN + 17], 0);
  // The cached picture itself is unblurred.
  const BrushShapeCache& c = g_brush_planes.shape_cache;
  EXPECT_EQ(c.picture[(5 * 32 + 16) * 4], 0);
  EXPECT_EQ(c.picture[(5 * 32 + 15) * 4], 255);
  // Blur 100 keeps the shape sharp (weight 0).
  MRL_SetShapeBlur(100);
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(shape_plane(), sharp);
}

uint8_t texture_level(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 251); }

// With S = 45 each pattern copies a window from the 90 x 80 texture at offsets drawn from a
// generator restarted at kSeed, x then y, each modulo texture size minus S; the window is min(S,
// kN) = 45 wide, and the rest of the pattern stays 0xFF.
TEST_F(BrushPicture, GrainTextureFillsThePatternsFromRandomWindows) {
  const int tw = 90, th = 80;
  const std::string path = picture("texture.png", tw, th, texture_level);
  MRL_SetSize(20);  // S = 45
  set_tool(1.0f, 0, 0, 0, 0, 9, 0, "", path.c_str());
  EXPECT_EQ(g_brush.grain_countdown, 9);
  RefRand r{kSeed};
  const int s = 45, side = kN + kGrainMargin, win = std::min(s, kN);
  for (int p = 0; p < kGrainPatterns; ++p) {
    const int ox = r.next() % (tw - s);
    const int oy = r.next() % (th - s);
    std::vector<uint8_t> want(side * side, 0xFF);
    for (int y = 0; y < win; ++y)
      for (int x = 0; x < win; ++x) want[y * kN + x] = texture_level(ox + x, oy + y);
    ASSERT_EQ(pattern(p), want) << p;
  }
  EXPECT_EQ(g_brush.grain_pos.pattern, kGrainPatterns - 1);
}

// A 10 x 7 texture is smaller than S, so it is copied whole at the origin; size 575 makes S reach
// 600, where the texture is not used, the countdown keeps 3 and no grain position is set; then the
// planes go back to kN.
TEST_F(BrushPicture, SmallOrIgnoredTextures) {
  // A texture smaller than S x S: the window stays inside it.
  const std::string small = picture("small.png", 10, 7, texture_level);
  MRL_SetSize(20);
  set_tool(1.0f, 0, 0, 0, 0, 9, 0, "", small.c_str());
  std::vector<uint8_t> want((kN + kGrainMargin) * (kN + kGrainMargin), 0xFF);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) want[y * kN + x] = texture_level(x, y);
  EXPECT_EQ(pattern(4), want);

  // S of 600 or more: the texture is not used.
  g_page.max_dab = 700;
  ASSERT_TRUE(alloc_brush_page_planes(700));
  MRL_SetSize(575);
  g_brush.grain_countdown = 3;
  set_tool(1.0f, 0, 0, 0, 0, 9, 0, "", small.c_str());
  EXPECT_EQ(g_brush.grain_countdown, 3);
  EXPECT_EQ(grain_position_pointer(), nullptr);
  g_page.max_dab = kN;
  ASSERT_TRUE(alloc_brush_page_planes(kN));

  // A missing file leaves the patterns as they were.
  MRL_SetSize(10);
  set_tool(1.0f, 3, 200, 200, 0, 4, 0);
  const std::vector<uint8_t> before = pattern(2);
  // An unreadable texture file must leave the patterns built by the previous call as they were.
  set_tool(1.0f, 3, 200, 200, 0, 4, 0, "", "/nonexistent/texture.png");
  EXPECT_EQ(pattern(2), before);
}

// ---- effect scripts and rotation ----

class BrushScript : public BrushPicture {
 protected:
  // Writes the script text as given and registers the file for removal in TearDown.
  std::string script(const char* name, const std::string& text) {
    const std::string path = temp_path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    files_.push_back(path);
    return path;
  }
};

// The cache is cleared by hand before the original builder runs, so it cannot reuse the picture
// rendered from the script.
TEST_F(BrushScript, ScriptShapeIsRenderedInRgbaOrder) {
  // Pure red: grey (77 x 255 + 128) >> 8 = 77 only when the script's BGRA
  // pixels were turned into RGBA (blue would give 29).
  const std::string path = script("red.mrlfx", "mrlfx 1\nsize 16 16\nfill #FF0000\n");
  MRL_SetSize(16);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape_cache.width, 16);
  EXPECT_EQ(g_brush_planes.shape[8 * kN + 8], 77 * 256);
  // The original builder reads pictures only: a script gives the round shape.
  heap_free(g_brush_planes.shape_cache.picture);
  g_brush_planes.shape_cache = BrushShapeCache{};
  MRL_SetBrushShape_ORIGINAL(path.c_str(), 0);
  EXPECT_EQ(shape_plane(), ref_round(16, 0, false, 1.0f, true));
}

// Half white at size 32: (4, 16) is bright and (27, 16) dark; at 180 degrees the two swap, and the
// original builder at 0 reloads and records rotation 0.
TEST_F(BrushScript, RotationTurnsTheCachedPicture) {
  const std::string path = picture("half.png", 32, 32, left_half);
  MRL_SetSize(32);
  g_tool.shape_factor = 1.0f;
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_GT(g_brush_planes.shape[16 * kN + 4], 64000);
  EXPECT_LT(g_brush_planes.shape[16 * kN + 27], 1000);
  MRL_SetBrushShape(path.c_str(), 180);  // reloaded and turned half round
  EXPECT_EQ(g_brush_planes.shape_cache.rotation, 180);
  EXPECT_LT(g_brush_planes.shape[16 * kN + 4], 1000);
  EXPECT_GT(g_brush_planes.shape[16 * kN + 27], 64000);
  MRL_SetBrushShape_ORIGINAL(path.c_str(), 0);
  EXPECT_GT(g_brush_planes.shape[16 * kN + 4], 64000);
  EXPECT_EQ(g_brush_planes.shape_cache.rotation, 0);
}

// Matches the script below: columns 0 to 14 of each 30-column tile are 0xC0, the rest 0x40,
// repeating because the tile is laid over the canvas.
uint8_t script_tile(int x, int) { return x % 30 < 15 ? 0xC0 : 0x40; }

// The 30 x 20 script picture is tiled over a 600 x 600 canvas, so the offsets are drawn modulo 600
// - S rather than modulo the script's own size.
TEST_F(BrushScript, ScriptTextureIsTiledOverTheCanvas) {
  const std::string path =
      script("tile.mrlfx", "mrlfx 1\nsize 30 20\nfill #404040\nrect 0 0 15 20 #C0C0C0\n");
  MRL_SetSize(20);  // S = 45
  set_tool(1.0f, 0, 0, 0, 0, 6, 0, "", path.c_str());
  EXPECT_EQ(g_brush.grain_countdown, 6);
  RefRand r{kSeed};
  const int s = 45, side = kN + kGrainMargin, win = std::min(s, kN);
  for (int p = 0; p < kGrainPatterns; ++p) {
    const int ox = r.next() % (600 - s);
    const int oy = r.next() % (600 - s);
    std::vector<uint8_t> want(side * side, 0xFF);
    for (int y = 0; y < win; ++y)
      for (int x = 0; x < win; ++x) want[y * kN + x] = script_tile(ox + x, oy + y);
    ASSERT_EQ(pattern(p), want) << p;
  }
}

TEST_F(BrushPicture, FailedAllocationsFallBackOrLeaveThePatterns) {
  const std::string path = picture("alloc.png", 16, 16, grey128);
  const std::string tex = picture("alloc_tex.png", 90, 80, texture_level);
  g_tool.shape_factor = 1.0f;
  MRL_SetSize(10);
  set_tool(1.0f, 3, 200, 200, 0, 4, 0);
  const std::vector<uint8_t> before = pattern(5);
  // This hook fails every allocation until it is removed: the shape load falls back to the round
  // shape, and the texture build must leave pattern 5 as it was.
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_SetBrushShape(path.c_str(), 0);  // the picture cannot be copied
  set_tool(1.0f, 0, 0, 0, 0, 4, 0, "", tex.c_str());
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(shape_plane(), ref_round(10, 0, false, 1.0f, false));
  EXPECT_EQ(pattern(5), before);

  // Loaded, but the resize buffers cannot be had: round shape too.
  MRL_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(g_brush_planes.shape[5 * kN + 5], 128 * 256);
  MRL_SetSize(9);
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_SetBrushShape(path.c_str(), 0);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(shape_plane(), ref_round(9, 0, false, 1.0f, false));
}

}  // namespace

}  // namespace brush_test
