// The generator effects of the effect-script layer: every one draws on an
// empty picture and repeats for the same values, the mix codes, the canvas's
// one-mix-per-shape rule, fixed colours, cells and patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/generators/generator_canvas.h"
#include "libraries/vxl/generators/generators.h"
#include "support/threads.h"

namespace generators_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kW = 48, kH = 32;

Bytes draw(int32_t effect, const Values& values, Bytes img = Bytes(size_t(kW) * kH * 4, 0), int32_t w = kW,
           int32_t h = kH) {
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_AddEffect(effect, 1), 1) << effect;
  for (const auto& [index, value] : values) VXL_SetEffectValue(0, index, value);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(img.data(), w, h), 1) << effect;
  VXL_Finish();
  return img;
}

int64_t drawn_pixels(const Bytes& img) {
  int64_t n = 0;
  for (size_t i = 3; i < img.size(); i += 4) n += img[i] != 0;
  return n;
}

const uint8_t* at(const Bytes& b, int32_t x, int32_t y, int32_t w = kW) { return &b[size_t(y * w + x) * 4]; }

struct GeneratorCase {
  const char* name;
  int32_t effect;
  Values values;  // the seed (value 3) is set by the test where the generator has one
  bool seeded;
};

// Settings as the filters pass them for a small page.
const GeneratorCase kGenerators[] = {
    {"lines", VXL_EFFECT_LINES, {{4, 6}, {5, 30}, {6, 90}, {7, 2}, {17, 50}}, true},
    {"points", VXL_EFFECT_POINTS, {{4, 40}, {5, 2}, {14, 50}}, true},
    {"circles", VXL_EFFECT_CIRCLES, {{4, 5}, {5, 12}, {7, 2}, {17, 80}}, true},
    {"rectangles", VXL_EFFECT_RECTANGLES, {{4, 5}, {5, 20}, {6, 12}, {7, 2}, {17, 100}, {16, 1}}, true},
    {"splines", VXL_EFFECT_SPLINES, {{4, 4}, {5, 6}, {7, 60}, {8, 2}, {17, 60}}, true},
    {"worms", VXL_EFFECT_WORMS, {{4, 4}, {5, 60}, {6, 500}, {7, 2}, {16, 70}}, true},
    {"fibers", VXL_EFFECT_FIBERS, {{4, 50}, {5, 300}, {6, 3}, {12, 3}, {7, 1}, {11, 40}}, true},
    {"trees", VXL_EFFECT_TREES, {{4, 2}, {19, 40}, {5, 40}, {6, 4}, {8, 3}, {17, 90}}, true},
    {"noise", VXL_EFFECT_NOISE, {{4, 5}, {5, 5}, {6, 50}}, true},
    {"blobs", VXL_EFFECT_BLOBS, {{4, 6}, {5, 8}}, true},
    {"plasma", VXL_EFFECT_PLASMA, {{4, 100}}, true},
    {"sine plasma", VXL_EFFECT_SINE_PLASMA, {{3, 2}, {4, 3}, {5, 100}, {6, 150}}, false},
    {"fractal plasma", VXL_EFFECT_FRACTAL_PLASMA, {}, true},
    {"perlin noise", VXL_EFFECT_PERLIN_NOISE, {{4, 12}, {5, 8}}, true},
    {"pattern", VXL_EFFECT_PATTERN, {{3, 4}, {4, 3}, {5, 2}, {11, 100}, {6, 2}}, false},
};

Values with_seed(const GeneratorCase& g, int32_t seed) {
  Values v = g.values;
  if (g.seeded) v.insert(v.begin(), {3, seed});
  return v;
}

}  // namespace

TEST(GeneratorEffects, EachDrawsOnAnEmptyPictureTheSameForTheSameValues) {
  for (const GeneratorCase& g : kGenerators) {
    SCOPED_TRACE(g.name);
    const Bytes a = draw(g.effect, with_seed(g, 11));
    EXPECT_GT(drawn_pixels(a), 0);
    EXPECT_EQ(draw(g.effect, with_seed(g, 11)), a);
    if (g.seeded) {
      EXPECT_NE(draw(g.effect, with_seed(g, 12)), a);
    }
  }
}

