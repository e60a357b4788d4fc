// The selection tools: the mask ellipse and rectangle, combined into the mask
// as a grey image, and the magic wand in its eight modes.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/core/probes/probes.h"
#include "morlith/imaging/tools/tool_values.h"
#include "morlith/imaging/tools/tools.h"
#include "libraries/isl/drawing.h"
#include "libraries/isl/fills.h"

namespace mrl {

namespace {

// Draws the shape in grey v into a zeroed page RGB24 image and, when that
// succeeds, combines the image into the mask.
template <class Draw>
void mask_shape(int32_t strength_pct, int32_t invert, const char* combine, Draw&& draw) {
  // With no current layer or no ready mask, nothing is drawn and the undo canvas is not
  // invalidated.
  if (!current_layer() || !mask_ready()) return;
  // v is both the grey drawn into the image and the amount passed to combine_mask.
  const int32_t v = percent_to_byte(strength_pct);
  const HeapBytes img = page_scratch(3);
  if (!img) return;
  const int32_t w = g_page.width, h = g_page.height;
  // The callback gets an equal-channel grey with alpha 0. The image is combined only when drawing
  // reports success, but the canvas is invalidated either way.
  if (draw(img.get(), w, h, pack_rgba(v, v, v, 0)))
    combine_mask(img.get(), int64_t(w) * 3, invert == 1, v, combine_mode_from_name(combine));
  MRL_InvalidateDirtyUndoCanvas();
}

struct Span {
  int32_t lo, hi;
};
// Orders two coordinates, so corners may be given in any order: span(9, 3) is {3, 9}.
Span span(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }

// ---- the wand's modes

struct WandContext {
  uint8_t* img;          // the tool's copy of the current layer
  int32_t x, y;
  int32_t tolerance;     // the dialog's value
  int32_t v;             // mask amount
  std::optional<uint32_t> marker;
  // Points at the picked pixel in the RGBA32 copy, whose rows are width x 4 bytes. At width 100,
  // (2, 1) is offset (1 x 100 + 2) x 4 = 408.
  const uint8_t* picked() const { return img + (int64_t(y) * g_page.width + x) * 4; }
  int32_t range() const { return range_tolerance_of(tolerance); }
};

// Marks the pixels a byte mask of the region holds (built without a marker).
void mark_region(const WandContext& c, bool connected) {
  // Used when no free marker colour exists. A 0/1 mask of pixels matching the picked colour within
  // tolerance is built, either connected to the seed or anywhere. It is marked only when the match
  // succeeds.
  const HeapBytes mask = page_scratch(1);
  if (!mask) return;
  if (IS3GetColorMatchMaskFromImage(c.img, g_page.width, g_page.height, 4, g_page.width * 4, c.x, c.y,
                                    0x00FFFFFFu, 1, colour_tolerance(c.tolerance), mask.get(), g_page.width,
                                    connected ? 0u : IS_MATCH_ANYWHERE))
    mark_flood(mask.get(), c.v);
}

void mark_marker(const WandContext& c) {
  // The marker holds R in its low byte, G in the next and B in the third: 0x00302010 splits into r
  // 0x10, g 0x20, b 0x30.
  const uint32_t m = *c.marker;
  mark_rgba_color(c.img, int32_t(m & 0xFF), int32_t((m >> 8) & 0xFF), int32_t((m >> 16) & 0xFF), c.v);
}

void wand_non_connected(const WandContext& c) {
  // Pixels matching the picked colour are replaced by the marker, then pixels of the marker colour
  // are marked. Because free_marker picks a colour the page lacks, only replaced pixels match.
  if (!c.marker) return mark_region(c, false);
  if (IS3ColorReplaceImage(c.img, g_page.width, g_page.height, 4, g_page.width * 4, pixel_colour(c.picked()),
                           *c.marker, colour_tolerance(c.tolerance), 0))
    mark_marker(c);
}

void wand_connected(const WandContext& c) {
  if (!c.marker) return mark_region(c, true);
  // The flood fill tags only the region connected to (x, y). The marked region is then found by
  // its marker colour, as in the non-connected mode.
  if (IS3FloodFillImage(c.img, g_page.width, g_page.height, 4, g_page.width * 4, c.x, c.y, *c.marker, 1,
                        colour_tolerance(c.tolerance), 0))
    mark_marker(c);
}

void wand_color_range(const WandContext& c) {
  const uint8_t* p = c.picked();
  mark_color_range(c.img, p[0], p[1], p[2], c.range(), c.v);
}

void wand_luminance_range(const WandContext& c) {
  const uint8_t* p = c.picked();
  mark_luminance_range(c.img, p[0], p[1], p[2], c.range(), c.v);
}

void wand_hue_range(const WandContext& c) {
  const uint8_t* p = c.picked();
  mark_hue_range(c.img, p[0], p[1], p[2], c.range(), c.v);
}

void wand_hsl_range(const WandContext& c) {
  const uint8_t* p = c.picked();
  // HSL tolerance is scaled directly rather than through range_tolerance_of. A tolerance of 5000
  // gives 0.1 each for hue, saturation and lightness.
  const double t = double(c.tolerance) * 0.00002;
  mark_hsl_range(c.img, p[0], p[1], p[2], t, t, t, c.v);
}

void wand_alpha_connected(const WandContext& c) {
  const HeapBytes grey = page_scratch(3);
  const HeapBytes mask = page_scratch(1);
  if (!grey || !mask) return;
  // The layer's alpha is read into an RGB24 image, so the match from the seed compares alpha
  // rather than colour.
  get_rgb24_from_alpha(grey.get(), int64_t(g_page.width) * 3, current_layer());
  IS3GetColorMatchMaskFromImage(grey.get(), g_page.width, g_page.height, 3, g_page.width * 3, c.x, c.y,
                                0xff0000ffu, 1, colour_tolerance(c.tolerance), mask.get(), g_page.width, 0);
  mark_flood(mask.get(), c.v);
}

void wand_alpha_non_connected(const WandContext& c) {
  // The channel value at the seed is shifted right by 8 to give the byte that mark_alpha_range
  // compares against.
  const int32_t alpha = static_cast<int32_t>(current_channel(c.x, c.y, 3) >> 8);
  mark_alpha_range(c.img, alpha, c.range(), c.v);
}

struct WandMode {
  const char* name;
  void (*run)(const WandContext& c);
  bool needs_marker;
};

// Looked up by exact, case-sensitive name. Only the two colour-replacing modes ask for a marker.
constexpr WandMode kWandModes[] = {
    {"Non-connected", wand_non_connected, true},
    {"Connected", wand_connected, true},
    {"Color Range", wand_color_range, false},
    {"Luminance Range", wand_luminance_range, false},
    {"Hue Range", wand_hue_range, false},
    {"HSL Range", wand_hsl_range, false},
    {"Alpha Connected", wand_alpha_connected, false},
    {"Alpha Non-connected", wand_alpha_non_connected, false},
};

// A null or unknown name gives null, and the callers then run no mode.
const WandMode* wand_mode(const char* name) {
  if (name)
    for (const WandMode& m : kWandModes)
      if (std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

}  // namespace

void mask_ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength_pct, int32_t invert,
                  const char* combine) {
  const Span sx = span(x0, x1), sy = span(y0, y1);
  const int32_t rx = ellipse_radius(sx.lo, sx.hi), ry = ellipse_radius(sy.lo, sy.hi);
  // The centre is the low edge plus the radius, added in 64 bits before narrowing to int32.
  const ISPoint centre{static_cast<int32_t>(int64_t(sx.lo) + rx), static_cast<int32_t>(int64_t(sy.lo) + ry)};
  mask_shape(strength_pct, invert, combine, [&](uint8_t* img, int32_t w, int32_t h, uint32_t grey) {
    return IS3DrawEllipseOnImage(img, w, h, 3, w * 3, grey, &centre, rx, ry, 1, 1.0, 0, 0, 2) != 0;
  });
}

void mask_rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength_pct, int32_t invert,
                    const char* combine) {
  const Span sx = span(x0, x1), sy = span(y0, y1);
  // The ordered spans give left, top, right and bottom.
  const ISRect rect{sx.lo, sy.lo, sx.hi, sy.hi};
  mask_shape(strength_pct, invert, combine, [&](uint8_t* img, int32_t w, int32_t h, uint32_t grey) {
    return IS3FillTransparentRectOnImage(img, w, h, 3, w * 3, &rect, grey, 1.0, 0) != 0;
  });
}

void mask_wand_image(uint8_t* img, int32_t x, int32_t y, int32_t tolerance, int32_t strength_pct,
                     const char* mode, std::optional<uint32_t> marker) {
  const WandMode* m = wand_mode(mode);
  if (m) m->run(WandContext{img, x, y, tolerance, percent_to_byte(strength_pct), marker});
}

void mask_wand(int32_t x, int32_t y, int32_t tolerance, int32_t strength_pct, const char* mode) {
  if (!current_layer() || !mask_ready()) return;
  // A seed outside the page returns before any buffer is made, so picked() always addresses a
  // pixel inside the copy.
  if (x < 0 || y < 0 || x >= g_page.width || y >= g_page.height) return;
  // The tool buffer is filled from the current layer. Markers change only this copy, and nothing
  // here loads it back into the layer.
  const ToolBuffer src(g_imaging.tool_src32, ToolBuffer::Fill::from_layer);
  if (!src.get()) return;
  const WandMode* m = wand_mode(mode);
  // The page is searched for an unused colour only for modes that need one. An unknown mode finds
  // no marker, runs nothing, but still invalidates the canvas.
  const std::optional<uint32_t> marker = (m && m->needs_marker) ? free_marker(src.get()) : std::nullopt;
  mask_wand_image(src.get(), x, y, tolerance, strength_pct, mode, marker);
  MRL_InvalidateDirtyUndoCanvas();
}

}  // namespace mrl

extern "C" {

void MRL_IPLMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength, int32_t invert,
                        const char* combine) {
  mrl::guarded_void("IPLMaskEllipse Excpt",
                    [&] { mrl::mask_ellipse(x0, y0, x1, y1, strength, invert, combine); });
}

void MRL_IPLMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength, int32_t invert,
                          const char* combine) {
  mrl::guarded_void("IPLMaskRectangle Excpt",
                    [&] { mrl::mask_rectangle(x0, y0, x1, y1, strength, invert, combine); });
}

void MRL_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t strength, const char* mode) {
  mrl::guarded_void("IPLMaskWand Excpt", [&] { mrl::mask_wand(x, y, tolerance, strength, mode); });
}

}  // extern "C"
