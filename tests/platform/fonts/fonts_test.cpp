// The font services: reading texts, the size of a text's box and the
// coverage rendered into it, in DejaVu Sans (the default face installed with
// the engine's dependencies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fonts/fonts.h"

namespace {

SfFont font(int32_t height, int32_t weight = 0, const char* face = "DejaVu Sans") {
  SfFont f{};
  f.height = height;
  f.weight = weight;
  std::strncpy(f.face_name, face, sizeof f.face_name - 1);
  return f;
}

struct Size {
  int32_t w = -1, h = -1;
  bool operator==(const Size&) const = default;
};

Size measure(const SfFont& f, const char* text) {
  Size s;
  EXPECT_EQ(sf_measure_text(&f, text, &s.w, &s.h), 1) << text;
  return s;
}

// A coverage plane with the text's box at (x, y) and a margin all round.
struct Plane {
  int32_t w, h;
  std::vector<uint8_t> px;
  uint8_t at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

Plane render(const SfFont& f, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t antialias = 1) {
  Plane p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
  EXPECT_EQ(sf_render_text(&f, text, x, y, antialias, p.px.data(), w, h, w), 1) << text;
  return p;
}

std::vector<uint32_t> chars(const std::string& bytes) {
  std::vector<uint32_t> out;
  for (const char* s = bytes.c_str(); *s;) {
    size_t n = 0;
    out.push_back(sf_next_char(s, &n));
    if (n == 0) break;
    s += n;
  }
  return out;
}

}  // namespace

TEST(TextChars, Utf8WhereWellFormedWindows1252Elsewhere) {
  struct Case {
    const char* bytes;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"Az", {0x41, 0x7A}},
      {"caf\xC3\xA9", {0x63, 0x61, 0x66, 0xE9}},         // UTF-8
      {"caf\xE9", {0x63, 0x61, 0x66, 0xE9}},             // the same word in Windows-1252
      {"\xE2\x82\xAC\x80", {0x20AC, 0x20AC}},            // the euro sign both ways
      {"\x9C\x9F\x81\x8D", {0x0153, 0x0178, 0x81, 0x8D}},  // unassigned bytes keep their value
      {"\xF0\x9F\x98\x80", {0x1F600}},                   // four bytes
      {"\xC3", {0xC3}},                                  // cut short at the end
      {"\xE2\x82" "A", {0xE2, 0x201A, 0x41}},            // cut short before a letter
      {"\xC0\xAF", {0xC0, 0xAF}},                        // overlong
      {"\xED\xA0\x80", {0xED, 0xA0, 0x20AC}},            // a surrogate
      {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x20AC, 0x20AC}},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(chars(c.bytes), c.want) << c.bytes;
  size_t n = 7;
  EXPECT_EQ(sf_next_char(nullptr, &n), 0u);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(sf_next_char("", &n), 0u);
  EXPECT_EQ(n, 0u);
}

TEST(TextBox, CellHeightsFollowTheSignRule) {
  // Above 0 the cell height itself; below 0 the em, which DejaVu's cell exceeds.
  for (int32_t h : {8, 12, 17, 32, 64}) {
    EXPECT_EQ(measure(font(h), "W").h, h);
    EXPECT_GT(measure(font(-h), "W").h, h);
  }
  // 0 is the default cell; absurd heights are held to the largest.
  EXPECT_EQ(measure(font(0), "W"), measure(font(SF_DEFAULT_CELL_HEIGHT), "W"));
  EXPECT_EQ(measure(font(INT32_MAX), "W"), measure(font(SF_MAX_HEIGHT), "W"));
  EXPECT_EQ(measure(font(INT32_MIN), "W"), measure(font(-SF_MAX_HEIGHT), "W"));
}

TEST(TextBox, GrowsWithHeightWeightAndLines) {
  Size last{0, 0};
  for (int32_t h : {6, 10, 16, 24, 40, 80, 160}) {
    const Size s = measure(font(h), "Hello");
    EXPECT_GT(s.w, last.w) << h;
    EXPECT_GT(s.h, last.h) << h;
    last = s;
  }
  EXPECT_GT(measure(font(24, 700), "Hello").w, measure(font(24), "Hello").w);
  // Lines break at CR, LF and CR LF; the widest line sets the width.
  const Size one = measure(font(20), "Hello");
  for (const char* text : {"Hi\nHello", "Hello\rHi", "Hi\r\nHello"}) EXPECT_EQ(measure(font(20), text), (Size{one.w, 40}));
  EXPECT_EQ(measure(font(20), "a\n\nb").h, 60);
  // A character without advance or ink measures nothing wide.
  EXPECT_EQ(measure(font(20), "\xE2\x80\x8B"), (Size{0, 20}));
}

TEST(TextBox, UnnamedFaceIsTheDefaultNoTextIsNothing) {
  const SfFont good = font(20);
  // A record without a face name is the default face.
  SfFont unnamed = good;
  unnamed.face_name[0] = 0;
  EXPECT_EQ(measure(unnamed, "Hello"), measure(good, "Hello"));
  EXPECT_EQ(measure(SfFont{}, "Hello"), measure(font(0), "Hello"));
  EXPECT_EQ(measure(SfFont{}, "Hello").h, SF_DEFAULT_CELL_HEIGHT);
  int32_t w = -5, h = -5;
  EXPECT_EQ(sf_measure_text(nullptr, "A", &w, &h), 0);
  EXPECT_EQ(sf_measure_text(&good, "", &w, &h), 0);
  EXPECT_EQ(sf_measure_text(&good, nullptr, &w, &h), 0);
  EXPECT_EQ(w, -5);
  EXPECT_EQ(h, -5);
  uint8_t plane[16] = {};
  EXPECT_EQ(sf_render_text(&good, "A", 0, 0, 1, plane, 4, 4, 3), 0);  // row shorter than the width
  EXPECT_EQ(sf_render_text(&good, "A", 0, 0, 1, nullptr, 4, 4, 4), 0);
  // A face name fontconfig does not know gives its default face.
  EXPECT_EQ(measure(font(20, 0, "No Such Face Anywhere"), "Hello"), measure(font(20), "Hello"));
}

