// Lines of text in a sized face: where each glyph goes, the box they fill,
// and their coverage rendered into a byte plane.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/fonts/faces.h"
#include "platform/fonts/fonts.h"

namespace sfont {

namespace {

// Hinted outlines for both renderings, so that a text takes the same place
// whether it is drawn smooth or in whole pixels.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
// Boxes are kept well inside 32-bit pixel arithmetic.
constexpr int64_t kMaxExtent = int64_t(1) << 30;

std::mutex g_lock;

struct Placed {
  FT_UInt glyph;
  int64_t x;  // the glyph's origin from its line's start, pixels
  int64_t line;
};

struct Layout {
  std::vector<Placed> glyphs;
  std::vector<int64_t> advance;  // each line's advance, pixels
  int64_t shift = 0;             // moves ink that starts left of the pen into the box
  int64_t width = 0, height = 0;
};

// Loads a glyph's outline into the face's slot with the synthetic styles.
bool load_glyph(const SizedFace& f, FT_UInt glyph) {
  if (FT_Load_Glyph(f.face, glyph, kLoadFlags) != 0) return false;
  FT_GlyphSlot slot = f.face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (f.embolden) FT_GlyphSlot_Embolden(slot);
  if (f.slant) FT_GlyphSlot_Oblique(slot);
  return true;
}

int64_t floor_px(FT_Pos v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
int64_t ceil_px(FT_Pos v) { return -floor_px(-v); }

Layout lay_out(const SizedFace& f, const char* text) {
  Layout out;
  int64_t pen = 0;  // 26.6
  int64_t line = 0, least_left = 0, most_right = 0;
  auto end_line = [&] {
    const int64_t adv = (pen + 32) >> 6;
    out.advance.push_back(adv);
    most_right = std::max(most_right, adv);
    pen = 0;
    ++line;
  };
  for (const char* s = text; *s;) {
    size_t n = 0;
    const uint32_t cp = sf_next_char(s, &n);
    s += n;
    if (cp == '\r' || cp == '\n') {
      if (cp == '\r' && *s == '\n') ++s;
      end_line();
      continue;
    }
    const FT_UInt glyph = FT_Get_Char_Index(f.face, cp);
    if (!load_glyph(f, glyph)) continue;
    FT_GlyphSlot slot = f.face->glyph;
    const int64_t origin = (pen + 32) >> 6;
    if (slot->outline.n_points > 0) {
      FT_BBox box;
      FT_Outline_Get_CBox(&slot->outline, &box);
      least_left = std::min(least_left, origin + floor_px(box.xMin));
      most_right = std::max(most_right, origin + ceil_px(box.xMax));
    }
    out.glyphs.push_back({glyph, origin, line});
    pen = std::min<int64_t>(pen + slot->advance.x, kMaxExtent * 64);
  }
  end_line();
  out.shift = -least_left;
  out.width = std::min(most_right + out.shift, kMaxExtent);
  out.height = std::min(line * f.cell(), kMaxExtent);
  return out;
}

bool usable(const SfFont* font, const char* text, SizedFace& f) {
  return font && text && *text && sized_face(*font, f);
}

// Full coverage over [x0, x1) x [y0, y1), cut to the clip.
void fill_rows(uint8_t* plane, int32_t row, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const int64_t clip[4]) {
  x0 = std::max(x0, clip[0]), y0 = std::max(y0, clip[1]);
  x1 = std::min(x1, clip[2]), y1 = std::min(y1, clip[3]);
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) plane[y * row + x] = 255;
}

void blit(const FT_Bitmap& bm, int64_t left, int64_t top, uint8_t* plane, int32_t row, const int64_t clip[4]) {
  const int64_t pitch = bm.pitch < 0 ? -int64_t(bm.pitch) : bm.pitch;
  const int64_t y0 = std::max<int64_t>(top, clip[1]), y1 = std::min<int64_t>(top + bm.rows, clip[3]);
  const int64_t x0 = std::max<int64_t>(left, clip[0]), x1 = std::min<int64_t>(left + bm.width, clip[2]);
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  for (int64_t y = y0; y < y1; ++y) {
    // A negative pitch stores the bottom row first.
    const int64_t r = bm.pitch < 0 ? int64_t(bm.rows) - 1 - (y - top) : y - top;
    const uint8_t* src = bm.buffer + r * pitch;
    uint8_t* dst = plane + y * row;
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t i = x - left;
      const uint8_t c = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0)
                                                             : src[i];
      dst[x] = std::max(dst[x], c);
    }
  }
}

}  // namespace

}  // namespace sfont

extern "C" {

int32_t sf_measure_text(const SfFont* font, const char* text, int32_t* width, int32_t* height) {
  const std::lock_guard<std::mutex> hold(sfont::g_lock);
  sfont::SizedFace f;
  if (!sfont::usable(font, text, f)) return 0;
  const sfont::Layout l = sfont::lay_out(f, text);
  if (width) *width = int32_t(l.width);
  if (height) *height = int32_t(l.height);
  return 1;
}

int32_t sf_render_text(const SfFont* font, const char* text, int32_t x, int32_t y, int32_t antialias,
                       uint8_t* plane, int32_t w, int32_t h, int32_t row) {
  if (!plane || w <= 0 || h <= 0 || row < w) return 0;
  const std::lock_guard<std::mutex> hold(sfont::g_lock);
  sfont::SizedFace f;
  if (!sfont::usable(font, text, f)) return 0;
  const sfont::Layout l = sfont::lay_out(f, text);
  // The plane and the text's box.
  const int64_t clip[4] = {std::max<int64_t>(x, 0), std::max<int64_t>(y, 0), std::min<int64_t>(int64_t(x) + l.width, w),
                           std::min<int64_t>(int64_t(y) + l.height, h)};
  if (clip[0] >= clip[2] || clip[1] >= clip[3]) return 1;
  const FT_Render_Mode mode = antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  const int64_t left = int64_t(x) + l.shift;
  for (const sfont::Placed& g : l.glyphs) {
    const int64_t line_top = int64_t(y) + g.line * f.cell();
    if (line_top >= clip[3] || line_top + f.cell() <= clip[1]) continue;
    if (!sfont::load_glyph(f, g.glyph) || FT_Render_Glyph(f.face->glyph, mode) != 0) continue;
    const FT_GlyphSlot slot = f.face->glyph;
    sfont::blit(slot->bitmap, left + g.x + slot->bitmap_left, line_top + f.ascent - slot->bitmap_top, plane, row,
                clip);
  }
  for (size_t i = 0; i < l.advance.size(); ++i) {
    const int64_t line_top = int64_t(y) + int64_t(i) * f.cell();
    const int64_t x1 = left + l.advance[i];
    if (font->underline)
      sfont::fill_rows(plane, row, left, line_top + f.underline_top, x1, line_top + f.underline_top + f.underline_rows,
                       clip);
    if (font->strike_out)
      sfont::fill_rows(plane, row, left, line_top + f.strike_top, x1, line_top + f.strike_top + f.strike_rows, clip);
  }
  return 1;
}

}  // extern "C"
