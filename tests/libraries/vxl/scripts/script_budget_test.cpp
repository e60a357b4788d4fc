// The rendering budget of effect scripts: a script is loaded only when its
// elements' costs (each element's own, at its dearest values, a fixed part and
// a part for every pixel it visits) stay within the budget, rectangles and
// ellipses visiting only the box they can change, which is also all they
// render.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/scripts/script.h"

namespace script_budget_test {

namespace {

using Bytes = std::vector<uint8_t>;

std::string script_file(const std::string& name, const std::string& text) {
  const std::string p = ::testing::TempDir() + "mrl_budget_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  return p;
}

bool loads(const std::string& text) {
  const std::string p = script_file("s.fx", text);
  const bool ok = VXL_Initialize() && VXL_LoadScriptFromFile(p.c_str());
  VXL_Finish();
  std::remove(p.c_str());
  return ok;
}

std::string repeated(const std::string& head, const std::string& line, int n) {
  std::string s = head;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

}  // namespace

// How many elements of the line fit the budget on a picture of the head.
int fitting(const std::string& head, const std::string& line) {
  vxl::Script s;
  EXPECT_TRUE(vxl::parse_script(head + line, s));
  const uint64_t one = vxl::element_work(s.elements.at(0), s.width, s.height);
  return int(vxl::kMaxWork / one);
}

TEST(EffectScriptBudget, ScriptsBeyondTheBudgetFailToLoadAtOnce) {
  const std::string big = "mrlfx 1\nsize 4096 4096\n";
  const int fills = fitting(big, "fill #102030\n"), turns = fitting(big, "effect 51 3=10\n");
  ASSERT_GT(fills, 1);
  ASSERT_GT(turns, 1);
  struct Case {
    const char* what;
    std::string text;
    bool loads;
  } cases[] = {
      {"10000 full-picture ellipses", repeated(big, "ellipse 2048 2048 4000 4000 #FFFFFF80 20\n", 10000),
       false},
      {"as many fills as fit", repeated(big, "fill #102030\n", fills), true},
      {"one fill more", repeated(big, "fill #102030\n", fills + 1), false},
      {"as many turns as fit", repeated(big, "effect 51 3=10\n", turns), true},
      {"one turn more", repeated(big, "effect 51 3=10\n", turns + 1), false},
      {"10000 small ellipses", repeated(big, "ellipse 100 100 8 8 #FFFFFF 2\n", 10000), true},
      {"10000 small rectangles", repeated(big, "rect 5 5 60 60 #FFFFFF\n", 10000), true},
      {"10000 rectangles beyond the picture", repeated(big, "rect -900000 -900000 -5 -5 #FFFFFF\n", 10000),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(loads(c.text), c.loads) << c.what;
}

// Each element is charged its own cost: the dear generators far more than a
// fill, so that 1,020 point generators with every value at 1000 on a
// 1024 x 1024 picture (minutes of rendering) fail to load, while one of them
// loads; so does a script of the shipped backgrounds' size with its fixed
// parts, and 10 000 generators on a single pixel do not.
TEST(EffectScriptBudget, EachElementIsChargedItsOwnCost) {
  std::string points = "effect 43";
  for (int i = VXL_FIRST_VALUE; i <= VXL_LAST_VALUE; ++i)
    points.append(" ").append(std::to_string(i)).append("=1000");
  points.append("\n");
  const std::string mega = "mrlfx 1\nsize 1024 1024\n";
  EXPECT_FALSE(loads(repeated(mega, points, 1020)));
  EXPECT_TRUE(loads(repeated(mega, points, 1)));
  EXPECT_FALSE(loads(repeated("mrlfx 1\nsize 1 1\n", "effect 58 4=100000\n", 10000)));
  EXPECT_TRUE(loads(repeated("mrlfx 1\nsize 128 128\n", "effect 55 10=2\n", 20)));
  // Every element has a row of its own.
  for (int32_t n = 0; n <= 200; ++n) {
    if (!vxl::effect_known(n)) continue;
    vxl::Element e{};
    e.op = vxl::Op::Effect;
    e.effect = n;
    EXPECT_GT(vxl::element_cost(e).ps_per_pixel, 0u) << "effect " << n;
  }
  for (vxl::Op op :
       {vxl::Op::Fill, vxl::Op::Rect, vxl::Op::Ellipse, vxl::Op::Linear, vxl::Op::Radial, vxl::Op::Noise}) {
    vxl::Element e{};
    e.op = op;
    EXPECT_GT(vxl::element_cost(e).ps_per_pixel, 0u) << int(op);
  }
}

TEST(EffectScriptBudget, ElementPixelsAreTheBoxItCanChange) {
  vxl::Element rect{};
  rect.op = vxl::Op::Rect;
  int32_t r[4] = {30, 20, -5, 4};  // corners in any order, cut to the picture
  std::memcpy(rect.n, r, sizeof r);
  EXPECT_EQ(vxl::element_pixels(rect, 100, 50), 30u * 16u);
  vxl::Element fill{};
  fill.op = vxl::Op::Fill;
  EXPECT_EQ(vxl::element_pixels(fill, 100, 50), 5000u);
  vxl::Element far{};
  far.op = vxl::Op::Ellipse;
  int32_t e[5] = {-1000, -1000, 10, 10, 0};
  std::memcpy(far.n, e, sizeof e);
  EXPECT_EQ(vxl::element_pixels(far, 100, 50), 0u);
}

// Ellipses render only inside their box: the same pixels as a pass over the
// whole picture with the same per-pixel rule.
TEST(EffectScriptBudget, EllipsesInTheirBoxMatchAWholePicturePass) {
  struct E { int32_t cx, cy, rx, ry, soft; } ellipses[] = {
      {20, 15, 7, 5, 0}, {20, 15, 7, 5, 9}, {0, 0, 3, 12, 4}, {39, 29, 1, 1, 0},
      {-6, 10, 8, 3, 40}, {20, 15, 100, 100, 0}, {50, -3, 9, 9, 2},
  };
  const int w = 40, h = 30;
  for (const E& el : ellipses) {
    SCOPED_TRACE(testing::Message() << el.cx << " " << el.cy << " " << el.rx << " " << el.ry << " " << el.soft);
    vxl::Script s;
    s.width = w;
    s.height = h;
    vxl::Element fill{};
    fill.op = vxl::Op::Fill;
    fill.c0 = {10, 20, 30, 200};
    vxl::Element e{};
    e.op = vxl::Op::Ellipse;
    int32_t n[5] = {el.cx, el.cy, el.rx, el.ry, el.soft};
    std::memcpy(e.n, n, sizeof n);
    e.c0 = {250, 100, 0, 180};
    s.elements = {fill, e};
    Bytes got(size_t(w) * h * 4);
    vxl::render_script(s, got.data());
    // The reference: every pixel of the picture through the rule.
    Bytes want(size_t(w) * h * 4);
    vxl::Script only_fill = s;
    only_fill.elements = {fill};
    vxl::render_script(only_fill, want.data());
    const double rx = std::max(el.rx, 1), ry = std::max(el.ry, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - el.cx) / rx, dy = (y + 0.5 - el.cy) / ry;
        const double d = std::sqrt(dx * dx + dy * dy);
        double k;
        if (el.soft <= 0) k = d <= 1.0 ? 1.0 : 0.0;
        else k = std::clamp((1.0 - d) * std::min(rx, ry) / el.soft + 1.0, 0.0, 1.0);
        if (k <= 0) continue;
        uint8_t* p = &want[size_t(y * w + x) * 4];
        const double sa = 180 / 255.0 * k, da = p[3] / 255.0, oa = sa + da * (1 - sa);
        const uint8_t src[3] = {250, 100, 0};
        for (int i = 0; i < 3; ++i) p[i] = uint8_t((src[i] * sa + p[i] * da * (1 - sa)) / oa + 0.5);
        p[3] = uint8_t(oa * 255 + 0.5);
      }
    EXPECT_EQ(got, want);
  }
}

}  // namespace script_budget_test