TEST(GeneratorEffects, AbsurdValuesEndSoonAndRepeat) {
  // Counts, lengths and sizes far beyond any dialog's range: the work budget
  // and the limits keep every run short, and the result is still repeatable.
  for (const GeneratorCase& g : kGenerators) {
    SCOPED_TRACE(g.name);
    Values v;
    for (int32_t i = 4; i <= 19; ++i) v.push_back({i, i % 2 ? 2000000000 : -2000000000});
    for (int32_t i = 4; i <= 19; ++i) v.push_back({i, 2000000000});
    v.push_back({3, 99});
    const auto t0 = std::chrono::steady_clock::now();
    const Bytes a = draw(g.effect, v);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_EQ(draw(g.effect, v), a);
  }
}

TEST(GeneratorEffects, UnknownAndOutOfRunCallsFail) {
  Bytes img(size_t(kW) * kH * 4, 0);
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_AddEffect(60, 1), 0);
  VXL_Finish();
  EXPECT_EQ(VXL_ExecuteScriptOnImage(img.data(), kW, kH), 0);
}

TEST(GeneratorEffects, DefaultsDrawInWhiteWithNormalMix) {
  // Points with only a count and hardness set: every fully covered pixel is
  // opaque white.
  const Bytes img = draw(VXL_EFFECT_POINTS, {{3, 5}, {4, 20}, {5, 3}, {14, 100}, {13, 1}});
  int64_t full = 0;
  for (size_t i = 0; i < img.size(); i += 4)
    if (img[i + 3] == 255) {
      ++full;
      EXPECT_EQ(img[i] + img[i + 1] + img[i + 2], 3 * 255);
    }
  EXPECT_GT(full, 0);
}

TEST(GeneratorEffects, FixedColoursDrawTheColourAndVariedOnesDoNot) {
  // Filled rectangles, hard-edged: inside, the pixel is the colour (B, G, R
  // order in the picture) when fixed; varied shapes take parts of it.
  const Values base = {{3, 4}, {4, 8}, {5, 20}, {6, 20}, {7, 1}, {17, 100}, {16, 1},
                       {8, 200}, {9, 100}, {10, 40}};
  Values fixed = base;
  fixed.push_back({15, 1});
  const Bytes f = draw(VXL_EFFECT_RECTANGLES, fixed);
  const Bytes v = draw(VXL_EFFECT_RECTANGLES, base);
  bool other = false;
  for (size_t i = 0; i < f.size(); i += 4) {
    if (f[i + 3] == 255) {
      EXPECT_EQ(f[i], 40);
      EXPECT_EQ(f[i + 1], 100);
      EXPECT_EQ(f[i + 2], 200);
    }
    if (v[i + 3] == 255) {
      EXPECT_LE(v[i], 40);
      EXPECT_LE(v[i + 1], 100);
      EXPECT_LE(v[i + 2], 200);
      other |= v[i] != 40 || v[i + 1] != 100 || v[i + 2] != 200;
    }
  }
  EXPECT_TRUE(other);
}

TEST(GeneratorEffects, FixedFieldsShadeOneColour) {
  // A fixed plasma is one grey field times the colour: red stays twice the
  // green, blue stays 0; without the flag the channels part.
  const Bytes f = draw(VXL_EFFECT_PLASMA, {{3, 2}, {4, 100}, {12, 1}, {5, 200}, {6, 100}, {7, 0}});
  for (size_t i = 0; i < f.size(); i += 4) {
    EXPECT_EQ(f[i], 0);
    EXPECT_NEAR(f[i + 2], 2 * f[i + 1], 1);
    EXPECT_EQ(f[i + 3], 255);
  }
  const Bytes v = draw(VXL_EFFECT_PLASMA, {{3, 2}, {4, 100}, {12, 0}, {5, 200}, {6, 100}, {7, 0}});
  bool parted = false;
  for (size_t i = 0; i < v.size(); i += 4) parted |= std::abs(v[i + 2] - 2 * v[i + 1]) > 1;
  EXPECT_TRUE(parted);
}

