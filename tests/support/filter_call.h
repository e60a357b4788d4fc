// A named filter's settings and its run through MRL_IPLImageProcess, for the
// tests that drive filter blocks end to end.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "morlith.h"
#include "morlith/imaging/filter_settings.h"
#include "support/seeded_images.h"

namespace ipltest::filter_call {

struct Settings {
  const char* name;
  int32_t slider[6] = {500, 500, 500, 500, 500, 500};
  int32_t style1 = 0, style2 = 0;
  int32_t flag[6] = {};
  int32_t variant = 5;
};

// Sliders and flags by their 1-based number: with("Oil Paint", {{1, 200}}).
inline Settings with(const char* name, std::initializer_list<std::pair<int, int32_t>> sliders = {},
                     std::initializer_list<std::pair<int, int32_t>> flags = {}, int32_t style1 = 0,
                     int32_t style2 = 0) {
  Settings s{name};
  for (const auto& [n, v] : sliders) s.slider[n - 1] = v;
  for (const auto& [n, v] : flags) s.flag[n - 1] = v;
  s.style1 = style1;
  s.style2 = style2;
  return s;
}

// Sets one control a filter row describes to v, in any record with
// slider[6], style1, style2 and flag[6] (these settings, the engine's own);
// false for the colour and the path, which are not one value.
template <class Record>
bool set_control(Record& s, mrl::Control control, int32_t v) {
  const auto n = static_cast<int32_t>(control);
  if (control <= mrl::Control::slider6) s.slider[n] = v;
  else if (control == mrl::Control::style1) s.style1 = v;
  else if (control == mrl::Control::style2) s.style2 = v;
  else if (control <= mrl::Control::flag6) s.flag[n - static_cast<int32_t>(mrl::Control::flag1)] = v;
  else return false;
  return true;
}

// Runs the filter on the current layer in the colour (40, 80, 120).
inline int32_t run(const Settings& s) {
  return MRL_IPLImageProcess(0, s.name, s.variant, s.slider[0], s.slider[1], s.slider[2], s.slider[3],
                             s.slider[4], s.slider[5], s.style1, s.style2, s.flag[0], s.flag[1], s.flag[2],
                             s.flag[3], s.flag[4], s.flag[5], 40, 80, 120, "");
}

// The colour bytes of an RGBA picture, three a pixel.
inline fixtures::Pixels rgb_of(const fixtures::Pixels& rgba) {
  fixtures::Pixels rgb(rgba.size() / 4 * 3);
  for (size_t i = 0; i < rgba.size() / 4; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  return rgb;
}

}  // namespace ipltest::filter_call
