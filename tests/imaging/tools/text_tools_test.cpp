// The text tool on the current layer, the two font choosers and the
// text-brush clips, in DejaVu Sans.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/tools/tool_page.h"
#include "morlith/imaging/tools/text_tools.h"
#include "libraries/isl/text.h"
#include "support/file_decoders.h"
#include "support/temp_dir.h"

namespace {

using tooltest::Pixels;

class TextTool : public tooltest::ToolPage {
 protected:
  void TearDown() override {
    mrl::free_filter_buffers();
    ToolPage::TearDown();
  }

  // A page of one picture character, the tool font set and the filter source
  // allocated; below 1000 pixels, so that no pixel loop starts threads.
  void start(int32_t w, int32_t h, char fill, int32_t height = 18) {
    page(std::vector<std::string>(size_t(h), std::string(size_t(w), fill)));
    MRL_SetTextToolFont("DejaVu Sans", height, 400, 0, 0, 0);
    MRL_IPLAllocSrcBuffer32();
    mrl::g_dirty = mrl::DirtyRect{w_ - 1, h_ - 1, 0, 0};
  }

  ISRect box(const char* text, int32_t x, int32_t y) const {
    ISRect b{};
    EXPECT_EQ(is5_GetTextLineSize2(text, &mrl::g_text_fonts.tool, x, y, &b), 1);
    return b;
  }

  // The tool font's coverage of the text with its box at (x, y) of the page.
  std::vector<uint8_t> coverage(const char* text, int32_t x, int32_t y, int32_t antialias) const {
    std::vector<uint8_t> c(size_t(w_) * size_t(h_), 0);
    EXPECT_EQ(sf_render_text(&mrl::g_text_fonts.tool, text, x, y, antialias, c.data(), w_, h_, w_), 1);
    return c;
  }
};

const Pixels kWhite = {255, 255, 255, 255};

}  // namespace

TEST_F(TextTool, SharpTextIsTheColourInsideItsBox) {
  start(40, 24, 'W');
  const ISRect b = box("Hi!", 5, 4);
  const std::vector<uint8_t> cov = coverage("Hi!", 5, 4, 0);
  MRL_IPLText(200, 10, 30, 5, 4, 7, 7, 7, 7, "Hi!", 0x100);  // the flag's high bits are not read
  const Pixels now = layer();
  int32_t text = 0;
  for (int32_t y = 0; y < h_; ++y)
    for (int32_t x = 0; x < w_; ++x) {
      const bool inked = cov[size_t(y * w_ + x)] != 0;
      EXPECT_EQ(at(now, x, y), inked ? (Pixels{200, 10, 30, 255}) : kWhite) << x << "," << y;
      if (inked) {
        ++text;
        EXPECT_TRUE(x >= b.left && x < b.right && y >= b.top && y < b.bottom) << x << "," << y;
      }
    }
  EXPECT_GT(text, 30);
  EXPECT_TRUE(page_marked_dirty());
}

TEST_F(TextTool, SmoothTextOnTransparencyKeepsItsColour) {
  start(40, 24, 'o');
  // Transparent white (a coverage load keeps the colour of alpha 0): the
  // colour under no alpha must not brighten the edges.
  Pixels clear(size_t(w_) * size_t(h_) * 4, 255);
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  MRL_LoadRGBA32(clear.data(), w_ * 4, 1);
  ASSERT_EQ(at(layer(), 0, 0), (Pixels{255, 255, 255, 0}));
  const std::vector<uint8_t> cov = coverage("Sg", 2, 3, 1);
  MRL_IPLText(40, 180, 90, 2, 3, 0, 0, 0, 0, "Sg", 1);
  const Pixels now = layer();
  int32_t partial = 0;
  for (int32_t i = 0; i < w_ * h_; ++i) {
    const int32_t k = cov[size_t(i)];
    const Pixels p = at(now, i % w_, i / w_);
    // The coverage becomes the alpha (254 rounds up to opaque) ...
    EXPECT_EQ(p[3], k == 254 ? 255 : k) << i;
    if (k == 0) continue;
    partial += k < 255;
    // ... over the text's own colour, to the rounding of its premultiplied form.
    const int32_t slack = 255 / k + 1;
    EXPECT_NEAR(p[0], 40, slack) << i;
    EXPECT_NEAR(p[1], 180, slack) << i;
    EXPECT_NEAR(p[2], 90, slack) << i;
  }
  EXPECT_GT(partial, 10);
}