TEST(GeneratorEffects, NoiseWithoutSmoothnessHasFlatCells) {
  const Bytes img = draw(VXL_EFFECT_NOISE, {{3, 8}, {4, 4}, {5, 8}, {6, 0}});
  int32_t differing_cells = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint8_t* p = at(img, x, y);
      const uint8_t* corner = at(img, x / 4 * 4, y / 8 * 8);
      EXPECT_EQ(std::memcmp(p, corner, 4), 0) << x << "," << y;
    }
  for (int32_t x = 4; x < kW; x += 4) differing_cells += std::memcmp(at(img, x, 0), at(img, x - 4, 0), 4) != 0;
  EXPECT_GT(differing_cells, 0);
}

TEST(GeneratorEffects, PatternKindsOnAFourByFourCellGrid) {
  // 16 x 16 pixels, 4 x 4 cells of 4 pixels, hardness 100, lines 2 wide.
  constexpr int32_t w = 16, h = 16;
  auto pattern = [&](int32_t kind, int32_t invert) {
    return draw(VXL_EFFECT_PATTERN, {{3, 4}, {4, 4}, {5, 2}, {11, 100}, {6, kind}, {13, invert}},
                Bytes(size_t(w) * h * 4, 0), w, h);
  };
  auto alpha = [&](const Bytes& b, int32_t x, int32_t y) { return int32_t(at(b, x, y, w)[3]); };
  const Bytes checker = pattern(0, 0), inverted = pattern(0, 1);
  EXPECT_EQ(alpha(checker, 1, 1), 255);  // middle of cell (0, 0)
  EXPECT_EQ(alpha(checker, 5, 1), 0);    // cell (1, 0)
  EXPECT_EQ(alpha(checker, 5, 5), 255);  // cell (1, 1)
  EXPECT_EQ(alpha(inverted, 1, 1), 0);
  EXPECT_EQ(alpha(inverted, 5, 1), 255);
  const Bytes grid = pattern(2, 0);
  EXPECT_EQ(alpha(grid, 4, 1), 255);  // on the border x = 4
  EXPECT_EQ(alpha(grid, 1, 4), 255);  // on the border y = 4
  EXPECT_EQ(alpha(grid, 6, 6), 0);    // the cell's middle
  const Bytes rows = pattern(3, 0), columns = pattern(4, 0);
  EXPECT_EQ(alpha(rows, 6, 4), 255);
  EXPECT_EQ(alpha(rows, 4, 6), 0);
  EXPECT_EQ(alpha(columns, 4, 6), 255);
  EXPECT_EQ(alpha(columns, 6, 4), 0);
  const Bytes brick = pattern(1, 0);
  EXPECT_EQ(alpha(brick, 4, 1), 255);  // row 0: joints at the cell borders
  EXPECT_EQ(alpha(brick, 4, 6), 0);    // row 1: shifted by half a brick
  EXPECT_EQ(alpha(brick, 6, 6), 255);
  const Bytes circles = pattern(5, 0);
  EXPECT_EQ(alpha(circles, 0, 0), 0);  // radius 2 - 1 about the cell's middle (2, 2)
  EXPECT_GT(alpha(circles, 1, 1), 0);
  EXPECT_EQ(alpha(circles, 4, 4), 0);
}

