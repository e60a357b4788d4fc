// Effect-script layer: run protocol, script header and render, and the
// rotation effect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libraries/vxl/vxl.h"

namespace effectscript_test {

namespace {

using Bytes = std::vector<uint8_t>;

std::string script_file(const std::string& name, const std::string& text) {
  const std::string p = ::testing::TempDir() + "mrl_fx_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  return p;
}

struct Rendered {
  bool ok = false;
  VxlScriptHeader header{};
  Bytes px;
};

// The engine's order for one script file.
Rendered render(const std::string& path) {
  Rendered r;
  if (!VXL_Initialize()) return r;
  if (VXL_LoadScriptFromFile(path.c_str())) {
    VXL_InitBuffers();
    if (VXL_ReadScriptHeaderFromFile(path.c_str(), &r.header)) {
      int32_t w, h;
      std::memcpy(&w, reinterpret_cast<const uint8_t*>(&r.header) + 16, 4);
      std::memcpy(&h, reinterpret_cast<const uint8_t*>(&r.header) + 20, 4);
      r.px.assign(size_t(w) * size_t(h) * 4, 0xCC);
      r.ok = VXL_ExecuteScript(r.px.data()) == 1;
    }
  }
  VXL_Finish();
  return r;
}

const uint8_t* at(const Rendered& r, int x, int y) { return &r.px[size_t((y * r.header.width + x) * 4)]; }

}  // namespace

TEST(EffectScript, RendersTheLoadedScriptInBGRA) {
  const std::string p = script_file("shape.fx",
                                    "mrlfx 1\n"
                                    "// a red square on blue, a half-transparent white bar\n"
                                    "size 8 6\n"
                                    "fill #0000FF\n"
                                    "rect 1 1 3 3 #FF0000\n"
                                    "rect 0 5 8 6 #FFFFFF80\n");
  const Rendered r = render(p);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::string(r.header.magic, 5), "mrlfx");
  EXPECT_EQ(r.header.width, 8);
  EXPECT_EQ(r.header.height, 6);
  EXPECT_EQ(r.header.element_count, 3);
  EXPECT_EQ(Bytes(at(r, 0, 0), at(r, 0, 0) + 4), (Bytes{255, 0, 0, 255}));  // blue
  EXPECT_EQ(Bytes(at(r, 2, 2), at(r, 2, 2) + 4), (Bytes{0, 0, 255, 255}));  // red
  EXPECT_EQ(Bytes(at(r, 3, 3), at(r, 3, 3) + 4), (Bytes{255, 0, 0, 255}));
  const uint8_t* bar = at(r, 4, 5);
  EXPECT_EQ(bar[0], 255);
  EXPECT_NEAR(bar[1], 128, 1);
  EXPECT_EQ(bar[3], 255);
  // The same script renders the same pixels.
  EXPECT_EQ(render(p).px, r.px);
  std::remove(p.c_str());
}

TEST(EffectScript, RenderSizeIsTheLoadedScriptsEvenIfTheFileChanges) {
  const std::string p = script_file("grow.fx", "mrlfx 1\nsize 4 4\nfill #102030\n");
  ASSERT_TRUE(VXL_Initialize());
  ASSERT_TRUE(VXL_LoadScriptFromFile(p.c_str()));
  VXL_InitBuffers();
  // The file grows between load and header read: the header keeps 4 x 4.
  script_file("grow.fx", "mrlfx 1\nsize 4000 4000\nfill #102030\n");
  VxlScriptHeader h{};
  ASSERT_TRUE(VXL_ReadScriptHeaderFromFile(p.c_str(), &h));
  EXPECT_EQ(h.width, 4);
  EXPECT_EQ(h.height, 4);
  Bytes px(4 * 4 * 4);
  EXPECT_EQ(VXL_ExecuteScript(px.data()), 1);
  EXPECT_EQ(px[0], 0x30);
  VXL_Finish();
  std::remove(p.c_str());
}

