// The filter catalogue: every row of the dispatcher table with its family,
// its controls (range, scaling, meaning) and what it needs, as a Markdown
// page of the API reference; and, for the pictures, the fixed test picture
// and each filter's effect on it at its middle settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morlith/imaging/filter_table.h"

namespace catalogue {

// Side of the test picture and of every filter's picture.
constexpr int32_t kPictureSide = 96;

// The picture file of row n (1-based) and of the test picture.
std::string picture_name(int32_t row);
inline const char* kTestPictureName = "filter-test-picture.png";

// The Markdown page; with pictures, each entry shows its picture file.
std::string markdown(bool pictures);

// The fixed test picture: RGBA32, kPictureSide x kPictureSide.
std::vector<uint8_t> test_picture();

// The dialog's values a picture is made with: every slider and style at the
// middle of its described range (sliders without one at 500), flags clear.
struct MiddleSettings {
  int32_t slider[6] = {500, 500, 500, 500, 500, 500};
  int32_t style1 = 0, style2 = 0;
  int32_t flag[6] = {};
};
MiddleSettings middle_settings(const mrl::FilterRow& row);

}  // namespace catalogue
