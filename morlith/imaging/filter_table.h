// The filter names of the dispatcher in dispatch order, each with its block
// and, optionally, a description of the controls the block reads. A family
// of filters adds its blocks by filling in its rows; a row without a block
// behaves as an unknown name. Names that share a block name the same function,
// so the block runs at each of their places in the order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "morlith/imaging/filter_settings.h"

namespace mrl {

using FilterBlock = void (*)(FilterRun& run);

// One control of the filter dialog that a block reads: which value, the label
// the dialog shows, the range the dialog offers, how the block scales it and,
// where the label does not say it, what the values mean (the catalogue prints
// it).
enum class Scaling : uint8_t {
  raw,       // the integer as passed (styles, flags, colour channels)
  pct,       // slider_pct: x 0.1
  fraction,  // slider_fraction: x 0.001 (the in-house kernels)
};
struct ControlInfo {
  Control control;
  const char* label;
  int32_t lo = 0, hi = 1000;  // the dialog's range of the raw value
  Scaling scaling = Scaling::pct;
  const char* meaning = nullptr;
};

// Meanings that several rows' controls share.
inline constexpr const char* kBlendModeCodeMeaning =
    "a blend-mode code: 0 Normal, 1 Multiply, 2 Screen, 3 Darken, 4 Lighten, 5 Difference, 6 Negation, "
    "7 Exclusion, 8 AND, 9 OR, 10 XOR, 11 Overlay, 12 Hard Light, 13 Soft Light, 14 Dodge, 15 Burn, "
    "16 Reflect, 17 Glow, 18 Add, 19 Subtract, 20 Color, 21 Hard Color, 22 Colorize, 23 HSL Hue, "
    "24 HSL Sat, 25 HSL Lum, 26 HSL Color";
// The opacity of a merge by blend mode, from a slider read as a percentage.
inline constexpr const char* kMergeOpacityMeaning = "the merge's opacity, 0..100 % (percent x 2.559: 0..255)";

// Meanings of the photo-pop chain's and the pencils' controls, shared by the
// tone, artistic and stylize families: the in-house "Hyper Contrast" curve at
// a strength of value / 1000, and the saturation factor of a percentage.
inline constexpr const char* kContrastCurveMeaning =
    "the strength of the contrast curve, 0..1 (the raw value / 1000): low strengths flatten the "
    "mid-tones, about 0.25 keeps them, higher ones push the colours to black and white";
inline constexpr const char* kSaturationFactorMeaning =
    "the saturation: 50 keeps it; above, up to three times the distance from grey at 100; below, "
    "grey at 33.3 and the opposite hues, twice as far, at 0";
inline constexpr const char* kSuperContrastMeaning =
    "on: one more contrast pass first, at strength 0.001, which softens the mid-tones a little";

// The controls of one filter, for the reference documentation and for the
// tests that run every row at the ends of its ranges.
struct FilterAbout {
  const ControlInfo* controls = nullptr;
  int32_t count = 0;
};

// What a filter needs besides the current layer and the two filter buffers
// (a file is a control of its own, Control::path).
enum FilterNeeds : uint8_t {
  kNeedsNothing = 0,
  kNeedsWorkBuffer = 1,    // keeps or reads work buffer style1 (0..3) between runs
  kNeedsClipboard = 2,     // the clipboard's image
  kNeedsScratchLayer = 4,  // slot 255, the scratch layer
  kWritesMask = 8,         // writes the selection mask, not the layer
};

struct FilterRow {
  const char* name;
  FilterBlock block;  // null: not built, the name runs nothing
  FilterAbout about = {};
  uint8_t needs = kNeedsNothing;
};

// The families of filters: consecutive runs of rows, 1-based and inclusive,
// in table order, together covering every row once.
struct FilterFamily {
  const char* name;
  int32_t first, last;
};

// Describes a row's controls in place: {"Blur", BlockBlur, about(kBlurControls)}.
template <int32_t N>
constexpr FilterAbout about(const ControlInfo (&controls)[N]) {
  return FilterAbout{controls, N};
}
template <size_t N>
constexpr FilterAbout about(const std::array<ControlInfo, N>& controls) {
  return FilterAbout{controls.data(), static_cast<int32_t>(N)};
}

// The controls of a shared step (listed once, beside the step) followed by a
// block's own, for a block that runs the step and reads more.
template <size_t N, size_t M>
constexpr std::array<ControlInfo, N + M> joined_controls(const ControlInfo (&shared)[N],
                                                         const ControlInfo (&own)[M]) {
  std::array<ControlInfo, N + M> list{};
  for (size_t i = 0; i < N; ++i) list[i] = shared[i];
  for (size_t i = 0; i < M; ++i) list[N + i] = own[i];
  return list;
}

// The rows in dispatch order and the families (filter_names.cpp); their
// counts are the tables' own, taken from them where they are written.
extern const FilterRow kFilterTable[];
extern const int32_t kFilterNameCount;
inline std::span<const FilterRow> filter_rows() {
  return {kFilterTable, static_cast<size_t>(kFilterNameCount)};
}
extern const FilterFamily kFilterFamilies[];
extern const int32_t kFilterFamilyCount;
inline std::span<const FilterFamily> filter_families() {
  return {kFilterFamilies, static_cast<size_t>(kFilterFamilyCount)};
}

}  // namespace mrl
