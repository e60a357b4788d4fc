// Layout filters that rebuild the image from its own rows and columns:
// "Mirror", "Gallery Wrap Mirror Auto", "Auto Tile" and "Auto Mirror". A
// stage that ends with a commit puts its result into the current layer and
// makes it the source of the next stage.
#include <algorithm>

#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// Bounds of a stage's rows or columns, cut to the image.
int32_t clip_low(int64_t v) { return static_cast<int32_t>(std::max<int64_t>(v, 0)); }
int32_t clip_high(int64_t v, int32_t n) {
  return static_cast<int32_t>(std::min<int64_t>(v, int64_t{n} - 1));
}

}  // namespace

// "Top to Bottom" p1, "Bottom to Top" p2, "Left to Right" p3, "Right to
// Left" p4: each above 0 runs its stage. The first two mirror the rows
// below row d = H - trunc(p1 x (H / 2)) from above it and the rows above
// row c = trunc(p2 x (H / 2)) from below it; the last two do the same for
// columns. Sources off the image give transparent black.
void FilterMirror() {
  if (!KernelImagesReady()) return;
  const InHouseFilterState& s = g_inhouse;
  const int32_t w = s.width, h = s.height;
  if (s.p1 > 0) {
    const int64_t d = h - trunc_i32(s.p1 * (h / 2));
    for (int32_t y = clip_low(d + 1); y <= h - 1; ++y) KernelCopyRow(y, 2 * d - y);
    KernelCommit();
  }
  if (s.p2 > 0) {
    const int64_t c = trunc_i32(s.p2 * (h / 2));
    for (int32_t y = 0, end = clip_high(c - 1, h); y <= end; ++y) KernelCopyRow(y, 2 * c - y);
    KernelCommit();
  }
  if (s.p3 > 0) {
    const int64_t d = w - trunc_i32(s.p3 * (w / 2));
    for (int32_t x = clip_low(d + 1); x <= w - 1; ++x) KernelCopyColumn(x, 2 * d - x);
    KernelCommit();
  }
  if (s.p4 > 0) {
    const int64_t c = trunc_i32(s.p4 * (w / 2));
    for (int32_t x = 0, end = clip_high(c - 1, w); x <= end; ++x) KernelCopyColumn(x, 2 * c - x);
  }
}

// Mirrors the image across each edge of the layer's data rectangle (pixels
// that differ from the first one) into the border outside it: below, above,
// right, left. A layer of one colour has no rectangle and is left alone.
void FilterGalleryWrapMirrorAuto() {
  if (!KernelImagesReady()) return;
  const KernelRect r = KernelDataRect(true);
  if (r.empty()) return;
  const int32_t w = g_inhouse.width, h = g_inhouse.height;
  for (int32_t y = r.y1 + 1; y < h; ++y) KernelCopyRow(y, 2 * int64_t{r.y1} - y);
  KernelCommit();
  for (int32_t y = 0; y < r.y0; ++y) KernelCopyRow(y, 2 * int64_t{r.y0} - y);
  KernelCommit();
  if (r.x1 < w - 1)
    for (int32_t x = r.x1 + 1; x < w; ++x) KernelCopyColumn(x, 2 * int64_t{r.x1} - x);
  KernelCommit();
  if (r.x0 > 0)
    for (int32_t x = 0; x < r.x0; ++x) KernelCopyColumn(x, 2 * int64_t{r.x0} - x);
}

// Repeats the data rectangle over the whole image, its own copy in place.
void FilterAutoTile() {
  if (!KernelImagesReady()) return;
  const KernelRect r = KernelDataRect(true);
  if (r.empty()) return;
  const int64_t tw = int64_t{r.x1} - r.x0 + 1, th = int64_t{r.y1} - r.y0 + 1;
  const int64_t ox = tw - r.x0 % tw, oy = r.y0 % th;
  for (int32_t y = 0; y < g_inhouse.height; ++y) {
    const int64_t sy = r.y0 + (y + th - oy) % th;
    for (int32_t x = 0; x < g_inhouse.width; ++x) KernelCopyPixel(x, y, r.x0 + (x + ox) % tw, sy);
  }
  KernelCommit();
}

// Repeats the data rectangle to its right and below, mirrors it to its left
// and above: the source offset is |(x0 - x) rem tw|, rem taking the sign of
// the dividend.
void FilterAutoMirror() {
  if (!KernelImagesReady()) return;
  const KernelRect r = KernelDataRect(true);
  if (r.empty()) return;
  const int64_t tw = int64_t{r.x1} - r.x0 + 1, th = int64_t{r.y1} - r.y0 + 1;
  for (int32_t y = 0; y < g_inhouse.height; ++y) {
    const int64_t oy = (int64_t{r.y0} - y) % th;
    const int64_t sy = r.y0 + (oy < 0 ? -oy : oy);
    for (int32_t x = 0; x < g_inhouse.width; ++x) {
      const int64_t ox = (int64_t{r.x0} - x) % tw;
      KernelCopyPixel(x, y, r.x0 + (ox < 0 ? -ox : ox), sy);
    }
  }
  KernelCommit();
}

}  // namespace mrl
