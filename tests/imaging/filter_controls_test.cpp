// Every row of the dispatcher table reads exactly the controls its row
// describes, scaled as described: the run is watched while its block runs,
// over settings that take every branch a flag or a style opens. Rows whose
// block hands every value to an in-house kernel are checked by what the
// values do instead: a control the row does not describe changes no pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "morlith/core/history/undo.h"
#include "morlith/core/page/random.h"
#include "morlith/imaging/dispatcher.h"
#include "morlith/imaging/filter_table.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"

namespace filter_controls_test {

using namespace ipltest;
using mrl::Control;
using mrl::ControlSet;

namespace {

constexpr int32_t W = 9, H = 7;
constexpr int32_t kSliders = 6, kFlags = 6;

// The settings of one run: every slider, flag and style.
struct Values {
  int32_t slider[kSliders] = {500, 500, 500, 500, 500, 500};
  int32_t flag[kFlags] = {};
  int32_t style1 = 0, style2 = 0;
  int32_t red = 200, green = 100, blue = 50;
};

// Rows not compared, with the reason.
struct Exception {
  const char* name;
  const char* why;
};
const Exception kExceptions[] = {
    {"Lua Filter", "hands every value to the script, which reads what it likes"},
    {"Distort by Scratch Layer", "reads nothing without a scratch layer (its family's tests give it one)"},
    {"Clip Fill", "reads nothing without a picture on the clipboard (its family's tests put one there)"},
};

const char* exception_for(const char* name) {
  for (const Exception& e : kExceptions)
    if (std::string(e.name) == name) return e.why;
  return nullptr;
}

// Values a block reads that its dialog shows no control for, with the reason.
struct Unlabelled {
  std::vector<const char*> names;
  ControlSet read;
  const char* why;
};
const Unlabelled kUnlabelled[] = {
    {{"Elliptical",   "Lens",           "Marble OLD",       "Marble",       "Offset",
      "Perspective",  "Warp",           "Warp Edge",        "Warp 3 Point", "Stretch",
      "Stretch Edge", "Vertical Pivot", "Horizontal Pivot", "Skew",         "Pinch",
      "Ripple",       "Spin",           "Spin Wave",        "Wave",         "Wow",
      "Zig Zag",      "Drop Shadow",    "Frosted Glass"},
     mrl::control_bit(Control::colour),
     "the colour is the background of a geometric transform, the application's colour, not a dialog control"},
    {{"Color Pencil 2", "Emboss3", "Edge3", "Outliner 1", "Outliner 2"},
     mrl::control_bit(Control::style1),
     "style1 is handed as the first integer to \"Grayscale\" and \"Invert\", kernels that do not read it"},
    {{"Charcoal"},
     mrl::control_bit(Control::style1),
     "style1 reaches the \"Bas Relief\" kernel as its \"Mode\"; the dialog shows no control for it"},
    {{"Pointillism"},
     mrl::control_bit(Control::flag1),
     "the low byte of flag1 is handed to the Gaussian noise; the dialog shows no control for it"},
};

ControlSet unlabelled_for(const char* name) {
  ControlSet set = 0;
  for (const Unlabelled& u : kUnlabelled)
    for (const char* n : u.names)
      if (std::string(n) == name) set |= u.read;
  return set;
}

// The shipped effect script a row's path control is run with.
std::string path_for(const mrl::FilterRow& row) {
  for (int32_t i = 0; i < row.about.count; ++i) {
    const mrl::ControlInfo& c = row.about.controls[i];
    if (c.control != Control::path) continue;
    const std::string label = c.label;
    const char* folder = label == "Texture"            ? "Textures"
                         : label == "Displacement Map" ? "Displacement"
                         : label == "Plug-in"          ? nullptr
                                                       : "Backgrounds";
    if (!folder) return "";
    std::vector<std::string> files;
    const std::filesystem::path dir = std::filesystem::path(MORLITH_EFFECTS_DIR) / folder / "Utility";
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files.empty() ? "" : files.front();
  }
  return "";
}

ControlSet described(const mrl::FilterRow& row) {
  ControlSet set = 0;
  for (int32_t i = 0; i < row.about.count; ++i) set |= mrl::control_bit(row.about.controls[i].control);
  return set & ~mrl::control_bit(Control::path);  // a path is not watched
}

std::string names_of(ControlSet set) {
  static const char* const kNames[] = {"slider1", "slider2", "slider3", "slider4", "slider5", "slider6",
                                       "style1",  "style2",  "flag1",   "flag2",   "flag3",   "flag4",
                                       "flag5",   "flag6",   "colour",  "path"};
  std::string out;
  for (int32_t c = 0; c < 16; ++c)
    if (set & (ControlSet{1} << c)) out += std::string(out.empty() ? "" : ", ") + kNames[c];
  return out.empty() ? "none" : out;
}

// The settings a row is run at: the middle, the dialog's top, each flag alone
// and the styles over their range (both ends of a described range too).
std::vector<Values> cases_for(const mrl::FilterRow& row) {
  std::vector<Values> cases(2);
  for (int32_t i = 0; i < kSliders; ++i) cases[1].slider[i] = 1000;
  for (int32_t& f : cases[1].flag) f = 1;
  cases[1].style1 = cases[1].style2 = 1;
  for (int32_t i = 0; i < kFlags; ++i) {
    Values v;
    v.flag[i] = 1;
    cases.push_back(v);
  }
  std::vector<int32_t> styles = {1, 2, 3, 4, 5};
  for (int32_t i = 0; i < row.about.count; ++i) {
    const mrl::ControlInfo& c = row.about.controls[i];
    if (c.control == Control::style1 || c.control == Control::style2) {
      styles.push_back(c.lo);
      styles.push_back(c.hi);
    }
  }
  for (const int32_t s : styles) {
    Values a, b;
    a.style1 = s;
    b.style2 = s;
    cases.push_back(a);
    cases.push_back(b);
  }
  return cases;
}

class FilterControls : public IplPage {
 protected:
  // Runs one row's name at `v` on a fresh seeded page; the layer's pixels after.
  Pixels run_row(const mrl::FilterRow& row, const Values& v, mrl::ControlReads* reads) {
    page(W, H, seeded_rgba(W, H, 11));
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    const std::string path = path_for(row);
    mrl::FilterRun run;
    run.reads = reads;
    run.s.path = path.c_str();
    run.s.name = row.name;
    run.s.variant = 77;
    for (int32_t i = 0; i < kSliders; ++i) run.s.slider[i] = v.slider[i];
    for (int32_t i = 0; i < kFlags; ++i) run.s.flag[i] = v.flag[i];
    run.s.style1 = v.style1;
    run.s.style2 = v.style2;
    run.s.red = v.red;
    run.s.green = v.green;
    run.s.blue = v.blue;
    mrl::engine_srand(4321);
    EXPECT_EQ(mrl::image_process(run), 1) << row.name;
    Pixels out = layer();
    TearDown();
    return out;
  }
};

}  // namespace

TEST_F(FilterControls, EveryBlockReadsExactlyTheControlsItsRowDescribes) {
  int32_t rows = 0;
  for (const mrl::FilterRow& row : mrl::filter_rows()) {
    ASSERT_NE(row.block, nullptr) << row.name;
    ++rows;
    SCOPED_TRACE(row.name);
    ControlSet read = 0, as_pct = 0;
    bool forwarded = false;
    for (const Values& v : cases_for(row)) {
      mrl::ControlReads reads;
      run_row(row, v, &reads);
      read |= reads.read.load();
      as_pct |= reads.read_as_pct.load();
      forwarded = forwarded || reads.forwarded.load();
    }
    if (forwarded || exception_for(row.name)) continue;  // the next test
    EXPECT_EQ(names_of(read & ~unlabelled_for(row.name)), names_of(described(row)));
    // A slider is read in the scaling its description gives.
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& c = row.about.controls[i];
      if (c.control > Control::slider6) continue;
      const bool pct = (as_pct & mrl::control_bit(c.control)) != 0;
      const bool other = (read & ~as_pct & mrl::control_bit(c.control)) != 0;
      EXPECT_EQ(c.scaling == mrl::Scaling::pct, pct) << c.label << ": read as pct";
      EXPECT_FALSE(pct && other) << c.label << ": read in two scalings";
    }
  }
  EXPECT_EQ(rows, mrl::kFilterNameCount);
}

