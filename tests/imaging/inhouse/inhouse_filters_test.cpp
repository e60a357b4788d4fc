// The in-house blurs, despeckles, tones and thresholds: small fixtures worked
// out by hand, plain references over seeded random images for the
// neighbourhood filters, tiny images, and the dispatcher names that run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "support/page_fixture.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"

namespace inhouse_filters_test {

namespace {

using namespace mrl;
using Img = std::vector<uint8_t>;

Img random_image(int w, int h, uint32_t seed) { return fixtures::random_rgba(w, h, seed); }

// Random images of a few grey levels with noise: luminance steps both small
// and large, so every branch of the pair rules is taken.
Img blotchy_image(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  Img v(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < v.size(); i += 4) {
    const int base = static_cast<int>(rng() % 4) * 70;
    for (int c = 0; c < 3; ++c) v[i + c] = static_cast<uint8_t>(base + rng() % 16);
    v[i + 3] = static_cast<uint8_t>(rng());
  }
  return v;
}

Img grey_row(std::initializer_list<int> levels) {
  Img v;
  for (int l : levels) v.insert(v.end(), {uint8_t(l), uint8_t(l), uint8_t(l), 255});
  return v;
}

using fixtures::px;

void set_px(Img& img, int w, int x, int y, int r, int g, int b, int a) {
  uint8_t* p = px(img, w, x, y);
  p[0] = uint8_t(r);
  p[1] = uint8_t(g);
  p[2] = uint8_t(b);
  p[3] = uint8_t(a);
}

Img pixel_of(const Img& img, int w, int x, int y) {
  const size_t o = (static_cast<size_t>(y) * w + x) * 4;
  return Img(img.begin() + o, img.begin() + o + 4);
}

FilterValues args(std::initializer_list<int> sliders, int style1 = 0, int flag1 = 0) {
  FilterValues a;
  int i = 0;
  for (int s : sliders) a.slider[i++] = s;
  a.style1 = style1;
  a.flag[0] = flag1;
  return a;
}

// Runs a filter on caller buffers of exactly the image's size, not in place;
// returns the destination. The source must come back unchanged.
Img run(const char* name, const Img& src, int w, int h, const FilterValues& a) {
  Img s = src, d(src.size(), 0xCD);
  RunInHouseFilterOnBuffers(s.data(), d.data(), w, h, name, 0, 0, a);
  return d;
}

int lum(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }
uint8_t clamp8(long long v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

using fixtures::PairRule;

void ref_scan(Img& img, int w, int h, const std::function<void()>& per_pass, const PairRule& rule) {
  fixtures::plain_four_order_scan(img, w, h, per_pass, rule);
}

long long blend(long long w, long long p, long long q) {
  return (((w * q) >> 8) + ((p * (65535 - w)) >> 8)) >> 8;
}

void ref_anti_alias(Img& img, int w, int h, const int s[4]) {
  const double p1 = s[0] * 0.001, p2 = s[1] * 0.001, p3 = s[2] * 0.001, p4 = s[3] * 0.001;
  long long t1 = 0, t2 = 0;
  ref_scan(img, w, h,
           [&] {
             t1 = static_cast<long long>((1 - p3) * 255);
             t2 = static_cast<long long>((1 - p4) * 255);
           },
           [&](const uint8_t* p, uint8_t* q, const uint8_t* d) {
             const int lp = lum(p), lq = lum(q), ld = lum(d);
             double k;
             if (lp - lq > t1) {
               if (lp > ld) return;
               k = p1;
             } else if (lq - lp > t2) {
               if (ld > lp) return;
               k = p2;
             } else {
               return;
             }
             for (int c = 0; c < 4; ++c)
               q[c] = clamp8(static_cast<long long>(p[c] * (1 - k) + q[c] * k));
           });
}

void ref_noise_reduction(Img& img, int w, int h, int amount, int threshold) {
  const double kept = 1 - amount * 0.001 * 0.5;
  long long t = 0, wt = 0;
  ref_scan(img, w, h,
           [&] {
             t = static_cast<long long>(threshold * 0.001 * 255);
             wt = static_cast<long long>(kept * 65535);
           },
           [&](const uint8_t* p, uint8_t* q, const uint8_t*) {
             if (std::abs(lum(p) - lum(q)) >= t) return;
             for (int c = 0; c < 4; ++c) q[c] = clamp8(blend(wt, p[c], q[c]));
           });
}

void ref_noise_reduction_rgb(Img& img, int w, int h, const int s[6]) {
  long long t[3], wt[3];
  ref_scan(img, w, h,
           [&] {
             for (int c = 0; c < 3; ++c) {
               t[c] = static_cast<long long>(s[2 * c + 1] * 0.001 * 255);
               wt[c] = static_cast<long long>((1 - s[2 * c] * 0.001 * 0.5) * 65535);
             }
           },
           [&](const uint8_t* p, uint8_t* q, const uint8_t*) {
             for (int c = 0; c < 3; ++c)
               if (std::abs(p[c] - q[c]) < t[c]) q[c] = clamp8(blend(wt[c], p[c], q[c]));
           });
}

// ---- plain interior filters, reading the unchanged source ----
Img ref_adaptive_blur(const Img& src, int w, int h, int s1, int s2, int s3) {
  Img out = src;
  const double t = (1 - s1 * 0.001) * 255;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      Img& s = const_cast<Img&>(src);
      const uint8_t* p = px(s, w, x, y);
      const uint8_t* n[4] = {px(s, w, x - 1, y), px(s, w, x + 1, y), px(s, w, x, y - 1),
                             px(s, w, x, y + 1)};
      double wt = 0;
      bool found = false;
      for (const uint8_t* nb : n) {
        if (lum(p) - lum(nb) > t) { wt = s2 * 0.001; found = true; break; }
        if (lum(nb) - lum(p) > t) { wt = s3 * 0.001; found = true; break; }
      }
      if (!found) continue;
      for (int c = 0; c < 4; ++c) {
        const long long b = static_cast<long long>(p[c] * (1 - wt));
        long long a = static_cast<long long>(b + n[0][c] * wt);
        a = static_cast<long long>(a + b + n[1][c] * wt);
        a = static_cast<long long>(a + b + n[2][c] * wt);
        a = static_cast<long long>(a + b + n[3][c] * wt);
        px(out, w, x, y)[c] = clamp8(a / 4);
      }
    }
  return out;
}

Img ref_detail_blur(const Img& src, int w, int h, int s1) {
  Img out = src, s = src;
  const int t = static_cast<int>(s1 * 0.001 * 255);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      int sl = 0, sc[4] = {};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const uint8_t* n = px(s, w, x + dx, y + dy);
          sl += lum(n);
          for (int c = 0; c < 4; ++c) sc[c] += n[c];
        }
      if (std::abs(lum(px(s, w, x, y)) - sl / 9) <= t) continue;
      for (int c = 0; c < 4; ++c) px(out, w, x, y)[c] = uint8_t(sc[c] / 9);
    }
  return out;
}

