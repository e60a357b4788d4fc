// The two fonts of the text tools and their choosers. This platform has no
// font dialog of its own: the choosers answer as a cancelled dialog would
// unless the host has set one, and the application sets the fonts itself.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/imaging/tools/text_tools.h"

namespace mrl {

// The tool and brush fonts. reset_text_fonts sets both back to value-initialised records.
TextFonts g_text_fonts;

namespace {

// The fonts as the library loads them, and no font dialog of the host's.
void reset_text_fonts() {
  g_text_fonts = TextFonts{};
  sf_set_font_dialog(nullptr, nullptr);
}

// Registers the fonts with the engine state at imaging layer order 20, with reset_text_fonts as
// the reset and g_text_fonts as held data. The bool exists only so that the call runs during
// static initialisation.
const bool g_text_fonts_registered =
    own_state("text fonts", StateLayer::imaging, 20, reset_text_fonts, {held(g_text_fonts)});

struct FontError {
  uint32_t code;
  const char* text;
};
// Maps dialog error codes to failure text. font_error_text falls back to a generic text for any
// code not in this list.
constexpr FontError kFontErrors[] = {
    {SF_CDERR_DIALOGFAILURE, "Font Err: CDERR_DIALOGFAILURE"},
    {SF_CDERR_FINDRESFAILURE, "Font Err: CDERR_FINDRESFAILURE"},
    {SF_CDERR_INITIALIZATION, "Font Err: CDERR_INITIALIZATION"},
    {SF_CDERR_LOADRESFAILURE, "Font Err: CDERR_LOADRESFAILURE"},
    {SF_CDERR_LOADSTRFAILURE, "Font Err: CDERR_LOADSTRFAILURE"},
    {SF_CDERR_LOCKRESFAILURE, "Font Err: CDERR_LOCKRESFAILURE"},
    {SF_CDERR_MEMALLOCFAILURE, "Font Err: CDERR_MEMALLOCFAILURE"},
    {SF_CDERR_MEMLOCKFAILURE, "Font Err: CDERR_MEMLOCKFAILURE"},
    {SF_CFERR_NOFONTS, "Font Err: CFERR_NOFONTS"},
    {SF_CFERR_MAXLESSTHANMIN, "Font Err: CFERR_MAXLESSTHANMIN"},
};

// The request is zeroed, sized, owned by the page window and points at the caller's record. The
// dialog's return value is passed back unchanged.
int32_t run_dialog(SfFont& font, uint32_t flags) {
  SfChooseFont request{};
  request.struct_size = sizeof request;
  request.owner = g_page.window;
  request.font = &font;
  request.colour = 0;
  request.flags = flags;
  return sf_choose_font(&request);
}

}  // namespace

SfFont font_record(const char* face, int32_t height, int32_t weight, int32_t italic, int32_t underline,
                   int32_t strike_out) {
  SfFont f{};
  f.height = height;
  f.weight = weight;
  f.italic = flag_byte(italic);
  f.underline = flag_byte(underline);
  f.strike_out = flag_byte(strike_out);
  // f is zeroed and at most SF_FACE_NAME_SIZE - 1 bytes are copied, so the name always ends in a
  // zero byte. Longer names are cut short.
  if (face) std::memcpy(f.face_name, face, strnlen(face, SF_FACE_NAME_SIZE - 1));
  return f;
}

const char* font_error_text(uint32_t code) {
  for (const FontError& e : kFontErrors)
    if (e.code == code) return e.text;
  return "Font Err: Other Error";
}

int32_t choose_font(SfFont& font) {
  // The first attempt starts from the current record. Any non-zero result is returned as it
  // stands.
  if (const int32_t chosen = run_dialog(font, SF_CF_SCREENFONTS | SF_CF_INITTOLOGFONTSTRUCT)) return chosen;
  const uint32_t code = sf_dialog_error();
  if (code == 0) return 0;  // cancelled
  set_last_error(font_error_text(code));
  // After an error, the text is recorded and the dialog is tried once more from a blank record
  // without the initialise flag. Its result is returned, even if it fails again.
  font = SfFont{};
  return run_dialog(font, SF_CF_SCREENFONTS);
}

}  // namespace mrl

extern "C" {

int32_t MRL_ChooseFont(void) { return mrl::choose_font(mrl::g_text_fonts.tool); }

int32_t MRL_ChooseTextBrushFont(void) { return mrl::choose_font(mrl::g_text_fonts.brush); }

void MRL_SetTextToolFont(const char* face, int32_t height, int32_t weight, int32_t italic, int32_t underline,
                         int32_t strike_out) {
  mrl::g_text_fonts.tool = mrl::font_record(face, height, weight, italic, underline, strike_out);
}

void MRL_SetTextBrushFont(const char* face, int32_t height, int32_t weight, int32_t italic, int32_t underline,
                          int32_t strike_out) {
  mrl::g_text_fonts.brush = mrl::font_record(face, height, weight, italic, underline, strike_out);
}

}  // extern "C"
