// The generated filter catalogue names every filter of the dispatcher table
// under its family, with every control the row describes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "morlith/imaging/filters/artistic_blocks.h"
#include "morlith/imaging/filters/blur_blocks.h"
#include "morlith/imaging/filters/distort_blocks.h"
#include "morlith/imaging/filters/pattern_blocks.h"
#include "morlith/imaging/filters/patternizer_blocks.h"
#include "morlith/imaging/filters/sharpen_blocks.h"
#include "morlith/imaging/filters/stylize_blocks.h"
#include "morlith/imaging/filters/surface_distort_blocks.h"
#include "morlith/imaging/filters/texture_blocks.h"
#include "morlith/imaging/filters/tone_blocks.h"
#include "tools/filter_catalogue.h"

namespace filter_catalogue_test {

std::string entry_of(const std::string& md, int32_t n) {
  const std::string head = "### " + std::to_string(n) + ". " + mrl::kFilterTable[n - 1].name + "\n";
  const size_t at = md.find(head);
  if (at == std::string::npos) return "";
  const size_t end = md.find("\n### ", at + head.size());
  return md.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(FilterCatalogue, NamesEveryFilterWithItsFamilyAndEveryControl) {
  const std::string md = catalogue::markdown(true);
  int32_t covered = 0;
  for (const mrl::FilterFamily& f : mrl::filter_families()) {
    EXPECT_EQ(f.first, covered + 1) << f.name << ": the families tile the table in order";
    covered = f.last;
  }
  EXPECT_EQ(covered, mrl::kFilterNameCount);
  for (int32_t n = 1; n <= mrl::kFilterNameCount; ++n) {
    const mrl::FilterRow& row = mrl::kFilterTable[n - 1];
    const std::string entry = entry_of(md, n);
    ASSERT_FALSE(entry.empty()) << row.name << " has no entry";
    EXPECT_NE(entry.find("Family: "), std::string::npos) << row.name;
    EXPECT_NE(entry.find(catalogue::picture_name(n)), std::string::npos) << row.name;
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& c = row.about.controls[i];
      EXPECT_NE(entry.find(std::string(" | ") + c.label + " | "), std::string::npos)
          << row.name << ": " << c.label;
      if (c.meaning) {
        EXPECT_NE(entry.find(c.meaning), std::string::npos) << row.name << ": " << c.label;
      }
    }
    if (row.about.count == 0) {
      EXPECT_NE(entry.find("No controls"), std::string::npos) << row.name;
    }
  }
}

// The control descriptions of the artistic, blur, tone, distortion, pattern,
// sharpening, stylize and effect-script families.
const std::vector<mrl::FilterAbout>& described_families() {
  using namespace mrl;
  static const std::vector<FilterAbout> list = {
      about(kCharcoalControls), about(kCharcoal2Controls), about(kColorPencilControls),
      about(kColorPencil2Controls), about(kCrayonControls), about(kPointillismControls),
      about(kOilPaintControls), about(kStippleControls), about(kWatercolorAndInkControls),
      about(kBlurControls), about(kBlurMoreControls), about(kGaussianBlurControls),
      about(kMotionBlurControls), about(kMotionBlur2Controls), about(kRadialBlurControls),
      about(kRadialBlur2Controls), about(kZoomBlurControls), about(kZoomBlur2Controls),
      about(kNoiseReduction2Controls), about(kHazeBlurControls), about(kBrightnessContrastControls),
      about(kLevelsControls), about(kToneMappingControls), about(kContrastMaskControls),
      about(kPhotoDetailerControls), about(kSigmoidalContrastControls), about(kColorContrastControls),
      about(kDarknessControls), about(kPhotoPopControls), about(kGammaControls),
      about(kHistogramEqualizeControls), about(kHistogramStretchControls), about(kColorizeControls),
      about(kReduceColorsControls), about(kAdjustColorBalanceControls), about(kAdjustHSLControls),
      about(kAdjustHSVControls), about(kDuotoneControls), about(kVibranceControls),
      about(kHyperSaturationControls), about(kThresholdControls), about(kTintControls),
      about(kWatercolorTintControls), about(kEllipticalControls), about(kLensControls),
      about(kMarbleOldControls), about(kMarbleControls), about(kScratchLayerControls), about(kOffsetControls),
      about(kPerspectiveControls), about(kWarpControls), about(kWarpEdgeControls), about(kWarp3PointControls),
      about(kStretchControls), about(kStretchEdgeControls), about(kVerticalPivotControls),
      about(kHorizontalPivotControls), about(kSkewControls), about(kPinchControls), about(kRippleControls),
      about(kSpinControls), about(kSpinWaveControls), about(kWaveControls), about(kWowControls),
      about(kZigZagControls), about(kTwirlControls), about(kSineDistortionControls),
      about(kKaleidoscopeControls), about(kPatternTileControls), about(kScratchControls),
      about(kWavesControls), about(kDividerControls), about(kCarpetControls), about(kGlassControls),
      about(kVoxelControls), about(kRadiantControls), about(kRadiant2Controls), about(kSharpenControls),
      about(kSharpenMoreControls), about(kUnsharpMaskControls), about(kAdaptiveUnsharpMaskControls),
      about(kAdaptiveSharpenControls), about(kEnhanceDetailControls), about(kHalftoneControls),
      about(kMosaicControls), about(kColorNoiseControls), about(kHugoNoiseControls),
      about(kPerlinNoiseControls), about(kDropShadowControls), about(kFrostedGlassControls),
      about(kGlowControls), about(kGlowEdgeControls), about(kFeatherControls), about(kHDRIControls),
      about(kEdge2Controls), about(kEdge3Controls), about(kStatisticControls), about(kDeinterlaceControls),
      about(kHighPassControls), about(kOutliner1Controls), about(kOutliner2Controls),
      about(kBackgroundsControls), about(kTexturizeEmbossControls), about(kTexturizeBumpControls),
      about(kDisplacementBumpControls),
  };
  return list;
}

// Whether `text` holds the whole number n followed by a space (so "1 " is not
// found in "11 ").
bool names_index(const std::string& text, int32_t n) {
  const std::string token = std::to_string(n) + " ";
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1))
    if (at == 0 || text[at - 1] < '0' || text[at - 1] > '9') return true;
  return false;
}