Img ref_line_art(const Img& src, int w, int h, int s1, int s2) {
  const int t = static_cast<int>(s1 * 0.001 * 255), d = static_cast<int>(s2 * 0.001 * 255);
  Img two = src;
  for (size_t i = 0; i < two.size(); i += 4) {
    const uint8_t v = lum(&two[i]) >= t ? 255 : 0;
    two[i] = two[i + 1] = two[i + 2] = v;
  }
  Img out = two;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const int lp = lum(px(two, w, x, y));
      if (lp >= t) continue;
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += lum(px(two, w, x + dx, y + dy));
      if (sum / 9 - d > lp) std::fill_n(px(out, w, x, y), 3, uint8_t(255));
    }
  return out;
}

Img ref_bas_relief(const Img& src, int w, int h, int s1, int mode) {
  Img out = src, s = src;
  const double k = s1 * 0.001;
  const int nx = (mode == 0 || mode == 2) ? -1 : 0, ny = (mode == 1 || mode == 2) ? -1 : 0;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const uint8_t* p = px(s, w, x, y);
      const uint8_t* n = px(s, w, x + nx, y + ny);
      double hh, ss, ll, hn, sn, ln;
      RGBToHSL(p[0], p[1], p[2], hh, ss, ll);
      RGBToHSL(n[0], n[1], n[2], hn, sn, ln);
      if (ll > ln) ll += (1 - ll) * k;
      else if (ll < ln) ll -= ll * k;
      if (ss > sn) ss += k * (1 - ss);
      else if (ss < sn) ss -= k * ss;
      uint8_t* o = px(out, w, x, y);
      HSLToRGB(std::clamp(hh, 0.0, 359.0), std::clamp(ss, 0.0, 1.0), std::clamp(ll, 0.0, 1.0),
               o[0], o[1], o[2]);
    }
  return out;
}

