// The text tool, the two fonts it and the text brush draw in, their
// choosers, and the text-brush clips: one PNG picture per character.
#pragma once

#include <cstdint>

#include "platform/fonts/fonts.h"

namespace mrl {

// The imaging layer's smoothing value for antialiased text.
constexpr int32_t kSmoothText = 4;

// TextToolFont and TextBrushFont: all zero when the engine loads, which means
// the default face at the default cell height; set by the choosers or by the
// application.
struct TextFonts {
  SfFont tool{};
  SfFont brush{};
};
extern TextFonts g_text_fonts;

// A font record from the application's values: the face name cut to 31
// bytes (null or empty: the default face), flags by their low byte.
SfFont font_record(const char* face, int32_t height, int32_t weight, int32_t italic, int32_t underline,
                   int32_t strike_out);

// The font dialog with `font` as its first choice: its result. A failure
// other than a cancel leaves its text as the last error, and the dialog runs
// once more from an empty record.
int32_t choose_font(SfFont& font);
// The last-error text of a dialog failure code.
const char* font_error_text(uint32_t code);

// The text in TextToolFont, (r, g, b) opaque, with its box's top-left at
// (x, y), into the current layer through the coverage; smooth antialiases.
void draw_text(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, const char* text, bool smooth);

// The clip of character i of the text is folder/clip<i>.png: the character in
// TextBrushFont and (r, g, b), as wide as the character (1 pixel when it has
// no width, then transparent) and as high as "W", at 3937 pixels per metre.
void build_text_brush_clips(int32_t r, int32_t g, int32_t b, const char* text, const char* folder);

}  // namespace mrl