TEST_F(TextTool, SmoothEdgesMixWithTheLayerAndTheMaskProtects) {
  start(40, 24, 'W');
  const std::vector<uint8_t> cov = coverage("Sg", 2, 3, 1);
  const auto full = std::find(cov.begin(), cov.end(), uint8_t(255)) - cov.begin();
  mrl::g_mask.mask[size_t(full)] = 0;
  MRL_IPLText(0, 0, 0, 2, 3, 0, 0, 0, 0, "Sg", 1);
  const Pixels now = layer();
  EXPECT_EQ(at(now, int32_t(full % w_), int32_t(full / w_)), kWhite);
  for (int32_t i = 0; i < w_ * h_; ++i) {
    if (i == full) continue;
    const int32_t grey = now[size_t(i * 4)];
    EXPECT_NEAR(grey, 255 - cov[size_t(i)], 1) << i;
    EXPECT_EQ(now[size_t(i * 4 + 3)], 255) << i;
  }
}

TEST_F(TextTool, NothingToDrawWith) {
  // Without the filter source: the page is only marked for undo.
  start(30, 20, 'W');
  mrl::free_filter_buffers();
  MRL_IPLText(0, 0, 0, 1, 1, 0, 0, 0, 0, "A", 0);
  EXPECT_EQ(layer(), tooltest::picture(std::vector<std::string>(20, std::string(30, 'W'))));
  EXPECT_TRUE(page_marked_dirty());
  // No text: nothing at all.
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    start(30, 20, 'W');
    MRL_IPLText(0, 0, 0, 1, 1, 0, 0, 0, 0, text, 0);
    EXPECT_EQ(layer(), tooltest::picture(std::vector<std::string>(20, std::string(30, 'W'))));
    EXPECT_FALSE(page_marked_dirty());
  }
  // Text placed beyond the page changes nothing.
  start(30, 20, 'W');
  MRL_IPLText(0, 0, 0, 30, 0, 0, 0, 0, 0, "A", 1);
  EXPECT_EQ(layer(), tooltest::picture(std::vector<std::string>(20, std::string(30, 'W'))));
}

// The font record as the engine loads it (all zero), and a face name left
// empty, draw in DejaVu Sans at the default 16-pixel cell.
TEST_F(TextTool, AZeroedFontIsTheDefaultFaceAtTheDefaultSize) {
  auto drawn = [&](auto set_font) {
    start(40, 24, 'W');
    set_font();
    MRL_IPLText(200, 10, 30, 3, 2, 0, 0, 0, 0, "Hi!", 1);
    return layer();
  };
  const Pixels plain = tooltest::picture(std::vector<std::string>(24, std::string(40, 'W')));
  const Pixels dejavu = drawn([] { MRL_SetTextToolFont("DejaVu Sans", 16, 400, 0, 0, 0); });
  ASSERT_NE(dejavu, plain);
  EXPECT_EQ(drawn([] { mrl::g_text_fonts = mrl::TextFonts{}; }), dejavu) << "as loaded";
  EXPECT_EQ(drawn([] { MRL_SetTextToolFont("", 0, 0, 0, 0, 0); }), dejavu) << "empty name";
  EXPECT_EQ(drawn([] { MRL_SetTextToolFont(nullptr, 0, 0, 0, 0, 0); }), dejavu) << "null name";
  // The size of the record still counts without a face name.
  EXPECT_NE(drawn([] { MRL_SetTextToolFont("", 20, 0, 0, 0, 0); }), dejavu);
}

