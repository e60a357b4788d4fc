// In-house filters that frame, reflect, tile or fade the image, edit its
// channels or write the selection mask, and the few helpers they share.
#pragma once

#include <cstdint>

#include "morlith/imaging/inhouse/inhouse_frame.h"

namespace mrl {

void FilterVignette();         // vignette.cpp
void FilterChannel();          // channel_edits.cpp
void FilterAdjustRGBA();
void FilterClamp();
void FilterReflection();       // reflection.cpp
void FilterMirror();           // mirror_tile.cpp
void FilterGalleryWrapMirrorAuto();
void FilterAutoTile();
void FilterAutoMirror();
void FilterFader();            // fader.cpp
void FilterBorderize();        // borderize.cpp
void FilterMaskDetail();       // mask_filters.cpp
void FilterMaskHighLow();

// Inclusive rectangle of image pixels; empty when x1 < x0 or y1 < y0.
struct KernelRect {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// The current layer's data rectangle, preset to the whole image. `by_first`
// picks the pixels that differ from the first pixel, otherwise those with
// alpha. The preset stays when there is no current layer or the images are
// not the page's; a rectangle reaching outside the image is cut to it.
KernelRect KernelDataRect(bool by_first);

// Row dst of the destination becomes row src as read (transparent black when
// src is off the image); likewise for columns.
void KernelCopyRow(int32_t dst, int64_t src);
void KernelCopyColumn(int32_t dst, int64_t src);

}  // namespace mrl
