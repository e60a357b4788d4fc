// The brush settings table: every one-value export stores its row's field,
// as the row says, and only that field; MRL_SetTool's integer values land in
// the fields of the rows it names, in argument order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/brush_settings.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/frame.h"

namespace brush_settings_test {

namespace {

using namespace mrl;

struct Export {
  BrushValue value;
  void (*set)(int32_t);
};
constexpr Export kExports[] = {
    {BrushValue::density, MRL_SetDensity},
    {BrushValue::alpha, MRL_SetAlpha},
    {BrushValue::color_vary, MRL_SetColorVary},
    {BrushValue::alpha_locked, MRL_SetAlphaLocked},
    {BrushValue::color_locked, MRL_SetColorLocked},
    {BrushValue::blob_locked, MRL_SetBlobLocked},
    {BrushValue::alpha_level, MRL_SetAlphaLevel},
    {BrushValue::image_brush_mode, MRL_SetImageBrushMode},
    {BrushValue::solid_brush_mode, MRL_SetSolidBrushMode},
    {BrushValue::blend_strength, MRL_SetBlendStrength},
    {BrushValue::primary_strength, MRL_SetBlendPrimaryColorStrength},
    {BrushValue::remix, MRL_SetBlendRemix},
    {BrushValue::tracing, MRL_SetTracingMode},
    {BrushValue::pix_color_vary, MRL_SetPixColorVary},
    {BrushValue::pix_lum_vary, MRL_SetPixLumVary},
    {BrushValue::shape_blur, MRL_SetShapeBlur},
};

bool is_byte_field(const BrushField& f) {
  return std::holds_alternative<uint8_t BrushState::*>(f) || std::holds_alternative<uint8_t ToolState::*>(f);
}

class BrushSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_page_ = g_page;
    g_page.max_dab = 16;  // small vary tables
    g_brush = BrushState{};
    g_tool = ToolState{};
  }
  void TearDown() override {
    free_rand_array_byte(g_brush.pix_color_table);
    free_rand_array_byte(g_brush.pix_lum_table);
    g_brush = BrushState{};
    g_tool = ToolState{};
    g_page = saved_page_;
  }
  // Every row's field, as the rows read them.
  static std::vector<int32_t> all_values() {
    std::vector<int32_t> v;
    for (const BrushSetting& s : kBrushSettings) v.push_back(brush_value(s.value));
    return v;
  }

 private:
  PageGeometry saved_page_;
};

TEST_F(BrushSettings, TableRowsAreWellFormed) {
  std::set<std::string> names;
  for (int i = 0; i < kBrushValueCount; ++i) {
    const BrushSetting& s = kBrushSettings[i];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(static_cast<int>(s.value), i);
    EXPECT_TRUE(names.insert(s.name).second);
    EXPECT_EQ(std::string(s.setter).rfind("MRL_Set", 0), 0u);
    EXPECT_LE(s.lo, s.hi);
    // A byte field holds what its row stores only when that is a byte.
    if (is_byte_field(s.field)) {
      EXPECT_EQ(s.store, Store::flag_byte);
    }
  }
  // Each one-value export is one row, and the rows not set by one are tool values.
  std::set<BrushValue> exported;
  for (const Export& e : kExports) EXPECT_TRUE(exported.insert(e.value).second);
  std::set<BrushValue> tool(std::begin(kToolArguments), std::end(kToolArguments));
  for (const BrushSetting& s : kBrushSettings) {
    const bool by_tool = std::string(s.setter) == "MRL_SetTool";
    EXPECT_EQ(by_tool, exported.count(s.value) == 0) << s.name;
    if (by_tool) {
      EXPECT_EQ(tool.count(s.value), 1u) << s.name;
    }
  }
}

// Hand-worked stored values at the ends of each kind of row.
TEST_F(BrushSettings, ExportsStoreAsTheirRowsSay) {
  struct Case {
    void (*set)(int32_t);
    int32_t in;
    const int32_t* field;
    int32_t want;
  };
  const Case cases[] = {
      {MRL_SetDensity, INT32_MIN, &g_brush.density_threshold, -1},
      {MRL_SetDensity, -1, &g_brush.density_threshold, -1},
      {MRL_SetDensity, 0, &g_brush.density_threshold, -1},
      {MRL_SetDensity, 1, &g_brush.density_threshold, 0},
      {MRL_SetDensity, 256, &g_brush.density_threshold, 255},
      {MRL_SetDensity, 257, &g_brush.density_threshold, 255},
      {MRL_SetDensity, INT32_MAX, &g_brush.density_threshold, 255},
      {MRL_SetAlpha, INT32_MIN, &g_brush.opacity, 0},
      {MRL_SetAlpha, -1, &g_brush.opacity, 0},
      {MRL_SetAlpha, 100, &g_brush.opacity, 100},
      {MRL_SetAlpha, 1000000, &g_brush.opacity, 1000000},
      {MRL_SetColorLocked, 0x1FF, &g_brush.color_lock, 0xFF},
      {MRL_SetColorLocked, -1, &g_brush.color_lock, 0xFF},
      {MRL_SetColorLocked, INT32_MIN, &g_brush.color_lock, 0},
      {MRL_SetSolidBrushMode, 0x100, &g_brush.solid_brush_mode, 0},
      {MRL_SetColorVary, INT32_MIN, &g_brush.color_vary, INT32_MIN},
      {MRL_SetAlphaLevel, -5, &g_brush.alpha_level, -5},
      {MRL_SetBlendStrength, INT32_MAX, &g_brush.blend_strength, INT32_MAX},
      {MRL_SetShapeBlur, INT32_MIN, &g_brush.shape_blur, INT32_MIN},
  };
  for (const Case& c : cases) {
    c.set(c.in);
    EXPECT_EQ(*c.field, c.want) << c.in;
  }
  MRL_SetAlphaLocked(0x301);
  EXPECT_EQ(g_brush.alpha_locked, 1);
  MRL_SetBlendRemix(INT32_MIN);
  EXPECT_EQ(g_brush.remix, 0);
}