struct Size {
  int w, h;
};
const Size kSizes[] = {{3, 3}, {4, 3}, {3, 5}, {7, 6}, {16, 11}, {33, 4}};

// ---- the scan filters against the plain scan ----

TEST(InHouseScanFilters, MatchThePlainScanOverRandomImages) {
  const int aa_cases[][4] = {{500, 500, 900, 900}, {0, 1000, 700, 400}, {250, 0, 1000, 1000},
                             {1300, -200, 500, 800}};
  const int nr_cases[][2] = {{150, 50}, {1000, 300}, {0, 1000}, {2500, 200}};
  const int rgb_cases[][6] = {{250, 70, 250, 70, 250, 70}, {1000, 500, 0, 300, 600, 1000}};
  for (const Size& sz : kSizes) {
    const uint32_t seed = uint32_t(sz.w * 100 + sz.h);
    for (const Img& src : {random_image(sz.w, sz.h, seed), blotchy_image(sz.w, sz.h, seed)}) {
      for (const auto& c : aa_cases) {
        Img want = src;
        ref_anti_alias(want, sz.w, sz.h, c);
        EXPECT_EQ(run("Anti Alias", src, sz.w, sz.h, args({c[0], c[1], c[2], c[3]})), want)
            << sz.w << "x" << sz.h << " " << c[0] << "/" << c[1] << "/" << c[2] << "/" << c[3];
        EXPECT_EQ(g_inhouse.inPlace, 1);
      }
      for (const auto& c : nr_cases) {
        Img want = src;
        ref_noise_reduction(want, sz.w, sz.h, c[0], c[1]);
        EXPECT_EQ(run("Noise Reduction", src, sz.w, sz.h, args({c[0], c[1]})), want)
            << sz.w << "x" << sz.h << " " << c[0] << "/" << c[1];
      }
      for (const auto& c : rgb_cases) {
        Img want = src;
        ref_noise_reduction_rgb(want, sz.w, sz.h, c);
        EXPECT_EQ(run("Noise Reduction RGB", src, sz.w, sz.h,
                      args({c[0], c[1], c[2], c[3], c[4], c[5]})),
                  want)
            << sz.w << "x" << sz.h;
      }
    }
  }
}

// On a 3 x 3 image the top middle pixel is rewritten by the first pass only,
// with P the top left pixel and D the centre: one pair rule, worked by hand.
struct TopMiddle {
  Img img = Img(3 * 3 * 4, 0);
  TopMiddle(const Img& p, const Img& q, const Img& d) {
    std::copy(p.begin(), p.end(), img.begin());
    std::copy(q.begin(), q.end(), img.begin() + 4);
    std::copy(d.begin(), d.end(), img.begin() + 4 * 4);
  }
};