TEST(TextFonts, SetFromTheApplication) {
  const std::string long_name(40, 'F');
  MRL_SetTextToolFont(long_name.c_str(), -18, 700, 0x101, 0x100, 3);
  const SfFont& f = mrl::g_text_fonts.tool;
  EXPECT_EQ(std::string(f.face_name), std::string(31, 'F'));
  EXPECT_EQ(f.height, -18);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.italic, 1);
  EXPECT_EQ(f.underline, 0);
  EXPECT_EQ(f.strike_out, 3);
  MRL_SetTextBrushFont("DejaVu Serif", 12, 0, 0, 0, 0);
  EXPECT_STREQ(mrl::g_text_fonts.brush.face_name, "DejaVu Serif");
  EXPECT_EQ(std::string(f.face_name), std::string(31, 'F'));
  MRL_SetTextBrushFont(nullptr, 12, 0, 0, 0, 0);
  EXPECT_EQ(mrl::g_text_fonts.brush.face_name[0], 0);
}

namespace {

// A dialog that answers from a script and notes what it was asked.
struct ScriptedDialog {
  struct Answer {
    int32_t result;
    uint32_t error;
  };
  std::vector<Answer> answers;
  struct Seen {
    uint32_t flags;
    void* owner;
    SfFont* font;
    SfFont first;
  };
  std::vector<Seen> seen;

  static int32_t run(SfChooseFont* r, uint32_t* error, void* context) {
    auto* d = static_cast<ScriptedDialog*>(context);
    d->seen.push_back({r->flags, r->owner, r->font, *r->font});
    const Answer a = d->answers.at(d->seen.size() - 1);
    *error = a.error;
    if (a.result) std::strcpy(r->font->face_name, "Chosen");
    return a.result;
  }
};

}  // namespace

TEST(FontChoosers, NoDialogIsACancel) {
  MRL_SetTextToolFont("DejaVu Sans", 20, 0, 0, 0, 0);
  MRL_SetLastError("before");
  EXPECT_EQ(MRL_ChooseFont(), 0);
  EXPECT_EQ(MRL_ChooseTextBrushFont(), 0);
  EXPECT_STREQ(MRL_GetLastError(), "before");
  EXPECT_STREQ(mrl::g_text_fonts.tool.face_name, "DejaVu Sans");
}

TEST(FontChoosers, ChosenCancelledAndFailed) {
  int window = 0;
  MRL_CreateImage(&window, 8, 8, 16, 0);
  MRL_SetTextToolFont("DejaVu Sans", 20, 0, 0, 0, 0);
  {
    // Chosen: the record is the dialog's first choice and takes its answer.
    ScriptedDialog d{{{7, 0}}, {}};
    sf_set_font_dialog(ScriptedDialog::run, &d);
    EXPECT_EQ(MRL_ChooseFont(), 7);
    ASSERT_EQ(d.seen.size(), 1u);
    EXPECT_EQ(d.seen[0].flags, 0x41u);
    EXPECT_EQ(d.seen[0].owner, &window);
    EXPECT_EQ(d.seen[0].font, &mrl::g_text_fonts.tool);
    EXPECT_STREQ(d.seen[0].first.face_name, "DejaVu Sans");
    EXPECT_STREQ(mrl::g_text_fonts.tool.face_name, "Chosen");
  }
  {
    // Cancelled: once, no error text.
    MRL_SetLastError("before");
    ScriptedDialog d{{{0, 0}}, {}};
    sf_set_font_dialog(ScriptedDialog::run, &d);
    EXPECT_EQ(MRL_ChooseTextBrushFont(), 0);
    EXPECT_EQ(d.seen.size(), 1u);
    EXPECT_EQ(d.seen[0].font, &mrl::g_text_fonts.brush);
    EXPECT_STREQ(MRL_GetLastError(), "before");
  }
  // Failed: the code's text, then once more from an empty record, whose result counts.
  struct Case {
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0xFFFF, "Font Err: CDERR_DIALOGFAILURE"},   {6, "Font Err: CDERR_FINDRESFAILURE"},
      {2, "Font Err: CDERR_INITIALIZATION"},       {7, "Font Err: CDERR_LOADRESFAILURE"},
      {5, "Font Err: CDERR_LOADSTRFAILURE"},       {8, "Font Err: CDERR_LOCKRESFAILURE"},
      {9, "Font Err: CDERR_MEMALLOCFAILURE"},      {10, "Font Err: CDERR_MEMLOCKFAILURE"},
      {0x2001, "Font Err: CFERR_NOFONTS"},         {0x2002, "Font Err: CFERR_MAXLESSTHANMIN"},
      {1, "Font Err: Other Error"},                {0x3003, "Font Err: Other Error"},
  };
  for (const Case& c : cases) {
    MRL_SetTextToolFont("DejaVu Sans", 20, 0, 1, 0, 0);
    ScriptedDialog d{{{0, c.code}, {0, 0}}, {}};
    sf_set_font_dialog(ScriptedDialog::run, &d);
    EXPECT_EQ(MRL_ChooseFont(), 0);
    EXPECT_STREQ(MRL_GetLastError(), c.text);
    ASSERT_EQ(d.seen.size(), 2u) << c.code;
    EXPECT_EQ(d.seen[1].flags, 1u);
    EXPECT_EQ(d.seen[1].first.face_name[0], 0);
    EXPECT_EQ(d.seen[1].first.italic, 0);
    EXPECT_EQ(mrl::g_text_fonts.tool.face_name[0], 0);  // the cleared record stays
  }
  ScriptedDialog d{{{0, 9}, {1, 0}}, {}};
  sf_set_font_dialog(ScriptedDialog::run, &d);
  EXPECT_EQ(MRL_ChooseFont(), 1);
  EXPECT_STREQ(mrl::g_text_fonts.tool.face_name, "Chosen");
  MRL_DeleteImage();
}

