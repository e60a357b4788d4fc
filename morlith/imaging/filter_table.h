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
// the dialog shows, the range the dialog offers and how the block scales it.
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
};

// The controls of one filter, for the reference documentation and for the
// tests that run every row at the ends of its ranges.
struct FilterAbout {
  const ControlInfo* controls = nullptr;
  int32_t count = 0;
};

struct FilterRow {
  const char* name;
  FilterBlock block;  // null: not built, the name runs nothing
  FilterAbout about = {};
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

// The rows in dispatch order (filter_names.cpp); their count is the table's
// own, taken from it where it is written.
extern const FilterRow kFilterTable[];
extern const int32_t kFilterNameCount;
inline std::span<const FilterRow> filter_rows() {
  return {kFilterTable, static_cast<size_t>(kFilterNameCount)};
}

}  // namespace mrl