TEST(TextCoverage, StaysInsideTheBox) {
  // Descenders, a bar reaching the cell's ends, an accented capital, a glyph
  // whose ink starts left of the pen, synthetic slant and weight.
  SfFont slanted = font(28, 800);
  slanted.italic = 1;
  for (const SfFont& f : {font(28), font(-28), slanted})
    for (const char* text : {"jWg|\xC3\x85y", "j", "f\nj"}) {
      const Size s = measure(f, text);
      const Plane p = render(f, text, 9, 7, s.w + 20, s.h + 16);
      int32_t inked = 0;
      for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
          if (!p.at(x, y)) continue;
          ++inked;
          EXPECT_TRUE(x >= 9 && x < 9 + s.w && y >= 7 && y < 7 + s.h) << text << " at " << x << "," << y;
        }
      EXPECT_GT(inked, s.h) << text;
    }
}

TEST(TextCoverage, SharpIsWholePixelsSmoothIsNot) {
  const SfFont f = font(30);
  const Size s = measure(f, "Smooth");
  auto levels = [&](int32_t antialias) {
    const Plane p = render(f, "Smooth", 0, 0, s.w, s.h, antialias);
    int32_t partial = 0, full = 0;
    for (uint8_t c : p.px) partial += c > 0 && c < 255, full += c == 255;
    return std::pair{partial, full};
  };
  const auto sharp = levels(0), smooth = levels(1);
  EXPECT_EQ(sharp.first, 0);
  EXPECT_GT(sharp.second, 50);
  EXPECT_GT(smooth.first, 50);
}

TEST(TextCoverage, ClippedToThePlaneNotMoved) {
  // A box starting outside the plane shows the same pixels as the whole text.
  const SfFont f = font(24);
  const Size s = measure(f, "Wide");
  const Plane whole = render(f, "Wide", 0, 0, s.w, s.h);
  const Plane part = render(f, "Wide", -5, -3, s.w - 8, s.h - 6);
  for (int32_t y = 0; y < part.h; ++y)
    for (int32_t x = 0; x < part.w; ++x) ASSERT_EQ(part.at(x, y), whole.at(x + 5, y + 3)) << x << "," << y;
}

TEST(TextCoverage, UnderlineAndStrikeOutAreFullRows) {
  const SfFont plain = font(40);
  const Size s = measure(plain, "ace");
  const Plane base = render(plain, "ace", 0, 0, s.w, s.h);
  // Rows the rule covers across the whole advance, and where they lie.
  auto ruled_rows = [&](bool underline) {
    SfFont f = plain;
    (underline ? f.underline : f.strike_out) = 1;
    EXPECT_EQ(measure(f, "ace"), s);
    const Plane p = render(f, "ace", 0, 0, s.w, s.h);
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < s.h; ++y) {
      bool full = true, changed = false;
      for (int32_t x = 0; x < s.w; ++x) {
        full = full && p.at(x, y) == 255;
        changed = changed || p.at(x, y) != base.at(x, y);
        EXPECT_GE(p.at(x, y), base.at(x, y));
      }
      if (full) rows.push_back(y);
      else EXPECT_FALSE(changed) << "row " << y << " changed but is not ruled";
    }
    return rows;
  };
  const std::vector<int32_t> under = ruled_rows(true), strike = ruled_rows(false);
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(strike.empty());
  // The underline below the baseline (in the descent), the strike-out in the
  // lower half of the ascent, where the lower-case letters are.
  const int32_t ascent = s.h * 1901 / (1901 + 483);  // DejaVu's cell split
  EXPECT_GE(under.front(), ascent);
  EXPECT_LT(under.back(), s.h);
  EXPECT_GT(strike.front(), ascent / 2);
  EXPECT_LT(strike.back(), ascent);
}

TEST(TextCoverage, Windows1252BytesDrawTheirUtf8Glyphs) {
  const SfFont f = font(26);
  const char* legacy = "caf\xE9 \x80 \x9C\x93";
  const char* utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xC5\x93\xE2\x80\x9C";
  const Size s = measure(f, utf8);
  EXPECT_EQ(measure(f, legacy), s);
  EXPECT_EQ(render(f, legacy, 0, 0, s.w, s.h).px, render(f, utf8, 0, 0, s.w, s.h).px);
  // Not the glyphs of the plain letters.
  EXPECT_NE(render(f, "cafe", 0, 0, s.w, s.h).px, render(f, utf8, 0, 0, s.w, s.h).px);
}

TEST(FontDialog, NoneAnswersAsCancelled) {
  SfFont f = font(12);
  SfChooseFont req{};
  req.struct_size = sizeof req;
  req.font = &f;
  EXPECT_EQ(sf_choose_font(&req), 0);
  EXPECT_EQ(sf_dialog_error(), 0u);
  req.struct_size = 60;
  EXPECT_EQ(sf_choose_font(&req), 0);
  EXPECT_EQ(sf_dialog_error(), uint32_t(SF_CDERR_STRUCTSIZE));
  EXPECT_EQ(sf_choose_font(nullptr), 0);
  EXPECT_EQ(sf_dialog_error(), uint32_t(SF_CDERR_STRUCTSIZE));
}
