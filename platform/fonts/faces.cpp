#include "platform/fonts/faces.h"

#include <fontconfig/fontconfig.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace sfont {

namespace {

// Open faces kept by what the record asks for; a painting session uses a few.
constexpr size_t kKeptFaces = 16;

struct KeptFace {
  std::string name;
  int32_t weight;
  bool italic;
  FT_Face face;  // null: fontconfig found nothing usable for this request
};

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

int32_t record_weight(int32_t w) { return w <= 0 ? SF_WEIGHT_NORMAL : std::min(w, 1000); }

// The file and face index fontconfig picks for a family, weight and slant:
// its best match, a default face for a family it does not know.
FT_Face open_face(const std::string& name, int32_t weight, bool italic) {
  static const bool fc_ready = FcInit() == FcTrue;
  if (!fc_ready || !library()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FT_Face face = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FT_New_Face(library(), reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
  }
  if (match) FcPatternDestroy(match);
  // Outlines only: bitmap faces cannot be sized, emboldened or slanted freely.
  if (face && !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  return face;
}

FT_Face kept_face(const std::string& name, int32_t weight, bool italic) {
  static std::vector<KeptFace> kept;
  for (const KeptFace& k : kept)
    if (k.name == name && k.weight == weight && k.italic == italic) return k.face;
  if (kept.size() == kKeptFaces) {
    if (kept.front().face) FT_Done_Face(kept.front().face);
    kept.erase(kept.begin());
  }
  kept.push_back({name, weight, italic, open_face(name, weight, italic)});
  return kept.back().face;
}

int64_t round_div(int64_t num, int64_t den) {
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

}  // namespace

bool sized_face(const SfFont& font, SizedFace& out) {
  const size_t len = strnlen(font.face_name, SF_FACE_NAME_SIZE);
  const std::string name = len == 0 ? std::string(SF_DEFAULT_FACE) : std::string(font.face_name, len);
  const int32_t weight = record_weight(font.weight);
  const bool italic = font.italic != 0;
  FT_Face face = kept_face(name, weight, italic);
  if (!face || face->units_per_EM == 0) return false;

  // Cell metrics as desktop font mappers take them: the OS/2 table's
  // Windows ascent and descent, else the face's own.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  int64_t asc_units = face->ascender, desc_units = -int64_t(face->descender);
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    asc_units = os2->usWinAscent;
    desc_units = os2->usWinDescent;
  }
  if (asc_units + desc_units <= 0) asc_units = face->units_per_EM, desc_units = 0;
  const int64_t upem = face->units_per_EM;

  int64_t h = font.height;
  if (h == 0) h = SF_DEFAULT_CELL_HEIGHT;
  h = std::clamp<int64_t>(h, -SF_MAX_HEIGHT, SF_MAX_HEIGHT);
  const int64_t ppem = std::clamp<int64_t>(h > 0 ? round_div(h * upem, asc_units + desc_units) : -h, 1,
                                           SF_MAX_HEIGHT);
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0) return false;

  out = SizedFace{};
  out.face = face;
  out.ppem = int32_t(ppem);
  if (h > 0) {
    // A cell height is met exactly, split as the face splits its cell.
    out.ascent = int32_t(round_div(h * asc_units, asc_units + desc_units));
    out.descent = int32_t(h) - out.ascent;
  } else {
    out.ascent = int32_t(round_div(asc_units * ppem, upem));
    out.descent = int32_t(round_div(desc_units * ppem, upem));
  }
  if (out.cell() <= 0) out.ascent = 1, out.descent = 0;
  const int32_t cell = out.cell();

  auto px = [&](int64_t units) { return int32_t(round_div(units * ppem, upem)); };
  // Underline: centred on the face's underline position below the baseline.
  const int32_t ul_rows = std::clamp(px(face->underline_thickness), 1, cell);
  const int32_t ul_drop = std::max(1, px(-int64_t(face->underline_position)));
  out.underline_rows = ul_rows;
  out.underline_top = std::clamp(out.ascent + ul_drop - ul_rows / 2, 0, cell - ul_rows);
  // Strike-out: the OS/2 stroke (its top above the baseline), else a rule a
  // quarter of the em above the baseline as thick as the underline.
  int32_t st_rows = ul_rows, st_rise = std::max(1, out.ppem / 4);
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    st_rows = std::clamp(px(os2->yStrikeoutSize), 1, cell);
    st_rise = px(os2->yStrikeoutPosition);
  }
  out.strike_rows = st_rows;
  out.strike_top = std::clamp(out.ascent - st_rise, 0, cell - st_rows);

  int32_t face_weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0) face_weight = os2->usWeightClass;
  out.embolden = weight >= SF_WEIGHT_SYNTHETIC_BOLD && face_weight < SF_WEIGHT_SYNTHETIC_BOLD;
  out.slant = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  return true;
}

}  // namespace sfont