TEST(GeneratorEffects, SinePlasmaFollowsItsWaves) {
  const Bytes a = draw(VXL_EFFECT_SINE_PLASMA, {{3, 2}, {4, 0}, {5, 0}, {6, 0}});
  // Waves across only: every column is one colour.
  for (int32_t y = 1; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(std::memcmp(at(a, x, y), at(a, x, 0), 4), 0);
  EXPECT_NE(draw(VXL_EFFECT_SINE_PLASMA, {{3, 3}, {4, 0}, {5, 0}, {6, 0}}), a);
}

// ---- mix codes ----

TEST(GeneratorMixCodes, OpaquePictureFullCoverage) {
  // Picture (B, G, R) = (100, 150, 200), drawn colour (50, 100, 250).
  struct Case {
    int32_t code;
    uint8_t expect[3];
  };
  const Case cases[] = {
      {vxl::kMixAdd, {150, 250, 255}},       {vxl::kMixMiddle, {75, 125, 225}},
      {vxl::kMixScreen, {130, 191, 254}},    {vxl::kMixOverlay, {39, 127, 253}},
      {vxl::kMixSubtract, {50, 50, 0}},      {vxl::kMixDifference, {50, 50, 50}},
      {vxl::kMixMultiply, {20, 59, 196}},    {vxl::kMixLighten, {100, 150, 250}},
      {vxl::kMixDarken, {50, 100, 200}},     {vxl::kMixShade, {55, 82, 109}},
      {vxl::kMixValue, {125, 188, 250}},
      {vxl::kMixColor, {40, 80, 200}},       {vxl::kMixNormal, {50, 100, 250}},
      {vxl::kMixAnd, {100 & 50, 150 & 100, 200 & 250}},
      {vxl::kMixXor, {100 ^ 50, 150 ^ 100, 200 ^ 250}},
      {vxl::kMixOr, {100 | 50, 150 | 100, 200 | 250}},
      {vxl::kMixOvercolor, {50, 100, 250}},  {vxl::kMixSkipcolor, {100, 150, 200}},
      {40, {50, 100, 250}},                  {-1, {50, 100, 250}},
  };
  const uint8_t s[3] = {50, 100, 250};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    uint8_t p[4] = {100, 150, 200, 255};
    vxl::mix_pixel(p, s, c.code, 1.0f);
    EXPECT_EQ(p[0], c.expect[0]);
    EXPECT_EQ(p[1], c.expect[1]);
    EXPECT_EQ(p[2], c.expect[2]);
    EXPECT_EQ(p[3], 255);
  }
}

TEST(GeneratorMixCodes, TransparentPicturesTakeTheColourAndCoverageIsAlpha) {
  const uint8_t s[3] = {50, 100, 250};
  for (int32_t code = 0; code <= 17; ++code) {
    SCOPED_TRACE(code);
    uint8_t p[4] = {9, 9, 9, 0};
    vxl::mix_pixel(p, s, code, 0.5f);
    if (code == vxl::kMixOvercolor) {
      EXPECT_EQ(p[3], 0);  // nothing there to draw over
      continue;
    }
    EXPECT_EQ(p[0], 50);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 250);
    EXPECT_EQ(p[3], 128);
  }
  // Half coverage of Normal over an opaque picture: halfway, still opaque.
  uint8_t p[4] = {100, 150, 200, 255};
  vxl::mix_pixel(p, s, vxl::kMixNormal, 0.5f);
  EXPECT_EQ(p[0], 75);
  EXPECT_EQ(p[1], 125);
  EXPECT_EQ(p[2], 225);
  EXPECT_EQ(p[3], 255);
}

TEST(GeneratorCanvas, OverlappingPartsOfOneShapeMixOnce) {
  // A soft stroke that goes out and back, in Add: each pixel gets the
  // stroke's coverage once, as if it had gone out only.
  auto stroked = [](std::vector<vxl::Point> path) {
    Bytes img(size_t(kW) * kH * 4, 0);
    for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
    vxl::Canvas c(img.data(), kW, kH, vxl::kMixAdd);
    vxl::Rgb grey;
    grey.bgr[0] = grey.bgr[1] = grey.bgr[2] = 100;
    c.begin(grey);
    vxl::stroke(c, path, 3.0, vxl::softness(3.0, 0));
    c.end();
    c.finish();
    return img;
  };
  const Bytes once = stroked({{5, 5}, {40, 20}});
  EXPECT_EQ(stroked({{5, 5}, {40, 20}, {5, 5}}), once);
  EXPECT_EQ(at(once, 22, 12)[0], 100);  // on the line, fully covered
  // Two shapes do build up.
  Bytes twice(once);
  vxl::Canvas c(twice.data(), kW, kH, vxl::kMixAdd);
  vxl::Rgb grey;
  grey.bgr[0] = grey.bgr[1] = grey.bgr[2] = 100;
  c.begin(grey);
  vxl::stroke(c, {{5, 5}, {40, 20}}, 3.0, vxl::softness(3.0, 0));
  c.end();
  c.finish();
  EXPECT_EQ(at(twice, 22, 12)[0], 200);
}

