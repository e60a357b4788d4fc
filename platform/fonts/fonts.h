/* Font services: the small part of a desktop font system the engine needs.
 *
 * - A font record names a face and gives its size and style. Faces are found
 *   through fontconfig (a name it does not know gives its default face) and
 *   drawn with FreeType; a bold or italic record whose face has no such style
 *   gets a synthetic one. A record without a face name (an all-zero record
 *   among them) means the system's default face, SF_DEFAULT_FACE, as a zeroed
 *   font record does on desktop systems.
 * - Texts are UTF-8. A byte that does not begin a valid UTF-8 sequence is read
 *   as one Windows-1252 character, so texts of older callers still draw.
 * - A text is laid out in lines broken at CR, LF or CR LF; each line is the
 *   cell height (ascent + descent) high, glyphs advance by their hinted
 *   widths, without kerning. The text's box is the widest line by all lines;
 *   it grows to the right for ink that reaches past the last advance, and a
 *   first glyph whose ink starts left of the pen moves right into the box.
 * - There is no font dialog on this platform: sf_choose_font answers as a
 *   cancelled dialog does, unless the host (or a test) has set a dialog.
 * Main thread only. */
#ifndef MORLITH_FONTS_H
#define MORLITH_FONTS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Heights in pixels, with the sign rule of desktop font records: above 0 the
 * cell height (ascent + descent), below 0 the character height (the em); 0
 * asks for the default (a 16-pixel cell). Magnitudes above SF_MAX_HEIGHT are
 * taken as SF_MAX_HEIGHT. */
enum { SF_DEFAULT_CELL_HEIGHT = 16, SF_MAX_HEIGHT = 4096 };
/* Weights 1..1000 (400 normal, 700 bold); 0 is normal, values outside are
 * clamped. A face lighter than 600 drawn at 600 or more is emboldened. */
enum { SF_WEIGHT_NORMAL = 400, SF_WEIGHT_SYNTHETIC_BOLD = 600 };
enum { SF_FACE_NAME_SIZE = 32 };
/* The face of a record without a face name. */
#define SF_DEFAULT_FACE "DejaVu Sans"

typedef struct SfFont {
  int32_t height;
  int32_t weight;
  uint8_t italic;     /* non-zero: italic */
  uint8_t underline;  /* non-zero: a rule below the baseline of each line */
  uint8_t strike_out; /* non-zero: a rule through each line */
  char face_name[SF_FACE_NAME_SIZE]; /* zero-terminated family name; empty: SF_DEFAULT_FACE */
} SfFont;

/* The next character of a text: returns its code point and puts the number of
 * bytes it takes (1..4) into *bytes; at the terminator 0 and *bytes 0. A
 * well-formed UTF-8 sequence (no overlong form, no surrogate, at most
 * U+10FFFF) is one character; any other byte is one Windows-1252 character
 * (its five unassigned bytes keep their own value). Null text: 0. */
uint32_t sf_next_char(const char* text, size_t* bytes);

/* The size of the text's box in the font. 1 on success (a text of nothing
 * but characters without ink or advance measures 0 wide); 0, with the outputs
 * untouched, for a null or empty text, a null font or a face that cannot be
 * had. */
int32_t sf_measure_text(const SfFont* font, const char* text, int32_t* width, int32_t* height);

/* Renders the coverage (0..255) of the text, its box's top-left at (x, y) of
 * a w x h plane of one byte a pixel (rows `row` bytes apart), clipped to the
 * plane and to the text's box; where glyphs overlap the larger coverage
 * stays. antialias 0 draws whole pixels only (coverage 0 or 255). Underline
 * and strike-out rules are full coverage across each line's advance. Results
 * as sf_measure_text; bad planes give 0 with the plane untouched. */
int32_t sf_render_text(const SfFont* font, const char* text, int32_t x, int32_t y,
                       int32_t antialias, uint8_t* plane, int32_t w, int32_t h, int32_t row);

/* ---- the font dialog --------------------------------------------------- */

/* Dialog flags and failure codes, with the values desktop systems give them. */
enum { SF_CF_SCREENFONTS = 0x0001, SF_CF_INITTOLOGFONTSTRUCT = 0x0040 };
enum {
  SF_CDERR_STRUCTSIZE = 0x0001,
  SF_CDERR_INITIALIZATION = 0x0002,
  SF_CDERR_LOADSTRFAILURE = 0x0005,
  SF_CDERR_FINDRESFAILURE = 0x0006,
  SF_CDERR_LOADRESFAILURE = 0x0007,
  SF_CDERR_LOCKRESFAILURE = 0x0008,
  SF_CDERR_MEMALLOCFAILURE = 0x0009,
  SF_CDERR_MEMLOCKFAILURE = 0x000A,
  SF_CDERR_DIALOGFAILURE = 0xFFFF,
  SF_CFERR_NOFONTS = 0x2001,
  SF_CFERR_MAXLESSTHANMIN = 0x2002
};

typedef struct SfChooseFont {
  uint32_t struct_size; /* sizeof(SfChooseFont) */
  void* owner;          /* the owner window; may be null */
  SfFont* font;         /* in: the first choice (SF_CF_INITTOLOGFONTSTRUCT); out: the chosen font */
  uint32_t colour;      /* R | G << 8 | B << 16 */
  uint32_t flags;
} SfChooseFont;

/* A dialog the host provides: fills request->font and returns non-zero when
 * a font was chosen; returns 0 with *error 0 when the user cancelled, or with
 * a failure code. */
typedef int32_t (*SfFontDialog)(SfChooseFont* request, uint32_t* error, void* context);
/* Sets the dialog (null: none, the platform's case). */
void sf_set_font_dialog(SfFontDialog dialog, void* context);

/* Runs the dialog; without one 0, as when the user cancelled (error 0). A
 * null request, one without a font or of another size: 0 with the error
 * SF_CDERR_STRUCTSIZE. */
int32_t sf_choose_font(SfChooseFont* request);
/* The failure code of the last sf_choose_font; 0 when it succeeded or was cancelled. */
uint32_t sf_dialog_error(void);

#ifdef __cplusplus
}
#endif

#endif