TEST(InHouseScanFilters, PairRulesWorkedByHand) {
  struct Case {
    const char* name;
    Img p, q, d;
    FilterValues a;
    Img want;  // the new top middle pixel
  } cases[] = {
      // Q darker by 100 > T1 = 25, diagonal brighter than P: 200 x .75 + Q x .25.
      {"Anti Alias", {200, 200, 200, 255}, {100, 100, 100, 55}, {220, 220, 220, 255},
       args({250, 500, 900, 900}), {175, 175, 175, 205}},
      // The diagonal below P: the step is a straight edge and stays.
      {"Anti Alias", {200, 200, 200, 255}, {100, 100, 100, 55}, {150, 150, 150, 255},
       args({250, 500, 900, 900}), {100, 100, 100, 55}},
      // Q brighter, diagonal no brighter than P: the dark detail 0.5 mixes half.
      {"Anti Alias", {100, 100, 100, 255}, {200, 200, 200, 255}, {50, 50, 50, 255},
       args({250, 500, 900, 900}), {150, 150, 150, 255}},
      // "Light Threshold" 1.0: T1 = 0, a step of one is softened (detail 0 copies P).
      {"Anti Alias", {101, 101, 101, 255}, {100, 100, 100, 255}, {101, 101, 101, 255},
       args({0, 0, 1000, 1000}), {101, 101, 101, 255}},
      // Both details 1.0 keep Q.
      {"Anti Alias", {250, 250, 250, 255}, {0, 0, 0, 0}, {255, 255, 255, 255},
       args({1000, 1000, 0, 0}), {0, 0, 0, 0}},
      // Amount 1000: weight 32767; |100 - 90| < T = 12.
      {"Noise Reduction", {100, 100, 100, 255}, {90, 90, 90, 255}, {0, 0, 0, 0},
       args({1000, 50}), {94, 94, 94, 254}},
      {"Noise Reduction", {100, 100, 100, 255}, {80, 80, 80, 255}, {0, 0, 0, 0},
       args({1000, 50}), {80, 80, 80, 255}},
      // Threshold 0 never holds.
      {"Noise Reduction", {100, 100, 100, 255}, {100, 100, 100, 0}, {0, 0, 0, 0},
       args({1000, 0}), {100, 100, 100, 0}},
      // Per channel, T = 17: red and blue move, green (20 apart) stays, alpha untouched.
      {"Noise Reduction RGB", {100, 100, 100, 255}, {90, 120, 95, 77}, {0, 0, 0, 0},
       args({1000, 70, 1000, 70, 1000, 70}), {94, 120, 97, 77}},
  };
  for (const Case& c : cases) {
    const TopMiddle t(c.p, c.q, c.d);
    EXPECT_EQ(pixel_of(run(c.name, t.img, 3, 3, c.a), 3, 1, 0), c.want) << c.name;
  }
  // The kept shares stay in the state record.
  run("Noise Reduction", Img(36, 0), 3, 3, args({1000, 50}));
  EXPECT_DOUBLE_EQ(g_inhouse.p1, 0.5);
  run("Noise Reduction RGB", Img(36, 0), 3, 3, args({1000, 70, 500, 70, 0, 70}));
  EXPECT_DOUBLE_EQ(g_inhouse.p1, 0.5);
  EXPECT_DOUBLE_EQ(g_inhouse.p3, 0.75);
  EXPECT_DOUBLE_EQ(g_inhouse.p5, 1.0);
}

// ---- interior filters ----

TEST(InHouseInteriorFilters, MatchThePlainReferencesOverRandomImages) {
  for (const Size& sz : kSizes) {
    const uint32_t seed = uint32_t(sz.w * 7 + sz.h);
    for (const Img& src : {random_image(sz.w, sz.h, seed), blotchy_image(sz.w, sz.h, seed)}) {
      const int w = sz.w, h = sz.h;
      for (auto [s1, s2, s3] : {std::tuple{500, 500, 500}, {800, 0, 1000}, {300, 1200, -100}})
        EXPECT_EQ(run("Adaptive Blur", src, w, h, args({s1, s2, s3})),
                  ref_adaptive_blur(src, w, h, s1, s2, s3))
            << w << "x" << h << " " << s1;
      for (int s1 : {0, 100, 500, 1000})
        EXPECT_EQ(run("Detail Blur", src, w, h, args({s1})), ref_detail_blur(src, w, h, s1))
            << w << "x" << h << " " << s1;
      for (auto [s1, s2] : {std::pair{500, 500}, {300, 100}, {900, 0}})
        EXPECT_EQ(run("Line Art Cleaner", src, w, h, args({s1, s2})),
                  ref_line_art(src, w, h, s1, s2))
            << w << "x" << h << " " << s1;
      for (int mode : {0, 1, 2, 3, -1})
        for (int s1 : {400, 1000})
          EXPECT_EQ(run("Bas Relief", src, w, h, args({s1}, mode)),
                    ref_bas_relief(src, w, h, s1, mode))
              << w << "x" << h << " mode " << mode;
    }
  }
}