namespace {

class TextBrushClips : public ::testing::Test {
 protected:
  void SetUp() override { MRL_SetTextBrushFont("DejaVu Sans", 24, 400, 0, 0, 0); }

  static ISRect line(const char* text) {
    ISRect b{};
    EXPECT_EQ(is5_GetTextLineSize2(text, &mrl::g_text_fonts.brush, 0, 0, &b), 1);
    return b;
  }

  file_decoders::Picture clip(int32_t i) const {
    return file_decoders::magick_decode(dir.path("clip" + std::to_string(i) + ".png"), "png");
  }

  std::string folder() const {
    std::string f = dir.dir();
    f.pop_back();  // no trailing slash: the builder adds the separator
    return f;
  }

  test_dirs::TempDir dir{"clips"};
};

}  // namespace

TEST_F(TextBrushClips, OneNumberedClipPerCharacter) {
  MRL_BuildTextBrushClips(30, 140, 220, "AB", folder().c_str());
  EXPECT_EQ(dir.files(), (std::set<std::string>{"clip0.png", "clip1.png"}));
  const int32_t h = line("W").bottom;
  for (int32_t i = 0; i < 2; ++i) {
    const std::string path = dir.path("clip" + std::to_string(i) + ".png");
    EXPECT_EQ(MRL_GetWidthFromPNG(path.c_str()), line(i == 0 ? "A" : "B").right) << i;
    EXPECT_EQ(MRL_GetHeightFromPNG(path.c_str()), h) << i;
    const file_decoders::Resolution res = file_decoders::png_resolution(path);
    EXPECT_TRUE(res.present);
    EXPECT_EQ(res.x, 3937);
    EXPECT_EQ(res.y, 3937);
    EXPECT_EQ(res.unit, 1);
    // The letter in the colour over transparency, its edges smooth.
    const file_decoders::Picture p = clip(i);
    ASSERT_TRUE(p.ok);
    int32_t opaque = 0, partial = 0;
    for (size_t k = 0; k < p.rgba.size(); k += 4) {
      const int32_t a = p.rgba[k + 3];
      opaque += a == 255;
      partial += a > 0 && a < 255;
      if (a < 128) continue;
      EXPECT_NEAR(p.rgba[k], 30, 2);
      EXPECT_NEAR(p.rgba[k + 1], 140, 2);
      EXPECT_NEAR(p.rgba[k + 2], 220, 2);
    }
    EXPECT_GT(opaque, 20) << i;
    EXPECT_GT(partial, 5) << i;
  }
  // The letters differ.
  EXPECT_NE(clip(0).rgba, clip(1).rgba);
}