// The kernel rows hand every value to their in-house kernel, so the values
// are followed to the pixels: changing one the row does not describe changes
// nothing.
TEST_F(FilterControls, KernelRowsActOnNoControlTheyDoNotDescribe) {
  int32_t kernel_rows = 0;
  for (const mrl::FilterRow& row : mrl::filter_rows()) {
    SCOPED_TRACE(row.name);
    mrl::ControlReads reads;
    const Values base;
    const Pixels before = run_row(row, base, &reads);
    if (!reads.forwarded.load() || exception_for(row.name)) continue;
    ++kernel_rows;
    const ControlSet mine = described(row);
    for (int32_t c = 0; c <= static_cast<int32_t>(Control::colour); ++c) {
      const auto control = static_cast<Control>(c);
      if (mine & mrl::control_bit(control)) continue;
      for (const int32_t value : {1, 2, 900, 1000}) {
        Values v = base;
        if (!filter_call::set_control(v, control, value)) v.red = v.green = v.blue = value & 0xFF;
        EXPECT_TRUE(run_row(row, v, nullptr) == before)
            << names_of(mrl::control_bit(control)) << " = " << value << ": not described, changes pixels";
      }
    }
  }
  EXPECT_GT(kernel_rows, 20);
}

}  // namespace filter_controls_test