TEST(InHouseInteriorFilters, WorkedFixtures) {
  // "Adaptive Blur", T = 102: the left neighbour, brighter by 120, is judged
  // first and gives the dark weight 0.5, although the right one is darker by
  // 120 too. Truncating step by step gives 100 (the exact mix is 101) and
  // 254 for the alpha.
  Img a(3 * 3 * 4, 0);
  for (int i = 0; i < 9; ++i) set_px(a, 3, i % 3, i / 3, 7, 7, 7, 255);
  set_px(a, 3, 1, 1, 121, 121, 121, 255);
  set_px(a, 3, 0, 1, 241, 241, 241, 255);
  set_px(a, 3, 2, 1, 1, 1, 1, 255);
  set_px(a, 3, 1, 0, 41, 41, 41, 255);
  set_px(a, 3, 1, 2, 41, 41, 41, 255);
  EXPECT_EQ(pixel_of(run("Adaptive Blur", a, 3, 3, args({600, 1000, 500})), 3, 1, 1),
            (Img{100, 100, 100, 254}));

  // "Detail Blur": a black centre among (90, 45, 9): luminance 0 against a
  // block mean of 42. T = 25 blurs it to the channel means, T = 51 keeps it.
  Img d(3 * 3 * 4);
  for (int i = 0; i < 9; ++i) set_px(d, 3, i % 3, i / 3, 90, 45, 9, 255);
  set_px(d, 3, 1, 1, 0, 0, 0, 255);
  EXPECT_EQ(pixel_of(run("Detail Blur", d, 3, 3, args({100})), 3, 1, 1), (Img{80, 40, 8, 255}));
  EXPECT_EQ(run("Detail Blur", d, 3, 3, args({200})), d);

  // "Line Art Cleaner", T = 127, D = 178: a lone dark speck (block mean 226)
  // turns white, the centre of a dark line (block mean 170) stays black; the
  // edge pixels of the line are never looked at.
  Img speck(3 * 3 * 4);
  for (int i = 0; i < 9; ++i) set_px(speck, 3, i % 3, i / 3, 200, 200, 200, 90);
  set_px(speck, 3, 1, 1, 50, 50, 50, 90);
  Img white(3 * 3 * 4);
  for (int i = 0; i < 9; ++i) set_px(white, 3, i % 3, i / 3, 255, 255, 255, 90);
  EXPECT_EQ(run("Line Art Cleaner", speck, 3, 3, args({500, 700})), white);
  Img line = speck;
  for (int x = 0; x < 3; ++x) set_px(line, 3, x, 1, 50, 50, 50, 90);
  const Img cleaned = run("Line Art Cleaner", line, 3, 3, args({500, 700}));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel_of(cleaned, 3, x, 1), (Img{0, 0, 0, 90})) << x;
  EXPECT_EQ(pixel_of(cleaned, 3, 1, 0), (Img{255, 255, 255, 90}));
  // With a detail of 1.0 the speck stays.
  EXPECT_EQ(pixel_of(run("Line Art Cleaner", speck, 3, 3, args({500, 1000})), 3, 1, 1),
            (Img{0, 0, 0, 90}));
}

