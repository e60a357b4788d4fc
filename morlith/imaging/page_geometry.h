// Whole-page geometry: resampling, seam carving, canvas size, crop, quarter
// turns and mirrors of every used layer (slots 1 up to the highest with a
// plane). Each layer is read out as RGBA32, transformed, and re-created at the
// new size with its flags, opacity and mode kept; a layer whose transform fails
// stays as it was. The caller sets the page's new size afterwards
// (MRL_NewSize). Sizes outside 1..10000 are refused with nothing changed.
#pragma once

#include <cstdint>

namespace mrl {

// Resamples to nw x nh with the named resampler ("Lanczos3" for an unknown
// name or none).
void resize_page(int32_t nw, int32_t nh, const char* resampler);
// Seam carving to the width nw; nh must be the page height.
void seam_carve_page(int32_t nw, int32_t nh);
// New canvas of nw x nh with the old image placed by the anchor ("TL" .. "BR";
// anything else is "TL"); the new area of slot 1 is (r, g, b), of slots 2..253
// transparent, of slots 254 and above white.
void resize_canvas(int32_t nw, int32_t nh, const char* anchor, int32_t r, int32_t g, int32_t b);
// Crops to [x0, x1) x [y0, y1), clipped to the page; an empty or inverted
// rectangle is refused.
void crop_page(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A quarter turn counter-clockwise (left) or clockwise.
void rotate_page(bool left);
// Mirrors left to right (horizontal) or top to bottom in place; an alpha-locked
// layer keeps its alpha plane where it was.
void flip_page(bool horizontal);

// Position of the old w x h image in a new W x H canvas for an anchor name.
struct Offset {
  int32_t dx = 0, dy = 0;
};
Offset anchor_offset(const char* anchor, int32_t W, int32_t H, int32_t w, int32_t h);

}  // namespace mrl