// Every control of these families says what it does, and a choice list says
// what each index of its range picks.
TEST(FilterCatalogue, EveryControlOfTheDescribedFamiliesHasAMeaning) {
  for (const mrl::FilterAbout& about : described_families())
    for (int32_t i = 0; i < about.count; ++i) {
      const mrl::ControlInfo& c = about.controls[i];
      ASSERT_NE(c.meaning, nullptr) << c.label;
      const std::string meaning = c.meaning;
      EXPECT_FALSE(meaning.empty()) << c.label;
      if (c.control != mrl::Control::style1 && c.control != mrl::Control::style2) continue;
      for (int32_t n = c.lo; n <= c.hi; ++n) {
        EXPECT_TRUE(names_index(meaning, n)) << c.label << ": " << n;
      }
    }
}

TEST(FilterCatalogue, SaysWhatAFilterNeeds) {
  const std::string md = catalogue::markdown(false);
  struct Case {
    const char* name;
    const char* need;
  };
  const Case cases[] = {
      {"Clip Fill", "an image on the clipboard"},
      {"Distort by Scratch Layer", "the scratch layer, slot 255"},
      {"Copy to Buffer", "work buffer style1"},
      {"Mask Detail", "writes the selection mask"},
      {"Lua Filter", "a file (Script)"},
      {"Backgrounds Nature", "a file (Background)"},
      {"Box Blur", "the current layer and the two filter buffers only"},
  };
  for (const Case& c : cases) {
    int32_t n = 0;
    while (n < mrl::kFilterNameCount && std::string(mrl::kFilterTable[n].name) != c.name) ++n;
    ASSERT_LT(n, mrl::kFilterNameCount) << c.name;
    EXPECT_NE(entry_of(md, n + 1).find(c.need), std::string::npos) << c.name;
  }
  EXPECT_EQ(md.find(".png"), std::string::npos) << "no pictures asked for";
}

TEST(FilterCatalogue, MiddleSettingsAreTheMiddleOfEachDescribedRange) {
  const mrl::ControlInfo controls[] = {{mrl::Control::slider2, "a", 0, 1000},
                                       {mrl::Control::style1, "b", 0, 17, mrl::Scaling::raw},
                                       {mrl::Control::style2, "c", 2, 5, mrl::Scaling::raw}};
  const mrl::FilterRow row{"x", nullptr, mrl::about(controls)};
  const catalogue::MiddleSettings m = catalogue::middle_settings(row);
  EXPECT_EQ(m.slider[0], 500);
  EXPECT_EQ(m.slider[1], 500);
  EXPECT_EQ(m.style1, 8);
  EXPECT_EQ(m.style2, 3);
  EXPECT_EQ(m.flag[0], 0);
}

}  // namespace filter_catalogue_test