TEST(EffectScript, MalformedOrHostileScriptsDoNotLoad) {
  const char* bad[] = {
      "",
      "size 4 4\nfill #000000\n",                   // no version line
      "mrlfx 2\nsize 4 4\n",                        // unknown version
      "mrlfx 1\nfill #000000\n",                    // no size first
      "mrlfx 1\nsize 0 4\n",
      "mrlfx 1\nsize 8193 1\n",
      "mrlfx 1\nsize 8192 8192\n",                  // more than 2^24 pixels
      "mrlfx 1\nsize -4 4\n",
      "mrlfx 1\nsize 99999999999 4\n",
      "mrlfx 1\nsize 4 4\nfill #00000\n",           // short colour
      "mrlfx 1\nsize 4 4\nrect 0 0 2 #FFFFFF\n",    // missing operand
      "mrlfx 1\nsize 4 4\nrect 0 0 2 2 #FFFFFF 1\n",  // extra operand
      "mrlfx 1\nsize 4 4\ninclude other.fx\n",      // no such element
      "mrlfx 1\nsize 4 4\nexec rm\n",
      "mrlfx 1\nsize 4 4\neffect 999\n",            // unknown effect
      "mrlfx 1\nsize 4 4\neffect 51 2=5\n",         // index below 3
      "mrlfx 1\nsize 4 4\neffect 51 20=5\n",        // index above 19
      "mrlfx 1\nsize 4 4\nnoise 1 300\n",
      "mrlfx 1\nsize 4 4\nellipse 0 0 9999999 1 #FFFFFF\n",
  };
  for (const char* text : bad) {
    const std::string p = script_file("bad.fx", text);
    ASSERT_TRUE(VXL_Initialize());
    EXPECT_EQ(VXL_LoadScriptFromFile(p.c_str()), 0) << text;
    VxlScriptHeader h;
    std::memset(&h, 0x5A, sizeof h);
    EXPECT_EQ(VXL_ReadScriptHeaderFromFile(p.c_str(), &h), 0) << text;
    EXPECT_EQ(h.width, 0x5A5A5A5A);
    Bytes px(16, 7);
    EXPECT_EQ(VXL_ExecuteScript(px.data()), 0);
    VXL_Finish();
    std::remove(p.c_str());
  }
  ASSERT_TRUE(VXL_Initialize());
  EXPECT_EQ(VXL_LoadScriptFromFile("/nonexistent/x.fx"), 0);
  EXPECT_EQ(VXL_LoadScriptFromFile(nullptr), 0);
  VXL_Finish();
}

TEST(EffectScript, RunProtocol) {
  // Finish is harmless without a run, also twice.
  VXL_Finish();
  VXL_Finish();
  Bytes px(4 * 4 * 4, 9);
  // Nothing works outside a run.
  EXPECT_EQ(VXL_AddEffect(VXL_EFFECT_ROTATE, 1), 0);
  VXL_SetEffectValue(0, 3, 90);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(px.data(), 4, 4), 0);
  EXPECT_EQ(VXL_ExecuteScript(px.data()), 0);
  EXPECT_EQ(px, Bytes(4 * 4 * 4, 9));
  // An unknown effect is refused and the image is left alone.
  ASSERT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_AddEffect(12345, 1), 0);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(px.data(), 4, 4), 0);
  VXL_Finish();
  // Bad image sizes fail.
  ASSERT_EQ(VXL_Initialize(), 1);
  ASSERT_EQ(VXL_AddEffect(VXL_EFFECT_ROTATE, 1), 1);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(px.data(), 0, 4), 0);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(nullptr, 4, 4), 0);
  // A finished run forgets its effect.
  VXL_Finish();
  EXPECT_EQ(VXL_ExecuteScriptOnImage(px.data(), 4, 4), 0);
  EXPECT_EQ(px, Bytes(4 * 4 * 4, 9));
}

namespace {

Bytes rotated(const Bytes& img, int32_t w, int32_t h, int32_t degrees, int32_t scale = 100) {
  Bytes out = img;
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_AddEffect(VXL_EFFECT_ROTATE, 1), 1);
  VXL_SetEffectValue(0, 3, degrees);
  VXL_SetEffectValue(0, 4, scale);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(out.data(), w, h), 1);
  VXL_Finish();
  return out;
}

}  // namespace

TEST(EffectScript, RotationTurnsAboutTheCentre) {
  const int32_t n = 6;
  Bytes img(size_t(n) * n * 4);
  for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i * 29 + 3);
  auto px = [&](const Bytes& b, int x, int y) { return Bytes(&b[size_t((y * n + x) * 4)], &b[size_t((y * n + x) * 4)] + 4); };
  // 0 and 360 degrees keep the image; 90 is a counter-clockwise quarter turn.
  EXPECT_EQ(rotated(img, n, n, 0), img);
  EXPECT_EQ(rotated(img, n, n, 360), img);
  const Bytes q = rotated(img, n, n, 90);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const Bytes got = px(q, x, y), want = px(img, n - 1 - y, x);
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 1) << x << "," << y;
    }
  // Four quarter turns come back; the turned-out corners of a 45-degree turn
  // become transparent black while the centre stays.
  EXPECT_EQ(rotated(rotated(rotated(rotated(img, n, n, 90), n, n, 90), n, n, 90), n, n, 90), img);
  Bytes white(size_t(16) * 16 * 4, 255);
  const Bytes d = rotated(white, 16, 16, 45);
  EXPECT_EQ(Bytes(&d[0], &d[4]), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(d[size_t((8 * 16 + 8) * 4 + 3)], 255);
  // Scale 50 shrinks the picture toward the centre.
  const Bytes half = rotated(white, 16, 16, 0, 50);
  EXPECT_EQ(half[size_t((1 * 16 + 1) * 4 + 3)], 0);
  EXPECT_EQ(half[size_t((8 * 16 + 8) * 4 + 3)], 255);
}