TEST(GeneratorCanvas, ShapesFarOutsideTouchNothing) {
  Bytes img(size_t(kW) * kH * 4, 0);
  vxl::Canvas c(img.data(), kW, kH, vxl::kMixNormal);
  c.begin(vxl::Rgb{});
  vxl::stroke(c, {{-1e9, -1e9}, {-1e9 + 5, 1e12}}, 2.0, 0.0);
  vxl::stroke(c, {{-50, 10}, {-10, 10}}, 2.0, 0.0);
  vxl::disc(c, 1e7, 5, 3.0, 0.0);
  vxl::ring(c, -100, -100, 20, 2, 0);
  vxl::box(c, 100, 100, 120, 120, 0);
  c.end();
  c.finish();
  EXPECT_EQ(drawn_pixels(img), 0);
}

namespace {

// FNV-1a of the bytes.
uint64_t fingerprint(const Bytes& b) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t v : b) h = (h ^ v) * 1099511628211ull;
  return h;
}

// A picture with something to mix with: noise in every byte, alpha included.
Bytes noisy_picture(int32_t w, int32_t h) {
  Bytes b(size_t(w) * size_t(h) * 4);
  uint32_t s = 5;
  for (uint8_t& v : b) {
    s = s * 214013u + 2531011u;
    v = uint8_t(s >> 16);
  }
  return b;
}

struct Drawn {
  const char* name;
  int32_t effect;
  Values values;
  uint64_t normal, overlay;  // fingerprints with mix code Normal and Overlay
};