// Each export changes its own row's field and no other row's; what follows
// from it changes only in the derived fields.
TEST_F(BrushSettings, EachExportSetsOnlyItsRowsField) {
  const int32_t inputs[] = {INT32_MIN, -257, -2, -1, 0, 1, 99, 100, 101, 255, 256, 257, 0x1FF, INT32_MAX};
  for (const Export& e : kExports) {
    const BrushSetting& s = brush_setting(e.value);
    std::vector<int32_t> inputs_here(std::begin(inputs), std::end(inputs));
    if (s.store == Store::clamped)
      for (int64_t v : {s.lo - 1, s.lo, s.hi, s.hi + 1})
        if (v - s.bias >= INT32_MIN && v - s.bias <= INT32_MAX)
          inputs_here.push_back(static_cast<int32_t>(v - s.bias));
    for (int32_t in : inputs_here) {
      // A percent whose factor lies beyond 32 bits has no factor to compare (the dab reads none above 100).
      if (e.value == BrushValue::alpha && in > 1000000) continue;
      SCOPED_TRACE(::testing::Message() << s.setter << "(" << in << ")");
      // A background that no stored value equals.
      for (const BrushSetting& r : kBrushSettings)
        store_brush_value(r.value, is_byte_field(r.field) ? 0x5A : 0x5A5A5A5A);
      std::vector<int32_t> want = all_values();
      want[static_cast<size_t>(e.value)] = stored_brush_value(s, in);
      if (is_byte_field(s.field)) want[static_cast<size_t>(e.value)] &= 0xFF;
      e.set(in);
      EXPECT_EQ(all_values(), want);
    }
  }
}

TEST_F(BrushSettings, DerivedFieldsFollowTheirValue) {
  MRL_SetAlpha(99);
  EXPECT_EQ(g_brush.opacity_factor, 126);  // trunc(126.72)
  MRL_SetAlpha(-3);
  EXPECT_EQ(g_brush.opacity_factor, 0);
  MRL_SetBlendStrength(40);
  MRL_SetBlendStrength(0);
  EXPECT_EQ(g_brush.blend_complement, 216);
  MRL_SetBlendPrimaryColorStrength(256);
  MRL_SetBlendPrimaryColorStrength(-9);
  EXPECT_EQ(g_brush.primary_complement, 0);
  MRL_SetPixColorVary(0);
  EXPECT_EQ(g_brush.pix_color_table.data, nullptr);
  MRL_SetPixColorVary(1);
  EXPECT_NE(g_brush.pix_color_table.data, nullptr);
  EXPECT_EQ(g_brush.pix_color_table.length, 3 * 16);
  MRL_SetPixLumVary(5);
  EXPECT_EQ(g_brush.pix_lum_table.modulus, 256);
}

// MRL_SetTool: its 13 integer values in argument order land in the fields
// the tool values name, each stored as its row says.
TEST_F(BrushSettings, SetToolStoresItsValuesThroughTheirRows) {
  g_page.max_dab = 0;  // no shape plane: the shape is skipped
  MRL_SetSize(0);
  MRL_SetTool(0.5f, -7, 1001, 1002, 0x1F3, 1004, 1005, 1006, 1007, 0x208, 0x309, 0x40A, 0x50B, "", "", 1013);
  EXPECT_EQ(g_tool.shape_factor, 0.5f);
  EXPECT_EQ(g_tool.grain_cell_size, -7);
  EXPECT_EQ(g_tool.grain_cell_threshold, 1001);
  EXPECT_EQ(g_tool.grain_pixel_threshold, 1002);
  EXPECT_EQ(g_tool.edge_softness, 0xF3);
  EXPECT_EQ(g_brush.color_vary, 1004);
  EXPECT_EQ(g_tool.grain_interval, 1005);
  EXPECT_EQ(g_brush.blend_strength, 1006);
  EXPECT_EQ(g_brush.primary_strength, 1007);
  EXPECT_EQ(g_brush.remix, 0x08);
  EXPECT_EQ(g_tool.primary_priming, 0x09);
  EXPECT_EQ(g_tool.alpha_invert, 0x0A);
  EXPECT_EQ(g_tool.square_draw, 0x0B);
  EXPECT_EQ(g_tool.shape_rotation, 1013);
  // The complements follow the strengths at the end of the call.
  EXPECT_EQ(g_brush.blend_complement, 256 - 1006);
  EXPECT_EQ(g_brush.primary_complement, 256 - 1007);
  const int32_t args[kToolArgumentCount] = {-7,   1001,  1002,  0x1F3, 1004,  1005, 1006,
                                            1007, 0x208, 0x309, 0x40A, 0x50B, 1013};
  for (int i = 0; i < kToolArgumentCount; ++i) {
    const BrushSetting& s = brush_setting(kToolArguments[i]);
    int32_t want = stored_brush_value(s, args[i]);
    if (is_byte_field(s.field)) want &= 0xFF;
    EXPECT_EQ(brush_value(s.value), want) << s.name;
  }
}

}  // namespace

}  // namespace brush_settings_test