TEST(EffectScript, ScriptElementsAndEffectsInOrder) {
  const std::string p = script_file("all.fx",
                                    "mrlfx 1\n"
                                    "size 16 16\n"
                                    "linear 0 0 16 0 #000000 #FFFFFF\n"
                                    "radial 8 8 4 #FF000080 #FF000000\n"
                                    "ellipse 8 8 3 3 #00FF00 2\n"
                                    "noise 7 10\n"
                                    "effect 51 3=90\n");
  const Rendered r = render(p);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.header.element_count, 5);
  // After the quarter turn the left-to-right gradient runs bottom to top: the
  // top row is bright, the bottom row dark (noise is at most 10).
  EXPECT_GT(at(r, 1, 0)[0], 200);
  EXPECT_LT(at(r, 1, 15)[0], 40);
  // The ellipse's centre is green (B, G, R = 0, 255, 0) give or take the noise.
  EXPECT_LE(at(r, 8, 8)[0], 10);
  EXPECT_GE(at(r, 8, 8)[1], 245);
  // Deterministic.
  EXPECT_EQ(render(p).px, r.px);
  std::remove(p.c_str());
}

// Scripts are outside files: randomly damaged ones load or are refused, and a
// loaded one renders within its header's size.
TEST(EffectScript, DamagedScriptsAreReadSafely) {
  const std::string base =
      "mrlfx 1\nsize 12 9\nfill #102030\nrect 1 1 5 5 #FF0000\nellipse 6 4 3 2 #00FF0080 1\n"
      "linear 0 0 12 9 #000000 #FFFFFF\nnoise 3 20\neffect 51 3=30 4=90\n";
  uint32_t state = 4242;
  auto next = [&] { state = state * 214013u + 2531011u; return (state >> 16) & 0x7FFF; };
  const char alphabet[] = "0123456789 -#=\nabcdefxyzmrlfx";
  for (int round = 0; round < 300; ++round) {
    std::string text = base;
    const int hits = 1 + int(next() % 3);
    for (int k = 0; k < hits; ++k) text[next() % text.size()] = alphabet[next() % (sizeof alphabet - 1)];
    const std::string p = script_file("damaged.fx", text);
    const Rendered r = render(p);
    if (r.ok) {
      EXPECT_GE(r.header.width, 1);
      EXPECT_LE(uint64_t(r.header.width) * uint64_t(r.header.height), uint64_t(1) << 24);
    }
    std::remove(p.c_str());
  }
}

namespace {

Bytes colorized(Bytes bgra, int32_t r, int32_t g, int32_t b) {
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_AddEffect(VXL_EFFECT_COLORIZE, 1), 1);
  VXL_SetEffectValue(0, 3, r);
  VXL_SetEffectValue(0, 4, g);
  VXL_SetEffectValue(0, 5, b);
  EXPECT_EQ(VXL_ExecuteScriptOnImage(bgra.data(), int32_t(bgra.size() / 4), 1), 1);
  VXL_Finish();
  return bgra;
}

}  // namespace

// Pixels are B, G, R, A: black, white, an orange (R 200 G 100 B 0) and mid-grey.
TEST(EffectScript, ColorizeKeepsLightnessAndAlpha) {
  const Bytes img = {0, 0, 0, 10, 255, 255, 255, 20, 0, 100, 200, 30, 128, 128, 128, 40};
  // The colour's hue and saturation, each pixel's own lightness (max + min) / 2.
  EXPECT_EQ(colorized(img, 255, 0, 0),
            (Bytes{0, 0, 0, 10, 255, 255, 255, 20, 0, 0, 200, 30, 1, 1, 255, 40}));
  // A grey colour leaves only the lightness: a grey image.
  EXPECT_EQ(colorized(img, 90, 90, 90),
            (Bytes{0, 0, 0, 10, 255, 255, 255, 20, 100, 100, 100, 30, 128, 128, 128, 40}));
  // Out-of-range values are clamped: as pure blue.
  EXPECT_EQ(colorized(img, -7, -1, 900), colorized(img, 0, 0, 255));
}

}  // namespace effectscript_test