// Counts that run the canvas's work budget dry, outlines, dots and fills; the
// fingerprints were taken from the drawing on one thread.
const Drawn kDrawn[] = {
    {"lines", VXL_EFFECT_LINES, {{4, 300}, {5, 80}, {6, 45}, {7, 6}, {17, 50}},
     0xcd1f1d181677a9e2ull, 0x70ba5bc616a64db8ull},
    {"dotted lines", VXL_EFFECT_LINES, {{4, 200}, {5, 60}, {7, 4}, {17, 30}, {18, 5}, {16, 1}},
     0x249f87417cdb8f5bull, 0x1d06d08e57e02d4dull},
    {"points", VXL_EFFECT_POINTS, {{4, 3000}, {5, 12}, {14, 50}},
     0x66239f8bc5df9d60ull, 0xb763f6e2a59ee60bull},
    {"rings", VXL_EFFECT_CIRCLES, {{4, 300}, {5, 60}, {7, 5}, {17, 60}},
     0x8e39fa67697a4058ull, 0x60297abd20136254ull},
    {"discs", VXL_EFFECT_CIRCLES, {{4, 200}, {5, 40}, {17, 20}, {16, 1}, {15, 1}},
     0x5bfe4a7d77752fa5ull, 0x6d1c1d0d7232a6aaull},
    {"dotted circles", VXL_EFFECT_CIRCLES, {{4, 80}, {5, 50}, {7, 3}, {17, 90}, {18, 6}},
     0xc074530500b9d2e1ull, 0x6ce104987109ac66ull},
    {"rectangles", VXL_EFFECT_RECTANGLES, {{4, 300}, {5, 100}, {6, 80}, {7, 6}, {17, 70}},
     0xb792e1b3db95ddedull, 0xf6ba4bbd68570397ull},
    {"boxes", VXL_EFFECT_RECTANGLES, {{4, 150}, {5, 60}, {6, 50}, {17, 40}, {16, 1}},
     0x5e892c438bf01c64ull, 0x0a8c34132b4e0a1bull},
    {"dotted rectangles", VXL_EFFECT_RECTANGLES, {{4, 60}, {5, 90}, {6, 70}, {7, 3}, {17, 100}, {18, 4}},
     0xf356360bed8efc1aull, 0xb64fcf2b9649f77eull},
    {"splines", VXL_EFFECT_SPLINES, {{4, 50}, {5, 8}, {7, 200}, {8, 4}, {17, 60}},
     0x626360b5e1ad1c12ull, 0x2fe2a6483db67a1full},
    {"worms", VXL_EFFECT_WORMS, {{4, 100}, {5, 200}, {6, 500}, {7, 4}, {16, 70}},
     0x9498831df788dffeull, 0xc70f07407498c4ebull},
    {"fibers", VXL_EFFECT_FIBERS, {{4, 60}, {5, 400}, {6, 6}, {12, 4}, {7, 2}, {11, 40}},
     0xbff8348f811d9644ull, 0x0bc679b2bd17a0c6ull},
    {"trees", VXL_EFFECT_TREES, {{4, 30}, {19, 40}, {5, 100}, {6, 8}, {8, 6}, {17, 80}},
     0x34bb76098fdf91d1ull, 0x238c0510727a813eull},
    {"blobs", VXL_EFFECT_BLOBS, {{4, 200}, {5, 30}},
     0xe057e242e9093a43ull, 0xed5be1b532a4a33cull},
    {"noise", VXL_EFFECT_NOISE, {{4, 6}, {5, 4}, {6, 60}},
     0x1f5796ba5be93da8ull, 0x4f56e16218779635ull},
    {"plasma", VXL_EFFECT_PLASMA, {{4, 250}},
     0xd05f0000cf390095ull, 0x8a5fae46d8702248ull},
    {"sine plasma", VXL_EFFECT_SINE_PLASMA, {{3, 20}, {4, 30}, {5, 120}, {6, 200}},
     0xb00a5db3815db7a1ull, 0x1e66a4c7c052c8ddull},
    {"fractal plasma", VXL_EFFECT_FRACTAL_PLASMA, {},
     0xa7756caced27b83cull, 0x5f82fb7f1041b1ddull},
    {"perlin noise", VXL_EFFECT_PERLIN_NOISE, {{4, 30}, {5, 20}},
     0x4f858eab54d6d8daull, 0xa21bd0b4b1fddedcull},
    {"pattern", VXL_EFFECT_PATTERN, {{3, 12}, {4, 9}, {5, 6}, {11, 60}, {6, 3}},
     0xb8ed02dbb0476639ull, 0x3f16cc0d9ca0e4b0ull},
};

}  // namespace

// Every generator draws the same picture on one thread and on many: what
// parallel rows need is drawn from the generator first, in its order.
TEST(GeneratorEffects, PicturesDoNotDependOnThreads) {
  constexpr int32_t W = 160, H = 120;
  for (const Drawn& d : kDrawn) {
    SCOPED_TRACE(d.name);
    const vxl::GeneratorEffect* g = vxl::find_generator(d.effect);
    ASSERT_NE(g, nullptr);
    for (const int32_t mix : {int32_t(vxl::kMixNormal), int32_t(vxl::kMixOverlay)}) {
      Values v = d.values;
      v.push_back({g->mix_index, mix});
      if (g->seed_index >= 0) v.push_back({g->seed_index, 7});
      const uint64_t want = mix == vxl::kMixNormal ? d.normal : d.overlay;
      for (const int32_t threads : {1, 8}) {
        ipltest::use_threads(threads);
        const uint64_t got = fingerprint(draw(d.effect, v, noisy_picture(W, H), W, H));
        ipltest::use_threads(0);
        EXPECT_EQ(got, want) << threads << " threads, mix " << mix;
      }
    }
  }
}

}  // namespace generators_test
