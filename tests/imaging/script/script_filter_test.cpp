// Filter scripts end to end: the globals and functions a script sees, pixel
// reads and writes in every colour space, the mask, flush and merge, errors,
// hostile arguments, and the painting script the painting functions record.
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/page_fixture.h"
#include "morlith.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/mask/mask.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/dispatcher.h"
#include "morlith/imaging/script/script_budget.h"
#include "morlith/imaging/script/script_functions.h"
#include "morlith/imaging/script/script_host.h"
#include "platform/scripthost/script_services.h"

namespace script_filter_test {

namespace {

namespace fs = std::filesystem;
using ipltest::Pixels;

// Prepended to every script: emit(...) writes its values on one debug line,
// numbers with 17 significant digits so that the test reads them exactly.
const char* kPrelude =
    "local function emit(...) local t = {} "
    "for i = 1, select('#', ...) do local v = select(i, ...) "
    "t[#t + 1] = type(v) == 'number' and string.format('%.17g', v) or tostring(v) end "
    "output_debug_string(table.concat(t, ' ') .. '\\n') end ";

// The names of every global function a filter script is expected to see. EveryFunctionIsRegistered
// checks that each one is a function and that there are 83 of them.
// HostileArgumentsToEveryFunction calls each one with awkward arguments. A function added to the
// script interface belongs here, and the count checked below then grows with it.
const std::vector<std::string> kFunctionNames = {
    "get_value", "set_value", "get_rgb", "set_rgb", "get_alpha", "set_alpha", "get_rgba",
    "set_rgba", "get_hsv", "set_hsv", "get_hsl", "set_hsl", "get_lab", "set_lab", "get_cmyk",
    "set_cmyk", "get_mask", "set_mask", "get_color", "get_color1", "get_color2", "get_color3",
    "get_color4", "flush", "merge", "single_buffer", "progress", "message_box", "is_escape",
    "bit_not", "bit_and", "bit_or", "bit_xor", "bit_shfr", "bit_shfl", "paint_open",
    "paint_close", "paint_stroke_start", "paint_stroke_stop", "paint_stroke_pos",
    "paint_select_brush", "paint_brush_size", "paint_brush_density", "paint_brush_opacity",
    "paint_brush_color", "paint_set_color_banks", "paint_line", "paint_spline", "paint_dab",
    "paint_filter", "paint_buffer_from_layer", "paint_buffer_to_layer", "paint_buffer_copy",
    "paint_buffer_clear", "paint_buffer_merge_layer", "paint_buffer_from_mask",
    "paint_buffer_to_mask", "paint_flip_horizontal", "paint_flip_vertical", "paint_clear_page",
    "paint_fill_page", "paint_set_page", "paint_mask_on", "paint_mask_clear", "paint_mask_invert",
    "paint_create_from_mask", "paint_alpha_create_from_mask", "paint_mask_create_from_image",
    "paint_mask_create_from_image_luma", "paint_mask_create_from_alpha", "paint_flood_fill",
    "paint_rectangle", "paint_ellipse", "paint_text", "paint_gradient", "paint_mask_ellipse",
    "paint_mask_rectangle", "paint_mask_wand", "paint_copy", "paint_paste", "paint_warp",
    "paint_rotate_brush", "output_debug_string"};

// Splits on '\n' with getline, so a trailing newline adds no empty last line: "a\nb\n" gives two
// lines. Text after the last newline still becomes a line, and an empty string gives an empty
// vector.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Splits on whitespace and parses each word with strtod. A word with no number at its start, such
// as "true", parses as 0. Because emit prints with 17 significant digits, each double read back is
// the exact value the script held, so the tests can compare with EXPECT_EQ.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(std::strtod(w.c_str(), nullptr));
  return out;
}

// One message box as the host handler received it, kept in call order in boxes_.
struct Box {
  std::string text, title;
};

// Each test gets a temporary directory of its own, a 4 x 3 seeded layer, both filter buffers, and
// handlers that capture boxes and debug text. The page helpers layer() and put_layer() come from
// IplPage.
class ScriptFilter : public ipltest::IplPage {
 protected:
  // With 12 pixels, the tests that lay out one case per pixel map case i to column i % W and row i
  // / W.
  static constexpr int32_t W = 4, H = 3;

  // The pid and the test name keep parallel processes and different tests from sharing a
  // directory. Removing it first keeps a recorded script left from an earlier run from being read
  // back.
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("mrl_lua_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scripts");
    // recorded() looks for the painting script under this start directory, at
    // scripts/luapaint.srp.
    MRL_SetStartDir((dir_.string() + "/").c_str());
    // The host's handlers, installed through the interface as a host does.
    MRL_SetScriptMessageBoxHandler(
        [](const char* text, const char* title, void* ctx) {
          // The captureless lambda converts to a plain function pointer. ctx carries the fixture
          // back, so each box is appended to boxes_.
          static_cast<ScriptFilter*>(ctx)->boxes_.push_back({text, title});
        },
        this);
    // Text is appended exactly as given. emit supplies its own '\n', while a direct
    // output_debug_string call supplies none, as ServicesReachTheHostLayer shows with "1 0\n42".
    MRL_SetScriptDebugOutputHandler(
        [](const char* text, void* ctx) { static_cast<ScriptFilter*>(ctx)->debug_ += text; },
        this);
    // original_ is what every failed or refused run must leave the layer equal to.
    original_ = ipltest::seeded_rgba(W, H, 35, true);
    page(W, H, original_);
    // The Lua filter runs against these buffers. MissingFilterBufferRunsNothing frees the
    // destination to show that a run is refused without it.
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  // Host-side script state is cleared before the base teardown, so an escape flag or similar state
  // set in one test does not carry into the next.
  void TearDown() override {
    shost_reset();
    mrl::reset_script_host();
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    IplPage::TearDown();
  }

  std::string script_path(const std::string& name = "filter.lua") const {
    return (dir_ / name).string();
  }

  // Writes the script (after the prelude) and runs it as "Lua Filter".
  int32_t run(const std::string& body, mrl::ScriptFilterArgs args = {}) {
    const std::string path = script_path();
    std::ofstream(path) << kPrelude << body << "\n";
    // A zero variant is made 1 because the dispatcher draws a random variant for zero, as
    // TheDispatcherDrawsAZeroVariantAndNotesAFailedScript shows. run_file passes zero through
    // unchanged.
    if (args.variant == 0) args.variant = 1;
    return run_file(path.c_str(), args);
  }
  // Goes through the dispatcher by name, as a host would. The result is 1 even when the script
  // fails, and 0 when the destination buffer is missing.
  static int32_t run_file(const char* path, const mrl::ScriptFilterArgs& a) {
    return MRL_IPLImageProcess(0, "Lua Filter", a.variant, a.slider[0], a.slider[1], a.slider[2],
                               a.slider[3], a.slider[4], a.slider[5], a.style1, a.style2,
                               a.flag[0], a.flag[1], a.flag[2], a.flag[3], a.flag[4], a.flag[5],
                               9, 9, 9, path);
  }

  std::vector<std::string> emitted() const { return split_lines(debug_); }

  // A missing file opens as a failed stream, so this yields an empty vector rather than throwing.
  // recorded_exists tells the two cases apart.
  std::vector<std::string> recorded() const {
    std::ifstream f(dir_ / "scripts" / "luapaint.srp");
    std::stringstream s;
    s << f.rdbuf();
    return split_lines(s.str());
  }
  bool recorded_exists() const { return fs::exists(dir_ / "scripts" / "luapaint.srp"); }

