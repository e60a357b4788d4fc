// The in-house filter library's frame: its state record, the two entry
// points, the by-name dispatch and the pixel helpers the filters share.
//
// Images are RGBA32 (bytes R, G, B, A), rows `stride` bytes apart. A filter
// *reads* from `destination` when `inPlace` is set and from `source`
// otherwise, and always *writes* `destination`. Parameters p1..p6 are the
// caller's integers x 0.001.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_settings.h"

namespace mrl {

struct InHouseFilterState {
  uint8_t* source = nullptr;
  uint8_t* destination = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes per row in both images
  uint8_t inPlace = 0;
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
  int32_t style1 = 0;
  uint8_t flag1 = 0, flag2 = 0, flag3 = 0, flag4 = 0, flag5 = 0, flag6 = 0;
};

extern InHouseFilterState g_inhouse;

using InHouseFilterFn = void (*)();

// Runs a filter on the filter buffers IPLSrcBuffer32 / IPLDstBuffer32 (page
// sized), with the sliders, style1 and flags of `values` (the colour and
// style2 are accepted and read by no filter). 0 when a buffer is missing or
// smaller than the page; else non-zero.
int32_t RunInHouseFilter(const char* name, int32_t in_place, int32_t reserved,
                         const FilterValues& values);
// The same for a kernel the caller names directly (the dispatcher's kernel
// blocks), without the lookup by name.
int32_t RunInHouseKernel(InHouseFilterFn kernel, int32_t in_place, const FilterValues& values);
// A kernel on the images a shape hands it (width x height, row width x 4):
// the record describes them while it runs. 0 when an image is missing or the
// size unusable; else non-zero.
int32_t RunInHouseKernelOn(InHouseFilterFn kernel, uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                           int32_t in_place, const FilterValues& values);
// Runs a filter on two caller images of width x height (row width x 4).
void RunInHouseFilterOnBuffers(uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                               const char* name, int32_t in_place, int32_t reserved,
                               const FilterValues& values);

// Runs the filter of every table row whose name equals `name` exactly.
void InHouseFilterByName(const char* name);

// ---- the name table (inhouse_names.cpp) ----
struct InHouseFilterRow {
  const char* name;
  InHouseFilterFn run;
};
// Rows in dispatch order.
extern const InHouseFilterRow kInHouseFilters[];
extern const int32_t kInHouseFilterCount;

// ---- pixel helpers: coordinates outside the image read as 0 / black and
// writes there are ignored ----
struct KernelRGBA {
  int32_t r = 0, g = 0, b = 0, a = 0;
};
struct KernelRGBAf {
  double r = 0, g = 0, b = 0, a = 0;
};
struct KernelTriple {
  double x = 0, y = 0, z = 0;
};

bool KernelInside(int32_t x, int32_t y);
// The images a filter reads and writes are there (the record is filled).
bool KernelImagesReady();
// Start of the pixel the read rule picks, or of the destination pixel.
const uint8_t* KernelReadPixel(int32_t x, int32_t y);
uint8_t* KernelWritePixel(int32_t x, int32_t y);
// (R + G + B) / 3 of a pixel's first three bytes.
inline int32_t KernelLuminance(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }
inline uint8_t KernelClampByte(int64_t v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
// The blend of "Value Blur": Q moved toward P, keeping w / 65535 of Q:
// ((w x Q) >> 8 + (P x (65535 - w)) >> 8) >> 8 with arithmetic shifts, so a
// weight outside 0..65535 stays signed; the caller clamps the result.
inline int64_t KernelBlendToward(int64_t w, int64_t p, int64_t q) {
  return (((w * q) >> 8) + ((p * (65535 - w)) >> 8)) >> 8;
}
// Calls fn(read pixel, destination pixel) for every pixel, rows top first.
// The read pixel follows the read rule; with inPlace both are the same bytes.
template <class F>
void KernelForEachPixel(F&& fn) {
  const InHouseFilterState& s = g_inhouse;
  const uint8_t* in = s.inPlace ? s.destination : s.source;
  if (!in || !s.destination) return;
  for (int32_t y = 0; y < s.height; ++y) {
    const int64_t row = static_cast<int64_t>(y) * s.stride;
    for (int32_t x = 0; x < s.width; ++x) fn(in + row + 4 * static_cast<int64_t>(x),
                                             s.destination + row + 4 * static_cast<int64_t>(x));
  }
}

// Calls fn(x, y) for the interior pixels x = 1 .. W - 2, y = 1 .. H - 2 (rows
// outer); images narrower or lower than 3 have none.
template <class F>
void KernelForEachInterior(F&& fn) {
  const InHouseFilterState& s = g_inhouse;
  if (!s.destination || (!s.inPlace && !s.source)) return;
  for (int32_t y = 1; y < s.height - 1; ++y)
    for (int32_t x = 1; x < s.width - 1; ++x) fn(x, y);
}

KernelRGBA KernelGetRGB(int32_t x, int32_t y);  // alpha left 0
int32_t KernelGetAlpha(int32_t x, int32_t y);
KernelRGBA KernelGetRGBA(int32_t x, int32_t y);
KernelRGBAf KernelGetRGBAf(int32_t x, int32_t y);
void KernelPutRGBA(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a);
void KernelPutRGBAf(int32_t x, int32_t y, double r, double g, double b, double a);
KernelTriple KernelGetHSL(int32_t x, int32_t y);  // hue degrees, s, l
void KernelPutHSL(int32_t x, int32_t y, double h, double s, double l);
KernelTriple KernelGetLab(int32_t x, int32_t y);
void KernelPutLab(int32_t x, int32_t y, double l, double a, double b);
// True when the images are the page's filter buffers (RunInHouseFilter), so
// the current layer and the mask describe them; caller images are not.
bool KernelOnPage();
// Sets the page's selection mask at x + y x width to trunc(v x 65535), v
// limited to 0.0 .. 1.0; only on the page's buffers.
void KernelPutMask(int32_t x, int32_t y, double v);
// The current brush colour, high byte of each channel / 255.
KernelTriple KernelBrushColour();
// Loads the destination into the current layer (apply 1: texture and mask
// coverage; on the page's buffers only), then copies it into the source.
void KernelCommit();
void KernelSourceFromDestination();
void KernelSetInPlace(uint8_t flag);

// Inclusive rectangle of image pixels; empty when x1 < x0 or y1 < y0.
struct KernelRect {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};
// The current layer's data rectangle, preset to the whole image: with
// `by_first` the pixels that differ from the first pixel (those with alpha
// when the first is transparent), else the pixels with alpha. The preset
// stays on caller images and when there is no current layer; a layer with
// no such pixel gives an empty rectangle.
KernelRect KernelDataRect(bool by_first);
// Destination pixel (x, y) becomes the pixel (sx, sy) as read, transparent
// black when that is off the image; rows and columns likewise.
void KernelCopyPixel(int32_t x, int32_t y, int64_t sx, int64_t sy);
void KernelCopyRow(int32_t dst, int64_t src);
void KernelCopyColumn(int32_t dst, int64_t src);

// ---- the four-order scan ----
// A pass visits P = (x, y) for y = y0, y0 + dy, ... != y1 and x likewise, and
// hands the pair rule P, its neighbour Q one step along the pass axis (which
// the rule may rewrite) and the diagonal D = (x + dx, y + dy). A rule reads
// only P and Q: the rows of a horizontal pass, and the columns of a vertical
// one, then do not depend on each other, and run on the engine's threads.
using ScanPairRule = void (*)(const uint8_t* p, uint8_t* q, const uint8_t* d, void* ctx);
// Sets inPlace and runs four horizontal then four vertical passes; images
// smaller than 3 x 3 are left alone. `per_pass` runs before each pass.
void FourOrderScan(ScanPairRule rule, void (*per_pass)(void* ctx), void* ctx);

}  // namespace mrl