TEST(InHouseInteriorFilters, BasReliefComparesWithTheChosenNeighbour) {
  // A bright, saturated centre on a dull grey: compared with a grey
  // neighbour it gains lightness and saturation; a mode of 3 compares it
  // with itself, so only the HSL round trip applies.
  Img img(3 * 3 * 4);
  for (int i = 0; i < 9; ++i) set_px(img, 3, i % 3, i / 3, 100, 100, 100, 200);
  set_px(img, 3, 1, 1, 200, 120, 80, 200);
  double h, s, l, hg, sg, lg;
  RGBToHSL(200, 120, 80, h, s, l);
  RGBToHSL(100, 100, 100, hg, sg, lg);
  ASSERT_GT(l, lg);
  ASSERT_GT(s, sg);
  for (int mode : {0, 1, 2}) {
    uint8_t r, g, b;
    HSLToRGB(h, s + 0.4 * (1 - s), l + (1 - l) * 0.4, r, g, b);
    EXPECT_EQ(pixel_of(run("Bas Relief", img, 3, 3, args({400}, mode)), 3, 1, 1),
              (Img{r, g, b, 200}))
        << mode;
  }
  uint8_t r, g, b;
  HSLToRGB(h, s, l, r, g, b);
  EXPECT_EQ(pixel_of(run("Bas Relief", img, 3, 3, args({400}, 3)), 3, 1, 1), (Img{r, g, b, 200}));
}

// ---- per-pixel filters ----

TEST(InHousePixelFilters, ThresholdsUseTheIntegerLuminance) {
  // Luminances 0, 126 (380 / 3), 127 (381 / 3 and 382 / 3), 255; T = 127.
  const Img ramp = {0, 0, 0, 10, 127, 127, 126, 20, 128, 127, 126, 30,
                    127, 127, 128, 40, 255, 255, 255, 50};
  EXPECT_EQ(run("Basic Threshold", ramp, 5, 1, args({500})),
            (Img{0, 0, 0, 10, 0, 0, 0, 20, 255, 255, 255, 30, 255, 255, 255, 40, 255, 255, 255,
                 50}));
  // Threshold 0: everything white; T = 256 (slider 1004): everything black.
  EXPECT_EQ(run("Basic Threshold", ramp, 5, 1, args({0}))[0], 255);
  EXPECT_EQ(run("Basic Threshold", ramp, 5, 1, args({1000}))[16], 255);
  EXPECT_EQ(run("Basic Threshold", ramp, 5, 1, args({1004}))[16], 0);
}

TEST(InHousePixelFilters, AlphaEdgeColorClipsAndColoursTheFringe) {
  // lo = trunc(2.55) = 2, hi = trunc(252.45) = 252; colour (255, 127, 0).
  auto row = [] {
    Img v;
    for (int a : {0, 2, 3, 128, 251, 252, 255}) v.insert(v.end(), {10, 20, 30, uint8_t(a)});
    return v;
  }();
  const Img plain = {10, 20, 30, 0,   10,  20, 30, 0,   255, 127, 0,  3,   255, 127,
                     0,  128, 255, 127, 0,  251, 10, 20, 30, 252, 10, 20, 30,  255};
  const Img solid = {10, 20, 30, 0,   10,  20, 30, 0,   255, 127, 0,  255, 255, 127,
                     0,  255, 255, 127, 0,  255, 10, 20, 30, 255, 10, 20, 30,  255};
  struct Case {
    int flag1;
    const Img& want;
  } cases[] = {{0, plain}, {1, solid}, {0x101, solid}, {2, plain}};
  for (const Case& c : cases)
    EXPECT_EQ(run("Alpha Edge Color", row, 7, 1, args({1000, 500, 0, 10, 990}, 0, c.flag1)),
              c.want)
        << c.flag1;
  // Lower clip above the upper: nothing is coloured; alphas up to lo = 153 vanish.
  const Img crossed = run("Alpha Edge Color", row, 7, 1, args({1000, 500, 0, 600, 400}));
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(crossed[i * 4], 10) << i;
    EXPECT_EQ(crossed[i * 4 + 3], row[i * 4 + 3] <= 153 ? 0 : row[i * 4 + 3]) << i;
  }
}

