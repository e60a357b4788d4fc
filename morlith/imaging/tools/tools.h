// The one-step tools on the current layer and the selection mask: flood fill,
// rectangle, ellipse, gradient, mask shapes, magic wand and move. Each works
// on a page-sized RGBA32 image of the imaging layer and writes the result back
// through the texture and mask coverage or merges it in "Normal" mode. None
// does anything without a current layer with pixels.
#pragma once

#include <cstdint>
#include <optional>

namespace mrl {

// A colour of no pixel of the page image, as R | G << 8 | B << 16; none when
// the image holds all 16,777,216 colours.
std::optional<uint32_t> free_marker(const uint8_t* rgba32);

// ---- flood fill
struct FloodFillRequest {
  int32_t r = 0, g = 0, b = 0;  // fill colour
  int32_t x = 0, y = 0;         // seed
  int32_t tolerance = 0;        // the dialog's value: colour and range tolerances derive from it
  const char* mode = nullptr;   // "Paint Non-connected" .. "Paint Alpha Non-Connected"
};
// The fill on the tool's copy of the current layer (slot is its number).
// marker is the free colour that tags a region between two library calls;
// without one the region is built as a mask and painted directly. Returns
// whether the copy is to be loaded back.
bool flood_fill_image(uint8_t* img, int32_t slot, const FloodFillRequest& q,
                      std::optional<uint32_t> marker);
void flood_fill(const FloodFillRequest& q);
// Every pixel whose mask byte is exactly 1 becomes (r, g, b, a).
void color_from_flood_mask(uint8_t* rgba32, const uint8_t* mask, int32_t r, int32_t g, int32_t b,
                           int32_t a);

// ---- shapes and gradient
// The rectangle's corners as the library gets them: left and right are x0 and
// x1 - 1 when x0 < x1, else x1 + 1 and x0; top and bottom the smaller and the
// larger of y0, y1.
struct Corners {
  int32_t left, top, right, bottom;
};
Corners shape_corners(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void draw_rectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t opacity_pct);
void draw_ellipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  int32_t opacity_pct);

struct GradientRequest {
  int32_t rgb[4][3] = {};  // colours 1..4
  int32_t count = 0;       // 0..4 (clamped)
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const char* type = nullptr;  // "Linear", else radial
};
void draw_gradient(const GradientRequest& q);

// ---- selection tools
void mask_ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength_pct, int32_t invert,
                  const char* combine);
void mask_rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength_pct, int32_t invert,
                    const char* combine);
// The wand's selection from the tool's copy of the current layer; marker as
// for the flood fill.
void mask_wand_image(uint8_t* img, int32_t x, int32_t y, int32_t tolerance, int32_t strength_pct,
                     const char* mode, std::optional<uint32_t> marker);
void mask_wand(int32_t x, int32_t y, int32_t tolerance, int32_t strength_pct, const char* mode);

// ---- move
void pan(int32_t dx, int32_t dy, int32_t wrap, int32_t r, int32_t g, int32_t b, int32_t a, bool apply);

}  // namespace mrl