TEST_F(TextBrushClips, ZeroWidthCharacterKeepsTheNumbering) {
  // A, a zero-width space, B.
  MRL_BuildTextBrushClips(0, 0, 0, "A\xE2\x80\x8B" "B", folder().c_str());
  EXPECT_EQ(dir.files(), (std::set<std::string>{"clip0.png", "clip1.png", "clip2.png"}));
  const file_decoders::Picture empty = clip(1);
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.w, 1u);
  EXPECT_EQ(int32_t(empty.h), line("W").bottom);
  for (size_t k = 3; k < empty.rgba.size(); k += 4) EXPECT_EQ(empty.rgba[k], 0);
  EXPECT_EQ(int32_t(clip(2).w), line("B").right);
}

TEST_F(TextBrushClips, Windows1252CharactersAreTheirUtf8Glyphs) {
  MRL_BuildTextBrushClips(0, 0, 0, "\xE9\x80", folder().c_str());
  const file_decoders::Picture e = clip(0), euro = clip(1);
  MRL_BuildTextBrushClips(0, 0, 0, "\xC3\xA9\xE2\x82\xAC", folder().c_str());
  EXPECT_EQ(dir.files().size(), 2u);
  EXPECT_EQ(clip(0).rgba, e.rgba);
  EXPECT_EQ(clip(1).rgba, euro.rgba);
}

TEST_F(TextBrushClips, NothingWithoutTextOrFolder) {
  MRL_BuildTextBrushClips(0, 0, 0, "", folder().c_str());
  MRL_BuildTextBrushClips(0, 0, 0, nullptr, folder().c_str());
  MRL_BuildTextBrushClips(0, 0, 0, "A", nullptr);
  EXPECT_TRUE(dir.files().empty());
}

// Clips built before the application sets the text-brush font are those of
// DejaVu Sans at the default cell, as with an empty face name.
TEST_F(TextBrushClips, AZeroedFontIsTheDefaultFace) {
  MRL_SetTextBrushFont("DejaVu Sans", 0, 0, 0, 0, 0);
  MRL_BuildTextBrushClips(0, 0, 0, "Ag", folder().c_str());
  const file_decoders::Picture a = clip(0), g = clip(1);
  ASSERT_TRUE(a.ok && g.ok);
  EXPECT_EQ(a.h, 16u);
  for (auto set_font : {+[] { mrl::g_text_fonts = mrl::TextFonts{}; },
                        +[] { MRL_SetTextBrushFont("", 0, 0, 0, 0, 0); }}) {
    for (const std::string& f : dir.files()) std::remove(dir.path(f).c_str());
    set_font();
    MRL_BuildTextBrushClips(0, 0, 0, "Ag", folder().c_str());
    ASSERT_EQ(dir.files().size(), 2u);
    EXPECT_EQ(clip(0).rgba, a.rgba);
    EXPECT_EQ(clip(1).rgba, g.rgba);
  }
}

TEST_F(TextBrushClips, NamesLongerThan255AreNotWritten) {
  // A sub-folder whose clip names come to 255 and 256 characters.
  const std::string base = folder() + "/";
  const size_t fixed = base.size() + std::string("/clip0.png").size();
  ASSERT_LT(fixed + 2, 255u);
  for (const size_t total : {size_t(255), size_t(256)}) {
    const std::string sub = base + std::string(total - fixed, 'd');
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    MRL_BuildTextBrushClips(0, 0, 0, "A", sub.c_str());
    const std::string name = sub + "/clip0.png";
    ASSERT_EQ(name.size(), total);
    struct stat st;
    EXPECT_EQ(stat(name.c_str(), &st) == 0, total == 255) << total;
    std::remove(name.c_str());
    rmdir(sub.c_str());
  }
}