TEST(InHousePixelFilters, HyperContrastCurves) {
  struct Case {
    int strength;
    Img in, want;
  } cases[] = {
      // a = 229: dark curves 242 / 151 / 72, light 174 / 43 / 10, mixed by 250 / 510.
      {100, {200, 100, 50, 9}, {208, 98, 41, 9}},
      // Strength 0: a = 255 lowered to 250; black stays black (dark = -5).
      {0, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {0, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {0, {128, 128, 128, 1}, {127, 127, 127, 1}},
      // Strength 1000: a = 0 raised to 1, the curves 255 - (255 - v)^2 and v^2.
      {1000, {128, 128, 128, 0}, {255, 255, 255, 0}},
      {1000, {1, 1, 1, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run("Hyper Contrast", c.in, 1, 1, args({c.strength})), c.want) << c.strength;
}

TEST(InHousePixelFilters, AdjustLabShiftsEveryPixelThroughLab) {
  const int w = 9, h = 7;
  const Img src = random_image(w, h, 41);
  for (auto [l, a, b] : {std::tuple{500, 500, 500}, {1000, 250, 700}, {0, 1000, 0}}) {
    Img want = src;
    for (size_t i = 0; i < want.size(); i += 4) {
      double L, A, B;
      RGBToLab(src[i], src[i + 1], src[i + 2], L, A, B);
      LabToRGB(L + (l * 0.001 - 0.5) * 200, A + (a * 0.001 - 0.5) * 200,
               B + (b * 0.001 - 0.5) * 200, want[i], want[i + 1], want[i + 2]);
    }
    EXPECT_EQ(run("Adjust Lab", src, w, h, args({l, a, b})), want) << l << "/" << a << "/" << b;
  }
  // More lightness brightens a mid grey.
  const Img grey = grey_row({128});
  EXPECT_GT(run("Adjust Lab", grey, 1, 1, args({700, 500, 500}))[0], 140);
}

TEST(InHousePixelFilters, GrayscaleAndInvertKeepAlpha) {
  const Img ramp = {0, 0, 0, 1, 10, 20, 31, 2, 255, 0, 1, 3, 255, 255, 255, 4};
  EXPECT_EQ(run("Grayscale", ramp, 4, 1, {}),
            (Img{0, 0, 0, 1, 20, 20, 20, 2, 85, 85, 85, 3, 255, 255, 255, 4}));
  EXPECT_EQ(run("Invert", ramp, 4, 1, {}),
            (Img{255, 255, 255, 1, 245, 235, 224, 2, 0, 255, 254, 3, 0, 0, 0, 4}));
  // In place on a prepared destination, as the dispatcher's chains run it.
  const Img src = random_image(5, 4, 3);
  Img scratch(src.size(), 0), d = src;
  RunInHouseFilterOnBuffers(scratch.data(), d.data(), 5, 4, "Invert", 1, 0, {});
  RunInHouseFilterOnBuffers(scratch.data(), d.data(), 5, 4, "Invert", 1, 0, {});
  EXPECT_EQ(d, src);
  EXPECT_EQ(scratch, Img(src.size(), 0));
}

// ---- images smaller than the filters' windows ----

TEST(InHouseFilters, TinyImagesStayInsideTheirBuffers) {
  const char* names[] = {"Anti Alias",      "Adaptive Blur",   "Line Art Cleaner",
                         "Basic Threshold", "Alpha Edge Color", "Adjust Lab",
                         "Detail Blur",     "Value Blur",      "Noise Reduction",
                         "Noise Reduction RGB", "Hyper Contrast", "Bas Relief",
                         "Grayscale",       "Invert"};
  // The neighbourhood filters have no pixel to change below 3 x 3.
  const char* neighbourhood[] = {"Anti Alias", "Adaptive Blur", "Detail Blur", "Value Blur",
                                 "Noise Reduction", "Noise Reduction RGB", "Bas Relief"};
  for (const Size sz : {Size{1, 1}, {2, 2}, {1, 6}, {6, 1}, {2, 7}, {7, 2}}) {
    const Img src = blotchy_image(sz.w, sz.h, uint32_t(sz.w * 13 + sz.h));
    for (const char* name : names) {
      for (int in_place : {0, 1}) {
        // Exactly sized heap buffers: the sanitizer build sees any stray access.
        Img s = src, d = src;
        RunInHouseFilterOnBuffers(s.data(), d.data(), sz.w, sz.h, name, in_place, 0,
                                  args({500, 500, 500, 500, 500, 500}, 1));
        const bool windowed =
            std::any_of(std::begin(neighbourhood), std::end(neighbourhood),
                        [&](const char* n) { return std::strcmp(n, name) == 0; });
        if (windowed) {
          EXPECT_EQ(d, src) << name << " " << sz.w << "x" << sz.h;
        }
      }
    }
  }
  // "Line Art Cleaner" still makes its two-tone image.
  const Img row = grey_row({10, 200, 127});
  EXPECT_EQ(run("Line Art Cleaner", row, 3, 1, args({500, 0})), grey_row({0, 255, 255}));
}

// ---- the dispatcher names that run these kernels ----

class InHouseDispatch : public ipltest::IplPage {
 protected:
  void ready(int32_t w, int32_t h, const ipltest::Pixels& img) {
    page(w, h, img);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }
};

TEST_F(InHouseDispatch, KernelNamesRunTheirKernelOnTheLayer) {
  struct Route {
    const char* name;
    const char* kernel;
    bool premultiplied;
    FilterValues a;
  } routes[] = {
      {"Anti Alias", "Anti Alias", true, args({500, 500, 900, 900})},
      {"Smart Blur", "Noise Reduction", true, args({600, 400})},
      {"Adaptive Blur", "Adaptive Blur", true, args({500, 500, 500})},
      {"Detail Blur", "Detail Blur", true, args({100})},
      {"Value Blur", "Value Blur", true, args({900, 900})},
      {"Noise Reduction", "Noise Reduction", true, args({150, 300})},
      {"Noise Reduction RGB", "Noise Reduction RGB", true, args({250, 300, 250, 300, 250, 300})},
      {"Hyper Contrast", "Hyper Contrast", false, args({100})},
      {"Adjust Lab", "Adjust Lab", false, args({600, 400, 550})},
      {"Basic Threshold", "Basic Threshold", false, args({500})},
      {"Alpha Edge Color", "Alpha Edge Color", false, args({1000, 0, 500, 300, 700}, 0, 1)},
      {"Line Art Cleaner", "Line Art Cleaner", false, args({500, 300})},
      {"Bas Relief", "Bas Relief", false, args({400}, 2)},
  };
  const int32_t w = 11, h = 8;
  const ipltest::Pixels img = ipltest::seeded_rgba(w, h, 52);
  ready(w, h, img);
  for (const Route& r : routes) {
    // What the block must give: the kernel on the (premultiplied) layer,
    // un-premultiplied, loaded with the coverage.
    put_layer(img);
    Img want = img, out(img.size());
    if (r.premultiplied) adjust_rgba32_pre_filter(want.data(), w, h);
    RunInHouseFilterOnBuffers(want.data(), out.data(), w, h, r.kernel, 0, 0, r.a);
    if (r.premultiplied) adjust_rgba32_post_filter(out.data(), w, h);
    load_rgba32_layer(out.data(), w * 4, current_layer(), 0, 0, w, h, true);
    want = layer();
    ASSERT_NE(want, img) << r.name;

    put_layer(img);
    const FilterValues& a = r.a;
    ASSERT_EQ(MRL_IPLImageProcess(0, r.name, 5, a.slider[0], a.slider[1], a.slider[2],
                                  a.slider[3], a.slider[4], a.slider[5], a.style1, 0, a.flag[0], 0,
                                  0, 0, 0, 0, 0, 0, 0, ""),
              1)
        << r.name;
    EXPECT_EQ(layer(), want) << r.name;
  }
}

}  // namespace

}  // namespace inhouse_filters_test
