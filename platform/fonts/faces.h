// Faces of font records: found through fontconfig, opened with FreeType once
// and kept, and sized for a record with the cell metrics and rules a line of
// text needs.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "platform/fonts/fonts.h"

namespace sfont {

struct SizedFace {
  FT_Face face = nullptr;  // sized to ppem
  int32_t ppem = 0;
  int32_t ascent = 0, descent = 0;  // pixels above and below the baseline
  int32_t cell() const { return ascent + descent; }
  // Rules as rows from the top of a line's cell, inside the cell.
  int32_t underline_top = 0, underline_rows = 0;
  int32_t strike_top = 0, strike_rows = 0;
  bool embolden = false;  // the record is bolder than the face
  bool slant = false;     // the record is italic, the face is not
};

// The record's face at its size (the default face for a record without a
// face name); false when none can be had.
bool sized_face(const SfFont& font, SizedFace& out);

}  // namespace sfont