  // Round-trips the whole layer. It must run before run(), since the script reads the source
  // buffer and the dispatcher refills that from the layer.
  void set_pixel(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Pixels img = layer();
    uint8_t* p = &img[(static_cast<size_t>(y) * W + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    put_layer(img);
  }
  // Row-major RGBA: byte offset (y * W + x) * 4.
  const uint8_t* pixel(const Pixels& img, int32_t x, int32_t y) const {
    return &img[(static_cast<size_t>(y) * W + x) * 4];
  }

  // Per-test directory holding filter.lua, other script files and the scripts folder.
  fs::path dir_;
  // The seeded layer as loaded in SetUp, before any test changes it.
  Pixels original_;
  // Filled by the message box handler. Tests clear it before each case and count entries to prove
  // that exactly one box appeared.
  std::vector<Box> boxes_;
  // Everything output_debug_string wrote during the test, concatenated.
  std::string debug_;
};

// ---- what a script sees ----

TEST_F(ScriptFilter, GlobalsDescribeThePageAndTheSettings) {
  // The variant reaches the script unchanged as variantVal.
  mrl::ScriptFilterArgs a;
  a.variant = 77;
  // Sliders are seen divided by 1000: 500 gives 0.5, 1 gives 0.001 and -250 gives -0.25.
  const int32_t sliders[6] = {500, 0, 1000, 1, 999, -250};
  // Only the low byte decides the flag: 257 has low byte 1 (true), 256 has 0 (false), 2 is true,
  // and -1 has low byte 0xFF (true).
  const int32_t flags[6] = {1, 0, 257, 256, 2, -1};
  for (int i = 0; i < 6; ++i) a.slider[i] = sliders[i], a.flag[i] = flags[i];
  // Styles arrive one higher, so 0 becomes 1 and 4 becomes 5.
  a.style1 = 0;
  a.style2 = 4;
  run("emit(width, height, bound_x0, bound_y0, bound_x1, bound_y1, variantVal) "
      "emit(sliderVal1, sliderVal2, sliderVal3, sliderVal4, sliderVal5, sliderVal6) "
      "emit(flagVal1, flagVal2, flagVal3, flagVal4, flagVal5, flagVal6) "
      "emit(styleVal1, styleVal2) "
      "emit(MERGE_NORMAL, MERGE_XOR, MERGE_HSL_LUM, MERGE_TEXTURIZE3, MERGE_SILHOUETTE)",
      a);
  // The bounds are the last pixel indices, x1 = W - 1 = 3 and y1 = H - 1 = 2. The merge constants
  // print as 0, 10, 25, 29 and 30.
  const auto lines = emitted();
  ASSERT_EQ(lines.size(), 5u) << debug_;
  EXPECT_EQ(numbers(lines[0]), (std::vector<double>{4, 3, 0, 0, 3, 2, 77}));
  EXPECT_EQ(numbers(lines[1]), (std::vector<double>{0.5, 0, 1, 0.001, 0.999, -0.25}));
  // Only the low byte of a flag counts.
  EXPECT_EQ(lines[2], "true false true false true true");
  EXPECT_EQ(numbers(lines[3]), (std::vector<double>{1, 5}));
  EXPECT_EQ(numbers(lines[4]), (std::vector<double>{0, 10, 25, 29, 30}));
  EXPECT_TRUE(boxes_.empty());
}

// The script checks _G itself, so a name that resolves to anything other than a function counts as
// missing and is printed.
TEST_F(ScriptFilter, EveryFunctionIsRegistered) {
  std::string list = "local names = {";
  for (const auto& n : kFunctionNames) list += "'" + n + "',";
  run(list + "} local missing = 0 for _, n in ipairs(names) do "
             "if type(_G[n]) ~= 'function' then emit(n) missing = missing + 1 end end "
             "emit('missing', missing, #names)");
  // Guards the list itself, so a dropped name cannot make the check pass silently.
  EXPECT_EQ(kFunctionNames.size(), 83u);
  EXPECT_EQ(debug_, "missing 0 83\n");
}

// Only reads happen, so the final load of the untouched destination must give back the seeded
// layer byte for byte.
TEST_F(ScriptFilter, ReadOnlyScriptLeavesTheLayer) {
  run("for y = 0, height - 1 do for x = 0, width - 1 do get_rgba(x, y) end end");
  EXPECT_EQ(layer(), original_);
  EXPECT_TRUE(boxes_.empty());
}

// Pixel (1,1) has every channel distinct so that each colour space gives distinct values, and
// (2,1) is grey to test the hue case.
TEST_F(ScriptFilter, ReadsInEveryColourSpace) {
  set_pixel(1, 1, 255, 128, 0, 200);
  set_pixel(2, 1, 64, 64, 64, 255);
  run("emit(get_rgb(1, 1)) emit(get_rgba(1, 1)) emit(get_alpha(1, 1)) emit(get_value(1, 1)) "
      "emit(get_hsv(1, 1)) emit(get_hsl(1, 1)) emit(get_lab(1, 1)) emit(get_cmyk(1, 1)) "
      "emit(get_hsv(2, 1)) emit(get_value(1.9, 1.2))");
  const auto lines = emitted();
  ASSERT_EQ(lines.size(), 10u) << debug_;
  // Every channel is its byte over 255: 128 gives 128/255.
  EXPECT_EQ(numbers(lines[0]), (std::vector<double>{1, 128 / 255.0, 0}));
  EXPECT_EQ(numbers(lines[1]), (std::vector<double>{1, 128 / 255.0, 0, 200 / 255.0}));
  EXPECT_EQ(numbers(lines[2]), (std::vector<double>{200 / 255.0}));
  // get_value is the mean of the three channels: (255 + 128 + 0) / 765.
  EXPECT_NEAR(numbers(lines[3])[0], (255 + 128) / 765.0, 1e-15);
  double h, s, v, l, a, b, c, m, y, k;
  // The expected values come from the same conversion functions the engine exposes, so exact
  // equality holds.
  mrl::RGBToHSV(255, 128, 0, h, s, v);
  EXPECT_EQ(numbers(lines[4]), (std::vector<double>{h, s, v}));
  mrl::RGBToHSL(255, 128, 0, h, s, l);
  EXPECT_EQ(numbers(lines[5]), (std::vector<double>{h, s, l}));
  mrl::RGBToLab(255, 128, 0, l, a, b);
  EXPECT_EQ(numbers(lines[6]), (std::vector<double>{l, a, b}));
  mrl::RGBToCMYK(255, 128, 0, c, m, y, k);
  EXPECT_EQ(numbers(lines[7]), (std::vector<double>{c, m, y, k}));
  // A grey pixel has no hue.
  EXPECT_EQ(numbers(lines[8]), (std::vector<double>{-1, 0, 64 / 255.0}));
  // Coordinates truncate toward zero.
  EXPECT_NEAR(numbers(lines[9])[0], (255 + 128) / 765.0, 1e-15);
}

// Seven points lie off the page: x = W, y = H, negative indices, -1.5 (which truncates to -1), a
// huge x and minus infinity for y. Each point emits seven lines, hence 1 + 7 * 7.
TEST_F(ScriptFilter, OutsideThePageReadsBlackAndIgnoresWrites) {
  // x = -0.5 truncates to column 0, which is on the page.
  set_pixel(0, 0, 51, 102, 153, 255);
  run("emit(get_value(-0.5, 0), get_rgb(-0.5, 0)) "
      "for _, p in ipairs({{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {-1.5, 0}, {1e300, 0}, "
      "{0, -math.huge}}) do local x, y = p[1], p[2] "
      "emit(get_value(x, y), get_alpha(x, y), get_mask(x, y)) emit(get_rgb(x, y)) emit(get_rgba(x, y)) "
      "emit(get_hsv(x, y)) emit(get_hsl(x, y)) emit(get_lab(x, y)) emit(get_cmyk(x, y)) "
      "set_value(x, y, 1) set_rgb(x, y, 1, 1, 1) set_alpha(x, y, 0) set_rgba(x, y, 1, 1, 1, 0) "
      "set_hsv(x, y, 10, 1, 1) set_hsl(x, y, 10, 1, 1) set_lab(x, y, 50, 10, 10) "
      "set_cmyk(x, y, 1, 0, 0, 0) set_mask(x, y, 0) end");
  const auto lines = emitted();
  ASSERT_EQ(lines.size(), 1u + 7 * 7) << debug_;
  const std::vector<double> first = numbers(lines[0]);
  ASSERT_EQ(first.size(), 4u);
  // (51 + 102 + 153) / 765 = 0.4 = 102/255.
  EXPECT_NEAR(first[0], 102 / 255.0, 1e-15);
  EXPECT_EQ(std::vector<double>(first.begin() + 1, first.end()), (std::vector<double>{0.2, 0.4, 0.6}));
  double l, a, b, c, m, y, k;
  mrl::RGBToLab(0, 0, 0, l, a, b);
  mrl::RGBToCMYK(0, 0, 0, c, m, y, k);
  // Off-page reads give black with zero alpha and a zero mask. Black has hue -1 in HSV, and Lab
  // and CMYK are the conversions of black.
  for (size_t i = 1; i < lines.size(); i += 7) {
    EXPECT_EQ(numbers(lines[i]), std::vector<double>(3, 0.0)) << lines[i];
    EXPECT_EQ(numbers(lines[i + 1]), std::vector<double>(3, 0.0));
    EXPECT_EQ(numbers(lines[i + 2]), std::vector<double>(4, 0.0));
    EXPECT_EQ(numbers(lines[i + 3]), (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(numbers(lines[i + 4]), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(numbers(lines[i + 5]), (std::vector<double>{l, a, b}));
    EXPECT_EQ(numbers(lines[i + 6]), (std::vector<double>{c, m, y, k}));
  }
  Pixels expected = original_;
  // Only pixel 0 differs from the seed, by the set_pixel before the run. No off-page write reached
  // the layer.
  std::copy_n(std::array<uint8_t, 4>{51, 102, 153, 255}.data(), 4, expected.data());
  EXPECT_EQ(layer(), expected);
  // The set_mask calls at off-page points left mask index 0 at full.
  EXPECT_EQ(mrl::g_mask.mask[0], 0xFFFF);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptFilter, ChannelWritesTruncateAndClamp) {
  // One pixel per case: set_rgba of a value in all four channels.
  const struct {
    const char* value;
    uint8_t byte;
  } cases[] = {{"1", 255},       {"0", 0},        {"0.5", 127},      {"0.999", 254},
               {"1.5", 255},     {"-1", 0},       {"0/0", 0},        {"1e300", 255},
               {"-math.huge", 0}, {"'word'", 0},  {"'0.5'", 127},    {"nil", 0}};
  std::string script;
  // The 12 cases fill the 4 x 3 page exactly, one pixel each.
  for (int i = 0; i < 12; ++i) {
    const std::string v = cases[i].value;
    script += "set_rgba(" + std::to_string(i % W) + ", " + std::to_string(i / W) + ", " + v +
              ", " + v + ", " + v + ", " + v + ") ";
  }
  run(script);
  const Pixels img = layer();
  for (int i = 0; i < 12; ++i) {
    const uint8_t* p = pixel(img, i % W, i / W);
    // A fully transparent pixel's colour is cleared by the layer load.
    const uint8_t colour = cases[i].byte == 0 ? 0 : cases[i].byte;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
              (std::vector<int>{colour, colour, colour, cases[i].byte}))
        << cases[i].value;
  }
}

// One pixel per call. Each write must leave the channels it does not name as they were.
TEST_F(ScriptFilter, ChannelWritesTouchOnlyTheirChannels) {
  run("set_rgb(0, 0, 1, 0.5, 0) set_value(1, 0, 0.25) set_alpha(2, 0, 0.5) "
      "set_hsv(3, 0, 400, 2, 0.75) set_hsl(0, 1, -5, 0.5, 0.5) set_lab(1, 1, 60, 120, -300) "
      "set_cmyk(2, 1, 0.25, 1.5, -0.5, 0.1) set_hsv(3, 1, 0/0, 0/0, 0/0)");
  const Pixels img = layer();
  auto expect_pixel = [&](int32_t x, int32_t y, std::vector<int> rgb, int alpha) {
    const uint8_t* p = pixel(img, x, y);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
              (std::vector<int>{rgb[0], rgb[1], rgb[2], alpha}))
        << x << "," << y;
  };
  auto alpha = [&](int32_t x, int32_t y) { return pixel(original_, x, y)[3]; };
  // set_rgb keeps the old alpha, and 0.5 truncates to 127.
  expect_pixel(0, 0, {255, 127, 0}, alpha(0, 0));
  // set_value writes the same level to all three colour channels: 0.25 * 255 = 63.75, giving 63.
  expect_pixel(1, 0, {63, 63, 63}, alpha(1, 0));
  const uint8_t* o = pixel(original_, 2, 0);
  // set_alpha keeps the colour.
  expect_pixel(2, 0, {o[0], o[1], o[2]}, 127);
  uint8_t r, g, b;
  // Hue 400 clamps to 359 and saturation 2 to 1.
  mrl::HSVToRGB(359, 1, 0.75, r, g, b);  // h, s and v clamped
  expect_pixel(3, 0, {r, g, b}, alpha(3, 0));
  // Hue -5 clamps to 0.
  mrl::HSLToRGB(0, 0.5, 0.5, r, g, b);
  expect_pixel(0, 1, {r, g, b}, alpha(0, 1));
  mrl::LabToRGB(60, 120, -300, r, g, b);  // Lab and CMYK as given
  expect_pixel(1, 1, {r, g, b}, alpha(1, 1));
  mrl::CMYKToRGB(0.25, 1.5, -0.5, 0.1, r, g, b);
  expect_pixel(2, 1, {r, g, b}, alpha(2, 1));
  mrl::HSVToRGB(0, 0, 0, r, g, b);  // NaN counts as the low end
  expect_pixel(3, 1, {r, g, b}, alpha(3, 1));
}

// Pixel (0,0) starts black. By default a read sees the source, so the script's own white write is
// invisible until single_buffer is on. true and 0 switch it on, since 0 is truthy in Lua, while
// false and no argument switch it off.
TEST_F(ScriptFilter, SingleBufferReadsTheScriptsOwnWrites) {
  set_pixel(0, 0, 0, 0, 0, 255);
  run("set_rgb(0, 0, 1, 1, 1) emit(get_rgb(0, 0)) "
      "single_buffer(true) emit(get_rgb(0, 0)) "
      "single_buffer(false) emit(get_rgb(0, 0)) "
      "single_buffer(0) emit(get_rgb(0, 0)) "
      "single_buffer() emit(get_rgb(0, 0)) single_buffer(1)");
  // The run ends with single_buffer(1), so it finishes in single-buffer mode.
  EXPECT_EQ(debug_, "0 0 0\n1 1 1\n0 0 0\n1 1 1\n0 0 0\n");
  // The source follows the destination at the end of a single-buffer run.
  EXPECT_EQ(contents(mrl::g_imaging.ipl_src32), contents(mrl::g_imaging.ipl_dst32));
  EXPECT_EQ(pixel(layer(), 0, 0)[0], 255);
}

// A mask write takes value * 65535, truncates toward zero and keeps the low 16 bits. So 1.5 gives
// 98302.5, then 98302, then 32766; -0.25 gives -16383, which wraps to 49153; NaN and infinity give
// 0.
TEST_F(ScriptFilter, MaskValuesWrapInsteadOfClamping) {
  run("set_mask(0, 0, 1.5) set_mask(1, 0, 0.5) set_mask(2, 0, -0.25) set_mask(3, 0, 0/0) "
      "set_mask(0, 1, 1) set_mask(1, 1, math.huge) set_mask(2, 1, 1e300) set_mask(3, 1, 2) "
      "emit(get_mask(0, 0), get_mask(0, 1), get_mask(0, 2))");
  const uint16_t* mask = mrl::g_mask.mask;
  EXPECT_EQ(mask[0], 32766);  // 98302 & 0xFFFF
  EXPECT_EQ(mask[1], 32767);
  EXPECT_EQ(mask[2], 49153);  // -16383 wrapped
  EXPECT_EQ(mask[3], 0);
  EXPECT_EQ(mask[4], 65535);
  EXPECT_EQ(mask[5], 0);
  EXPECT_EQ(mask[6], std::fmod(std::trunc(1e300 * 65535.0), 65536.0));
  EXPECT_EQ(mask[7], 65534);  // 131070 & 0xFFFF
  // get_mask(0, 1) reads index 4 (65535) and get_mask(0, 2) reads index 8, which was never
  // written, so both are 1.
  EXPECT_EQ(numbers(debug_), (std::vector<double>{32766 / 65535.0, 1, 1}));
}

TEST_F(ScriptFilter, BrushAndBankColoursReadTheirHighBytes) {
  // The brush colour is seen as each byte over 255.
  MRL_SetColor(255, 128, 1);
  // Four banks of three components, each bank 30 above the one before, which the loop below
  // checks.
  MRL_SetColorBanks(10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120);
  run("emit(get_color()) emit(get_color1()) emit(get_color2()) emit(get_color3()) "
      "emit(get_color4())");
  const auto lines = emitted();
  ASSERT_EQ(lines.size(), 5u) << debug_;
  EXPECT_EQ(numbers(lines[0]), (std::vector<double>{1, 128 / 255.0, 1 / 255.0}));
  for (int bank = 0; bank < 4; ++bank)
    EXPECT_EQ(numbers(lines[1 + bank]),
              (std::vector<double>{(10 + 30 * bank) / 255.0, (20 + 30 * bank) / 255.0,
                                   (30 + 30 * bank) / 255.0}));
}

// Arguments are truncated toward zero and saturated to int32: 1e20 gives 2147483647, -1e20 gives
// INT_MIN and NaN gives 0. Shift counts are taken modulo 32: 33 acts as 1, 36 as 4, 32 as 0 and -1
// as 31. bit_shfr shifts arithmetically, so -8 gives -4. A numeric string converts, and a table
// counts as 0.
TEST_F(ScriptFilter, BitFunctionsWorkOnTruncated32BitValues) {
  const struct {
    const char* call;
    double result;
  } cases[] = {
      {"bit_not(0)", -1},
      {"bit_not(-0.5)", -1},
      {"bit_not(2147483647)", -2147483648.0},
      {"bit_and(12, 10)", 8},
      {"bit_and(5.9, 3.9)", 1},
      {"bit_or(12, 10)", 14},
      {"bit_xor(12, 10)", 6},
      {"bit_and(-1, 255)", 255},
      {"bit_shfr(-8, 1)", -4},
      {"bit_shfr(-1, 33)", -1},
      {"bit_shfr(256, 36)", 16},
      {"bit_shfl(1, 31)", -2147483648.0},
      {"bit_shfl(1, 32)", 1},
      {"bit_shfl(3, -1)", -2147483648.0},
      {"bit_or(0/0, 0)", 0},
      {"bit_or(1e20, 0)", 2147483647},
      {"bit_or(-1e20, 0)", -2147483648.0},
      {"bit_or('6', {})", 6},
  };
  std::string script;
  for (const auto& c : cases) script += std::string("emit(") + c.call + ") ";
  run(script);
  const auto lines = emitted();
  ASSERT_EQ(lines.size(), std::size(cases)) << debug_;
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(numbers(lines[i]), std::vector<double>{cases[i].result}) << cases[i].call;
}

TEST_F(ScriptFilter, ServicesReachTheHostLayer) {
  // The escape flag is read once and then cleared, so the two is_escape calls give 1 and then 0.
  shost_note_escape_pressed();
  // message_box({}) passes empty strings, and progress shows nothing on either channel.
  run("emit(is_escape(), is_escape()) message_box('hello', 'Title') message_box({}) "
      "output_debug_string(42) progress(1, 2, 3)");
  EXPECT_EQ(debug_, "1 0\n42");
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, "hello");
  EXPECT_EQ(boxes_[0].title, "Title");
  EXPECT_EQ(boxes_[1].text, "");
  EXPECT_EQ(boxes_[1].title, "");
}

// With no handlers, a box goes to stderr as "[title] text\n" and debug text goes there unchanged.
TEST_F(ScriptFilter, NullHandlersRestoreStandardError) {
  MRL_SetScriptMessageBoxHandler(nullptr, this);
  MRL_SetScriptDebugOutputHandler(nullptr, this);
  ::testing::internal::CaptureStderr();
  run("message_box('hello', 'Title') output_debug_string('trace')");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(debug_.empty());
  EXPECT_EQ(err, "[Title] hello\ntrace");
}

// ---- the layer: flush, merge and the final load ----

TEST_F(ScriptFilter, FlushCommitsBeforeAnError) {
  // flush loads the destination into the layer and makes the source follow it, so the following
  // read sees red. The later write is lost because the error stops the final load.
  run("set_rgba(0, 0, 1, 0, 0, 1) flush() emit(get_rgb(0, 0)) "
      "set_rgba(1, 0, 0, 1, 0, 1) error('stop here')");
  EXPECT_EQ(debug_, "1 0 0\n");
  Pixels expected = original_;
  std::copy_n(std::array<uint8_t, 4>{255, 0, 0, 255}.data(), 4, expected.data());
  EXPECT_EQ(layer(), expected);
  ASSERT_EQ(boxes_.size(), 1u);
  // A script error is reported only through this box title and the error text.
  EXPECT_EQ(boxes_[0].title, "Lua Script Error");
  EXPECT_NE(boxes_[0].text.find("stop here"), std::string::npos) << boxes_[0].text;
}

// mask[1] = 0 protects pixel (1,0). Pixel 0 reaches the layer through flush, and pixels 2 and 3
// through the final load, both under the mask.
TEST_F(ScriptFilter, FlushAndTheFinalLoadApplyTheMask) {
  // A protected pixel keeps its colour, a paintable one takes the script's.
  mrl::g_mask.mask[1] = 0;
  run("for x = 0, 1 do set_rgba(x, 0, 0, 0, 1, 1) end flush() "
      "for x = 2, 3 do set_rgba(x, 0, 0, 0, 1, 1) end");
  const Pixels img = layer();
  EXPECT_EQ(pixel(img, 0, 0)[2], 255);
  EXPECT_EQ(std::vector<uint8_t>(pixel(img, 1, 0), pixel(img, 1, 0) + 4),
            std::vector<uint8_t>(pixel(original_, 1, 0), pixel(original_, 1, 0) + 4));
  EXPECT_EQ(pixel(img, 2, 0)[2], 255);
}

// The merge puts the red into the layer and refreshes the source, so get_rgba reads it back. The
// error then proves that the layer got it from the merge alone.
TEST_F(ScriptFilter, MergeReachesTheLayerAndTheSourceReadsIt) {
  // Opaque red merged at full opacity; the error then keeps the final load away.
  run("for y = 0, height - 1 do for x = 0, width - 1 do set_rgba(x, y, 1, 0, 0, 1) end end "
      "merge(MERGE_NORMAL, 1) emit(get_rgba(3, 2)) error('stop')");
  EXPECT_EQ(debug_, "1 0 0 1\n");
  EXPECT_EQ(layer(), ipltest::solid_rgba(W, H, 255, 0, 0, 255));
}

// Half coverage at pixel 0. An opacity of 0.5 becomes 127 (0.5 * 255, truncated). After the merge,
// single_buffer shows the destination alpha already scaled by the coverage at pixel 0 and full at
// pixel 1.
TEST_F(ScriptFilter, MergeScalesTheDestinationByTheCoverageAndTakesAFractionOpacity) {
  mrl::g_mask.mask[0] = 0x8000;
  run("for y = 0, height - 1 do for x = 0, width - 1 do set_rgba(x, y, 0, 1, 0, 1) end end "
      "merge(MERGE_MULTIPLY, 0.5) single_buffer(true) emit(get_alpha(0, 0), get_alpha(1, 0)) "
      "error('stop')");
  // The same steps done by hand: the coverage on the buffer, a merge at 127.
  Pixels green = ipltest::solid_rgba(W, H, 0, 255, 0, 255);
  MRL_AdjustRGBA32ByMaskAndTexture(green.data(), W, H);
  const Pixels scripted = layer();
  put_layer(original_);
  // 1 and 127 are the mode number and opacity the script's merge should have reached.
  mrl::composite_ending(ipltest::solid_rgba(W, H, 0, 255, 0, 255).data(), 1, 127);
  EXPECT_EQ(scripted, layer());
  EXPECT_EQ(numbers(debug_), (std::vector<double>{green[3] / 255.0, 1}));
  EXPECT_LT(green[3], 255);
}

// No error this time, so the final load runs after the merge on the buffer that the merge already
// scaled. That makes pixel 0 differ from the merge alone.
TEST_F(ScriptFilter, AMergeIsFollowedByTheFinalLoadOfTheScaledDestination) {
  mrl::g_mask.mask[0] = 0x8000;
  run("for y = 0, height - 1 do for x = 0, width - 1 do set_rgba(x, y, 0, 1, 0, 1) end end "
      "merge(MERGE_NORMAL, 1)");
  ASSERT_TRUE(boxes_.empty());
  const Pixels scripted = layer();
  // By hand: the merge (which scales the buffer's alpha by the coverage),
  // then the load of that buffer through the coverage.
  put_layer(original_);
  Pixels green = ipltest::solid_rgba(W, H, 0, 255, 0, 255);
  mrl::composite_ending(green.data(), 0, 255);
  MRL_LoadRGBA32(green.data(), W * 4, 1);
  EXPECT_EQ(scripted, layer());
  EXPECT_NE(pixel(scripted, 0, 0)[3], 255);
}

// Without the destination buffer the dispatcher returns 0 and the script never starts: no debug
// text, no write.
TEST_F(ScriptFilter, MissingFilterBufferRunsNothing) {
  mrl::free_buffer_slot(mrl::g_imaging.ipl_dst32);
  EXPECT_EQ(run("output_debug_string('ran') set_rgba(0, 0, 0, 0, 0, 0)"), 0);
  // The host itself refuses too, when called without the dispatcher.
  MRL_LuaFilterRun(script_path().c_str(), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(debug_, "");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(layer(), original_);
}

// Twenty draws, each a whole number from 0 to 32766.
TEST_F(ScriptFilter, TheDispatcherDrawsAZeroVariantAndNotesAFailedScript) {
  for (int i = 0; i < 20; ++i) {
    debug_.clear();
    mrl::ScriptFilterArgs a;
    a.variant = 0;
    const std::string path = script_path();
    std::ofstream(path) << kPrelude << "emit(variantVal)\n";
    EXPECT_EQ(run_file(path.c_str(), a), 1);
    const std::vector<double> v = numbers(debug_);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0] >= 0 && v[0] <= 32766 && v[0] == std::trunc(v[0])) << v[0];
  }
  // A failing script through image_process directly. The run still reports 1, and the failure is
  // noted in run.failures and not in the last error.
  std::ofstream(script_path()) << "error('no')\n";
  mrl::FilterRun run;
  run.s.name = "Lua Filter";
  run.s.variant = 5;
  const std::string path = script_path();
  run.s.path = path.c_str();
  EXPECT_EQ(mrl::image_process(run), 1);
  EXPECT_NE(run.failures.find("Lua script failed"), std::string::npos) << run.failures;
  EXPECT_STREQ(MRL_GetLastError(), "");
  EXPECT_EQ(layer(), original_);
}

// ---- failures ----

TEST_F(ScriptFilter, FailuresReportOnceAndLeaveTheLayer) {
  // The last error must still read "before" after every case, so script failures do not touch it.
  MRL_SetLastError("before");
  // The bytecode file is written by an ordinary run with string.dump, before the failure cases use
  // it.
  const std::string bytecode = script_path("compiled.lua");
  const struct {
    const char* name;
    std::string script;  // empty: run the path below instead
    const char* path;
    std::string shown;  // part of the text, or the whole text when exact
    bool exact;
  } cases[] = {
      {"syntax", "set_rgba(0, 0, 0, 0, 0, 0) x = = 1", nullptr, "near '='", false},
      {"runtime", "set_rgba(0, 0, 0, 0, 0, 0) local t t.x = 1", nullptr, "attempt to index", false},
      {"table error", "set_rgba(0, 0, 0, 0, 0, 0) error({})", nullptr,
       "(error object is not a string)", true},
      {"number error", "error(42, 0)", nullptr, "42", true},
      {"long error", "error(string.rep('x', 5000), 0)", nullptr, std::string(5000, 'x'), true},
      {"os.exit", "set_rgba(0, 0, 0, 0, 0, 0) os.exit(3)", nullptr,
       "os.exit is not available to filter scripts", false},
      {"missing file", "", "/nonexistent/dir/filter.lua", "cannot open /nonexistent/dir/filter.lua",
       false},
      {"no path", "", nullptr, "no path given", false},
      {"precompiled", "", bytecode.c_str(), "precompiled scripts are not accepted", false},
  };
  // A precompiled chunk, written by a script of its own.
  run("local f = io.open('" + bytecode + "', 'wb') f:write(string.dump(function() "
      "set_rgba(0, 0, 0, 0, 0, 0) end)) f:close()");
  ASSERT_TRUE(boxes_.empty());
  for (const auto& c : cases) {
    boxes_.clear();
    if (!c.script.empty()) {
      EXPECT_EQ(run(c.script), 1) << c.name;
    } else if (c.path) {
      EXPECT_EQ(run_file(c.path, {}), 1) << c.name;
    } else {
      // Called without the dispatcher, so the source buffer is refreshed by hand as the dispatcher
      // would do.
      mrl::update_src_buffer32();
      MRL_LuaFilterRun(nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // Every case writes a pixel before failing, or loads nothing, so an unchanged layer shows that
    // no partial result was kept.
    EXPECT_EQ(layer(), original_) << c.name;
    ASSERT_EQ(boxes_.size(), 1u) << c.name;
    EXPECT_EQ(boxes_[0].title, "Lua Script Error");
    if (c.exact) EXPECT_EQ(boxes_[0].text, c.shown) << c.name;
    else EXPECT_NE(boxes_[0].text.find(c.shown), std::string::npos) << c.name << ": " << boxes_[0].text;
  }
  EXPECT_STREQ(MRL_GetLastError(), "before");
}

// Precompiled chunks are refused through every door that loads code, and
// the dumped function never runs.
TEST_F(ScriptFilter, NoPrecompiledChunkThroughAnyDoor) {
  // The chunk on disk serves loadfile, dofile and require, while string.dump serves loadstring and
  // load.
  const std::string compiled = script_path("compiled_mod.lua");
  run("local f = io.open('" + compiled +
      "', 'wb') f:write(string.dump(function() "
      "set_rgba(0, 0, 0, 0, 0, 0) ran = true end)) f:close()");
  ASSERT_TRUE(boxes_.empty());
  debug_.clear();
  // package.path points require at dir_, where compiled_mod.lua sits.
  run("package.path = '" + dir_.string() +
      "/?.lua' "
      "local dumped = string.dump(function() set_rgba(0, 0, 0, 0, 0, 0) ran = true end) "
      "local given = false "
      "local doors = { "
      "  loadstring = function() return loadstring(dumped) end, "
      "  load = function() return load(function() if given then return nil end given = true return dumped "
      "end) end, "
      "  loadfile = function() return loadfile('" +
      compiled +
      "') end, "
      "  dofile = function() return dofile('" +
      compiled +
      "') end, "
      "  require = function() return require('compiled_mod') end } "
      "for _, name in ipairs({'loadstring', 'load', 'loadfile', 'dofile', 'require'}) do "
      "  local ok, f, err = pcall(doors[name]) "
      "  local text = tostring(ok and err or f) "
      "  if ok and type(f) == 'function' then f() end "
      "  emit(name, ok and f == nil, text:find('precompiled scripts are not accepted', 1, true) ~= nil, ran) "
      "end");
  // loadstring, load and loadfile return nil with the message, while dofile and require raise it.
  // ran stays nil, so no dumped function ran.
  EXPECT_EQ(emitted(), (std::vector<std::string>{"loadstring true true nil", "load true true nil",
                                                 "loadfile true true nil", "dofile false true nil",
                                                 "require false true nil"}))
      << (boxes_.empty() ? "" : boxes_.back().text);
  EXPECT_EQ(layer(), original_);
}

// No native module is loaded, whatever package.cpath says: require has no
// searcher for them and package.loadlib is gone. The library named here is
// a real shared object; it would be mapped into the process if it were
// opened.
TEST_F(ScriptFilter, NoNativeModuleIsLoadedWhateverCpathSays) {
  // The shared object comes from a build-time macro. /proc/self/maps lists the files mapped into
  // the process on Linux, so finding "evil.so" there would mean it was opened.
  fs::copy_file(MORLITH_TABLET_DRIVER, dir_ / "evil.so");
  run("package.cpath = '" + dir_.string() +
      "/?.so;./?.so' "
      "local ok, err = pcall(require, 'evil') "
      "local maps = io.open('/proc/self/maps'):read('*a') "
      "emit(package.loadlib == nil, ok, maps:find('evil.so', 1, true) ~= nil, "
      "     err:find(\"module 'evil' not found\", 1, true) ~= nil)");
  EXPECT_EQ(emitted(), std::vector<std::string>{"true false false true"})
      << debug_ << (boxes_.empty() ? "" : boxes_.back().text);
}

// A script that never ends is stopped after its budget, with the box and a
// clear text, however it tries to go on: catching the error, in a
// coroutine, in an error handler, inside C (pattern matching, sorting, page
// passes, string building), or by removing the count hook. The budget here
// is small; the page is left as it was.
TEST_F(ScriptFilter, ARunawayScriptEndsWithTheBudgetsBox) {
  // The limits are fixed steps, steps per pixel and memory bytes, judging by how the fields are
  // used below. 2,000,000 fixed steps and nothing per pixel keep each case short, while memory
  // stays at the current cap.
  mrl::set_script_limits({2000000, 0, mrl::script_limits().memory_bytes});
  const struct {
    const char* name;
    const char* script;
    const char* shown;
  } cases[] = {
      {"loop", "set_rgba(0, 0, 0, 0, 0, 0) while true do end", "time budget"},
      {"caught", "while true do pcall(function() while true do end end) end", "time budget"},
      {"caught twice", "while true do pcall(pcall, function() while true do end end) end", "time budget"},
      {"coroutine", "local co = coroutine.wrap(function() while true do end end) co()", "time budget"},
      {"handler",
       "while true do xpcall(function() while true do end end, function() while true do end end) end",
       "time budget"},
      {"find", "local s = string.rep('a', 3000) s:find('.-.-.-b')", "time budget"},
      {"gsub", "local s = string.rep('a', 3000) s:gsub('.-.-.-b', '')", "time budget"},
      {"gmatch", "for w in string.rep('a', 3000):gmatch('.-.-.-b') do end", "time budget"},
      {"flush", "while true do flush() end", "time budget"},
      {"concatenation", "local s = '' while true do s = s .. 'x' end", "time budget"},
      {"sort", "local t = {} for i = 1, 20000 do t[i] = -i end while true do table.sort(t) end",
       "time budget"},
      {"sethook", "debug.sethook() while true do end", "debug.sethook is not available"},
  };
  // Exactly one box per case: the budget error is raised once and not caught again by the script's
  // own handlers.
  for (const auto& c : cases) {
    boxes_.clear();
    run(c.script);
    ASSERT_EQ(boxes_.size(), 1u) << c.name;
    EXPECT_EQ(boxes_[0].title, "Lua Script Error") << c.name;
    EXPECT_NE(boxes_[0].text.find(c.shown), std::string::npos) << c.name << ": " << boxes_[0].text;
    EXPECT_EQ(layer(), original_) << c.name;
  }
  // The next run has a budget of its own.
  boxes_.clear();
  // Passing without a box shows that the steps used by the runaway cases did not count against
  // this run.
  run("set_rgba(0, 0, 0, 0, 0, 0)");
  EXPECT_TRUE(boxes_.empty());
}

// The time budget grows with the page: a per-pixel script of the same work
// a pixel completes on any page, one of far more work a pixel is stopped.
TEST_F(ScriptFilter, TheBudgetIsAFixedAllowanceAndAnAllowanceAPixel) {
  // The default allowance is at least 2000 steps a pixel: on a 10000 x 10000 page that adds 2e11
  // to the fixed steps.
  const mrl::ScriptLimits engine = mrl::script_limits();
  EXPECT_GE(mrl::script_step_budget(engine, 10000, 10000),
            engine.fixed_steps + uint64_t(10000) * 10000 * 2000);
  // With 20000 fixed steps and 4000 a pixel, the 12-pixel page gets 20000 + 12 * 4000 = 68000
  // steps. Work of 500 costs about 12000 steps in all, while work of 5000 costs about 120000 and
  // is stopped.
  mrl::set_script_limits({20000, 4000, engine.memory_bytes});
  const std::string per_pixel =
      "for y = 0, height - 1 do for x = 0, width - 1 do local n = 0 "
      "for i = 1, WORK do n = n + i end set_rgb(x, y, 0.5, 0.5, 0.5) end end";
  auto with_work = [&](int work) {
    std::string s = per_pixel;
    s.replace(s.find("WORK"), 4, std::to_string(work));
    return s;
  };
  run(with_work(500));  // about 1000 instructions a pixel
  EXPECT_TRUE(boxes_.empty()) << boxes_.back().text;
  EXPECT_NE(layer(), original_);
  // Restores the seed so that the unchanged layer after the stopped run proves something.
  put_layer(original_);
  run(with_work(5000));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("time budget"), std::string::npos) << boxes_[0].text;
  EXPECT_EQ(layer(), original_);
}

// Memory is counted by the state's allocator; past the cap the interpreter
// reports its own out-of-memory error, and the page and the engine go on.
TEST_F(ScriptFilter, MemoryIsCappedWithTheInterpretersOwnError) {
  // A cap of 4 << 20 bytes (4 MiB). Both scripts go past it: a table of 1e7 integers, and a single
  // 8 MiB string.
  mrl::set_script_limits({mrl::script_limits().fixed_steps, 2048, 4 << 20});
  for (const char* script : {"set_rgba(0, 0, 0, 0, 0, 0) local t = {} for i = 1, 1e7 do t[i] = i end",
                             "local s = string.rep('x', 8 * 1024 * 1024)"}) {
    boxes_.clear();
    run(script);
    ASSERT_EQ(boxes_.size(), 1u) << script;
    EXPECT_NE(boxes_[0].text.find("not enough memory"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(layer(), original_);
  }
  // With the default limits back, a table of 1e6 entries fits, which shows that the engine still
  // works after hitting the cap.
  mrl::reset_script_limits();
  boxes_.clear();
  run("local t = {} for i = 1, 1e6 do t[i] = i end set_rgba(0, 0, 1, 1, 1, 1)");
  EXPECT_TRUE(boxes_.empty());
}

// A script cannot give a userdata a finalizer of its own (finalizers run with
// the interpreter's hooks off, and at the close of the state after the run):
// every way to a userdata's metatable or environment is refused, so nothing
// of the script runs once the host has closed the state, and the page stays
// as the failed run left it.
TEST_F(ScriptFilter, NoFinalizerOfTheScriptRunsAfterTheRun) {
  // The finalizer would write a pixel, flush and show a box. So a single box (the run's own error)
  // and an unchanged layer together show that it never ran.
  const std::string after =
      "function() set_rgba(0, 0, 1, 1, 1, 1) flush() message_box('finalizer ran', 'x') end";
  const struct {
    const char* name;
    std::string door;
  } cases[] = {
      {"newproxy", "local p = newproxy(true) getmetatable(p).__gc = " + after},
      {"file metatable", "getmetatable(io.stdout).__gc = " + after},
      {"file methods", "io.stdout.__index.__gc = " + after},
      {"debug.getmetatable", "debug.getmetatable(io.stdout).__gc = " + after},
      {"debug.setmetatable", "debug.setmetatable(io.stdout, {__gc = " + after + "})"},
      {"registry", "debug.getregistry()['FILE*'].__gc = " + after},
      {"file environment", "debug.getfenv(io.stdout).__close = " + after},
      {"io environment", "debug.getfenv(io.open).__close = " + after},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    // The failing run leaves each door in place when the host closes the state.
    run(c.door + " error('the run fails')");
    ASSERT_EQ(boxes_.size(), 1u) << c.name << ": " << (boxes_.empty() ? "" : boxes_.back().text);
    EXPECT_EQ(boxes_[0].title, "Lua Script Error") << c.name;
    EXPECT_EQ(layer(), original_) << c.name;
  }
  // Files still work through their methods.
  boxes_.clear();
  // After close, io.type reports "closed file" and getmetatable gives false instead of the
  // metatable.
  run("local f = io.open('" + script_path("note.txt") +
      "', 'w') f:write('x') f:close() "
      "emit(io.type(f), getmetatable(f))");
  EXPECT_TRUE(boxes_.empty()) << boxes_.back().text;
  EXPECT_EQ(emitted(), std::vector<std::string>{"closed file false"});
}

// Every registered function with arguments of every awkward kind: nothing
// may crash or raise, and the run must go on to its end.
TEST_F(ScriptFilter, HostileArgumentsToEveryFunction) {
  // Each function is called through pcall with unpack(a, 1, 20), so nil holes still pass twenty
  // arguments.
  std::string list = "local names = {";
  for (const auto& n : kFunctionNames) list += "'" + n + "',";
  // The trailing paint_close closes any recording opened with hostile arguments, and
  // output_debug_string('\n') ends whatever line the loop's own output calls left open.
  run(list + "} local t = {} "
             "local cases = {{}, {0/0, 0/0, 0/0, 0/0, 0/0, 0/0}, {1e300, -1e300, 1e300, 1e300}, "
             "{math.huge, -math.huge, math.huge, math.huge, math.huge}, "
             "{nil, nil, nil, nil}, {t, t, t, t, t, t}, {'abc', 'x', 'y', 'z', 'w', 'v'}, "
             "{-2147483649, 4294967296, 2^53, -2^63}, {true, false, print, coroutine.create(function() end)}} "
             "local failed = 0 "
             "for _, n in ipairs(names) do for _, a in ipairs(cases) do "
             "local ok, err = pcall(_G[n], unpack(a, 1, 20)) "
             "if not ok then failed = failed + 1 emit(n, err) end end end "
             "paint_close() output_debug_string('\\n') emit('done', failed)");
  // output_debug_string itself writes its texts without line ends.
  EXPECT_TRUE(debug_.ends_with("\ndone 0\n"))
      << debug_ << (boxes_.empty() ? "" : boxes_.back().text);
  // No recording may stay open after the run.
  EXPECT_FALSE(mrl::recorded_script_open());
}

// A C++ exception thrown out of a Lua C function, which the guard must turn into a script error.
int throws_own_exception(lua_State*) { throw std::runtime_error("inside"); }
int raises_script_error(lua_State* L) { return luaL_error(L, "raised by the script interface"); }

TEST(ScriptFunctionGuard, OwnExceptionsBecomeScriptErrorsAndScriptErrorsPassThrough) {
  // A bare state with no libraries, so only the guard's behaviour is tested.
  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  lua_pushcfunction(L, mrl::guarded_script_function<throws_own_exception>);
  lua_setglobal(L, "boom");
  lua_pushcfunction(L, mrl::guarded_script_function<raises_script_error>);
  lua_setglobal(L, "fail");
  ASSERT_NE(luaL_dostring(L, "boom()"), 0);
  // The guard's exception text, with the usual chunk and line prefix of an error raised at level
  // 1.
  EXPECT_STREQ(lua_tostring(L, -1), "[string \"boom()\"]:1: boom Excpt");
  lua_pop(L, 1);
  ASSERT_NE(luaL_dostring(L, "fail()"), 0);
  // An error raised through luaL_error passes through the guard unchanged.
  EXPECT_STREQ(lua_tostring(L, -1), "[string \"fail()\"]:1: raised by the script interface");
  lua_close(L);
}

// ---- the recorded painting script ----

const std::vector<std::string> kHeader = {"1554", "Description", "1", " ", "RandomSeed"};

// Puts the fixed header lines before the seed and the commands that follow.
std::vector<std::string> with_header(std::vector<std::string> seed_and_rest) {
  std::vector<std::string> v = kHeader;
  v.insert(v.end(), seed_and_rest.begin(), seed_and_rest.end());
  return v;
}

TEST_F(ScriptFilter, OpenAndCloseWriteTheHeaderAndTheEnd) {
  // The seed is written on the line after the header, and paint_close writes ScriptEnd.
  run("paint_open(12345) paint_close()");
  EXPECT_EQ(recorded(), with_header({"12345", "ScriptEnd"}));
  EXPECT_FALSE(mrl::recorded_script_open());
}

// Each case runs in a fresh recording with seed 1. The expected lines show that values print with
// up to 14 significant digits (1/3 and 1e15), that colours are scaled by 255 and truncated without
// clamping (2 gives 510, -1 gives -255, NaN gives 0), and that arguments past each command's count
// are dropped.
TEST_F(ScriptFilter, EachCommandWritesItsKeywordAndValues) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* call;
    Lines lines;
  } cases[] = {
      {"paint_stroke_start(5, 6)",
       {"DrawStart", "5", "6", "-1", "SmoothPlot2", "0", "0", "0", "1", "0"}},
      {"paint_stroke_pos(10, 20, 0.5)", {"SmoothPlot2", "10", "20", "0.5", "0", "0"}},
      {"paint_stroke_pos(10, 20)", {"SmoothPlot2", "10", "20", "0", "0"}},
      {"paint_stroke_stop()", {"SmoothPlot2", "0", "0", "0", "0", "1", "DrawStop", "1"}},
      {"paint_brush_color(1, 0.5, 0)", {"SetColor", "255", "127", "0"}},
      {"paint_brush_color()", {"SetColor", "0", "0", "0"}},
      {"paint_brush_color(2, -1, 0/0)", {"SetColor", "510", "-255", "0"}},
      {"paint_set_color_banks(7, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0.5)",
       {"SetColorBanks", "7", "255", "0", "0", "0", "255", "0", "0", "0", "255", "127", "127",
        "127"}},
      {"paint_set_color_banks(nil, 1)",
       {"SetColorBanks", "255", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {"paint_dab(1.5, 2, 3)", {"Dab", "1.5", "2", "3"}},
      {"paint_dab(1e15, 0.1, -3, 99)", {"Dab", "1e+15", "0.1", "-3"}},
      {"paint_line(1, 2, nil, 4)", {"Line2", "1", "2", "4"}},
      {"paint_select_brush('Round', true, {}, 4)", {"SelectBrush", "Round"}},
      {"paint_brush_size(1/3)", {"SetBrushSize", "0.33333333333333"}},
      {"paint_brush_density(50)", {"SetBrushDensity", "50"}},
      {"paint_brush_opacity('75')", {"SetBrushOpacity", "75"}},
      {"paint_spline(1, 2, 3, 4, 5, 6, 7, 8, 9)",
       {"Spline", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {"paint_filter('Blur', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
       "'c:/x.lua')",
       {"Filter", "Blur", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
        "14", "15", "16", "17", "18", "c:/x.lua"}},
      {"paint_buffer_from_layer(1) paint_buffer_to_layer(2) paint_buffer_copy(1, 2) "
       "paint_buffer_clear(3) paint_buffer_merge_layer(1, 2, 3) paint_buffer_from_mask(0) "
       "paint_buffer_to_mask(1)",
       {"BufferFromLayer", "1", "BufferToLayer", "2", "BufferCopy", "1", "2", "BufferClear", "3",
        "BufferMergeLayer", "1", "2", "3", "BufferFromMask", "0", "BufferToMask", "1"}},
      {"paint_flip_horizontal() paint_flip_vertical() paint_clear_page() paint_fill_page() "
       "paint_mask_clear() paint_mask_invert() paint_create_from_mask() "
       "paint_alpha_create_from_mask() paint_mask_create_from_image() "
       "paint_mask_create_from_image_luma() paint_mask_create_from_alpha()",
       {"ImageFlipHorizontal", "ImageFlipVertical", "ClearPage", "FillPage", "MaskClear",
        "MaskInvert", "ImageCreateFromMask", "AlphaCreateFromMask", "MaskCreateFromImage",
        "MaskCreateFromImageLuma", "MaskCreateFromAlpha"}},
      {"paint_set_page(1, 2, 3, 4) paint_mask_on(1)",
       {"SetPage", "1", "2", "3", "4", "MaskOn", "1"}},
      {"paint_flood_fill(1, 2, 3, 4, 5, 6, 7)",
       {"Flood Fill", "1", "2", "3", "4", "5", "6", "7"}},
      {"paint_rectangle(1, 2, 3, 4, 5, 6, 7, 8) paint_ellipse(8, 7, 6, 5, 4, 3, 2, 1)",
       {"Rectangle", "1", "2", "3", "4", "5", "6", "7", "8", "Ellipse", "8", "7", "6", "5", "4",
        "3", "2", "1"}},
      {"paint_text('Hi there', 2, 3, 4, 5, 6, 7, 8, 9, 10)",
       {"Text", "Hi there", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"paint_gradient(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18)",
       {"Gradient", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
        "15", "16", "17", "18"}},
      {"paint_mask_ellipse(1, 2, 3, 4, 5) paint_mask_rectangle(5, 4, 3, 2, 1) "
       "paint_mask_wand(1, 1, 1, 1, 1)",
       {"MaskEllipse", "1", "2", "3", "4", "5", "MaskRectangle", "5", "4", "3", "2", "1",
        "MaskWand", "1", "1", "1", "1", "1"}},
      {"paint_copy(1, 2, 3, 4) paint_paste(1, 2, 3, 4, 5) paint_warp(1, 2, 3, 4, 5, 6) "
       "paint_rotate_brush(1, 2, 3, 4)",
       {"CopyTool", "1", "2", "3", "4", "PasteTool2", "1", "2", "3", "4", "5", "Warp", "1", "2",
        "3", "4", "5", "6", "RotateBrush", "1", "2", "3", "4"}},
  };
  for (const auto& c : cases) {
    run(std::string("paint_open(1) ") + c.call + " paint_close()");
    Lines expected = with_header({"1"});
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("ScriptEnd");
    EXPECT_EQ(recorded(), expected) << c.call;
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptFilter, NothingIsRecordedOutsideAnOpenFile) {
  // paint_open with no seed writes no seed line. The dab before the open and the one after the
  // close write nothing.
  run("paint_dab(1, 2, 3) paint_close() paint_open() paint_close() paint_dab(4, 5, 6)");
  // No value line for a missing seed; the calls around the file write nothing.
  EXPECT_EQ(recorded(), with_header({"ScriptEnd"}));
  fs::remove(dir_ / "scripts" / "luapaint.srp");
  // Without paint_open no file is created, even when paint_close is called.
  run("paint_dab(1, 2, 3) paint_stroke_stop() paint_close()");
  EXPECT_FALSE(recorded_exists());
}

TEST_F(ScriptFilter, ASecondOpenStartsTheFileAfresh) {
  // The second open truncates the file, so the first dab and seed are gone.
  run("paint_open(1) paint_dab(1, 2, 3) paint_open(2) paint_line(1, 2, 3, 4) paint_close()");
  EXPECT_EQ(recorded(), with_header({"2", "Line2", "1", "2", "3", "4", "ScriptEnd"}));
}

TEST_F(ScriptFilter, TheHostClosesAFileLeftOpen) {
  // The host closes the file when the run fails. No ScriptEnd is written, because paint_close
  // never ran.
  run("paint_open(9) paint_dab(1, 2, 3) error('after painting')");
  EXPECT_FALSE(mrl::recorded_script_open());
  EXPECT_EQ(recorded(), with_header({"9", "Dab", "1", "2", "3"}));
  ASSERT_EQ(boxes_.size(), 1u);
  // The same holds when the script simply ends with the file still open.
  run("paint_open(10) paint_dab(4, 5, 6)");
  EXPECT_FALSE(mrl::recorded_script_open());
  EXPECT_EQ(recorded(), with_header({"10", "Dab", "4", "5", "6"}));
}

TEST_F(ScriptFilter, AMissingScriptsFolderRecordsNothingSilently) {
  // Recording needs the scripts folder to exist already. Without it, the painting calls do
  // nothing, show no box, and do not create the folder.
  fs::remove_all(dir_ / "scripts");
  run("paint_open(1) paint_dab(1, 2, 3) paint_close() emit('ran')");
  EXPECT_EQ(debug_, "ran\n");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(mrl::recorded_script_open());
  EXPECT_FALSE(fs::exists(dir_ / "scripts"));
}

}  // namespace

}  // namespace script_filter_test
