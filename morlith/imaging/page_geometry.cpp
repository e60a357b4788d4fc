// Whole-page geometry over the layer table: one per-layer frame, the
// transforms handed in by each operation.
#include "morlith/imaging/page_geometry.h"

#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/fn_ref.h"
#include "morlith/outside/magick.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/seam_carve.h"

namespace mrl {

namespace {

bool side_ok(int32_t v) { return v >= 1 && v <= kMaxPageSide; }
bool size_ok(int32_t w, int32_t h) { return side_ok(w) && side_ok(h); }

int64_t row32(int32_t w) { return static_cast<int64_t>(w) * 4; }

HeapBytes scratch_image(int32_t w, int32_t h) {
  return HeapBytes(x_NewCharUndoReduce(static_cast<int64_t>(pixel_count(w, h) * 4u)));
}

// A transform of one layer's old image (page size, rows of page width x 4
// bytes) into the new-size image; true when it succeeded.
using LayerTransform = FnRef<bool(const uint8_t* old_img, uint8_t* new_img, int32_t slot)>;

// Re-creates the slot at nw x nh and loads the image over the whole of it. The
// alpha lock is off while loading so the transformed alpha is written.
void recreate_layer(int32_t slot, const uint8_t* img, int32_t nw, int32_t nh) {
  LayerRecord* rec = layer_slot(slot);
  const uint8_t lock = rec->lock_alpha;
  rec->lock_alpha = 0;
  delete_layer(slot);
  if (create_layer(slot, nw, nh)) load_rgba32_layer(img, row32(nw), rec, 0, 0, nw, nh, false);
  rec->lock_alpha = lock;
}

// Every used layer in ascending order. The walk reaches the highest slot that
// has a plane, also when the stored mark is stale, so no layer is left behind
// at the old size.
template <class F>
void for_each_used_layer(F&& f) {
  const int32_t last = find_highest_used_slot();
  for (int32_t slot = 1; slot <= last; ++slot)
    if (g_layers.slots[slot].pixels) f(slot, g_layers.slots[slot]);
}

// The per-layer frame of the size-changing operations. False when a scratch
// image could not be had (nothing changed).
bool transform_layers(int32_t nw, int32_t nh, LayerTransform transform) {
  const int32_t w = g_page.width, h = g_page.height;
  if (!size_ok(w, h)) return false;
  HeapBytes old_img = scratch_image(w, h);
  HeapBytes new_img = scratch_image(nw, nh);
  if (!old_img || !new_img) return false;
  for_each_used_layer([&](int32_t slot, LayerRecord& rec) {
    // A layer left at another size fills only part of the page image; the
    // rest is transparent, not the previous layer's pixels.
    if (!is_page_sized(&rec)) std::memset(old_img.get(), 0, static_cast<size_t>(pixel_count(w, h) * 4u));
    get_rgba32_layer(old_img.get(), row32(w), &rec);
    if (transform(old_img.get(), new_img.get(), slot)) recreate_layer(slot, new_img.get(), nw, nh);
  });
  return true;
}

// ---- resamplers

enum class Resampler { Library, MagickAdaptive, MagickMitchell };

struct ResamplerRow {
  const char* name;
  Resampler kind;
  int32_t code;  // is5_ResizeImage method for library rows
};

constexpr ResamplerRow kResamplers[] = {
    {"Area Average", Resampler::Library, IS_RESIZE_AREA_AVERAGE},
    {"Nearest Neighbor", Resampler::Library, IS_RESIZE_BILINEAR},
    {"Bilinear", Resampler::Library, IS_RESIZE_BILINEAR},
    {"Bicubic", Resampler::Library, IS_RESIZE_BICUBIC},
    {"Box", Resampler::Library, IS_RESIZE_BOX},
    {"Triangle", Resampler::Library, IS_RESIZE_TRIANGLE},
    {"Hamming", Resampler::Library, IS_RESIZE_HAMMING},
    {"Gaussian", Resampler::Library, IS_RESIZE_GAUSSIAN},
    {"Bell", Resampler::Library, IS_RESIZE_BELL},
    {"B-Spline", Resampler::Library, IS_RESIZE_BSPLINE},
    {"Cubic 1", Resampler::Library, IS_RESIZE_CUBIC1},
    {"Cubic 2", Resampler::Library, IS_RESIZE_CUBIC2},
    {"Lanczos3", Resampler::Library, IS_RESIZE_LANCZOS3},
    {"Sinc", Resampler::Library, IS_RESIZE_SINC},
    {"Hermite", Resampler::Library, IS_RESIZE_HERMITE},
    {"Hanning", Resampler::Library, IS_RESIZE_HANNING},
    {"Catrom", Resampler::Library, IS_RESIZE_CATROM},
    {"Adaptive", Resampler::MagickAdaptive, 0},
    {"Mitchell", Resampler::MagickMitchell, 0},
};
constexpr ResamplerRow kDefaultResampler = {"Lanczos3", Resampler::Library, IS_RESIZE_LANCZOS3};

const ResamplerRow& resampler_for(const char* name) {
  if (name)
    for (const ResamplerRow& r : kResamplers)
      if (std::strcmp(r.name, name) == 0) return r;
  return kDefaultResampler;
}

bool magick_resize(const ResamplerRow& r, const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                   int32_t nw, int32_t nh) {
  return magick_resize_rgba32(
      src, w, h, dst, nw, nh,
      r.kind == Resampler::MagickAdaptive ? WandResize::adaptive : WandResize::mitchell);
}

// ---- canvas anchors

struct AnchorRow {
  const char* name;
  int32_t x_part, y_part;  // 0: none, 1: half, 2: all of the size difference
};

constexpr AnchorRow kAnchors[] = {
    {"TL", 0, 0}, {"TC", 1, 0}, {"TR", 2, 0}, {"ML", 0, 1}, {"MC", 1, 1},
    {"MR", 2, 1}, {"BL", 0, 2}, {"BC", 1, 2}, {"BR", 2, 2},
};

// Part of a size difference; halves truncate toward zero, so a smaller canvas
// gives a negative position that crops.
int32_t share(int32_t diff, int32_t part) { return part == 0 ? 0 : part == 1 ? diff / 2 : diff; }

// The fill of a new canvas by slot: the background in the given colour, the
// slots above it transparent, the top slots white.
void fill_canvas(uint8_t* img, int32_t w, int32_t h, int32_t slot, int32_t r, int32_t g, int32_t b) {
  if (slot == kBackgroundSlot)
    clear_rgba32(img, row32(w), w, h, r, g, b, 255);
  else if (slot <= 253)
    std::memset(img, 0, static_cast<size_t>(pixel_count(w, h) * 4u));
  else
    std::memset(img, 0xFF, static_cast<size_t>(pixel_count(w, h) * 4u));
}

}  // namespace

Offset anchor_offset(const char* anchor, int32_t W, int32_t H, int32_t w, int32_t h) {
  if (anchor)
    for (const AnchorRow& a : kAnchors)
      if (std::strcmp(a.name, anchor) == 0) return {share(W - w, a.x_part), share(H - h, a.y_part)};
  return {};
}

void resize_page(int32_t nw, int32_t nh, const char* resampler) {
  if (!size_ok(nw, nh)) return;
  const ResamplerRow& r = resampler_for(resampler);
  const int32_t w = g_page.width, h = g_page.height;
  transform_layers(nw, nh, [&](const uint8_t* src, uint8_t* dst, int32_t) {
    if (r.kind != Resampler::Library) return magick_resize(r, src, w, h, dst, nw, nh);
    return is5_ResizeImage(src, w, h, static_cast<int32_t>(row32(w)), dst, nw, nh,
                           static_cast<int32_t>(row32(nw)), 4, r.code, 0) != 0;
  });
}

void seam_carve_page(int32_t nw, int32_t nh) {
  const int32_t w = g_page.width, h = g_page.height;
  if (!side_ok(nw) || nh != h) return;
  // The selection mask protects what it shields, while it is enabled.
  const bool masked = g_mask.enabled && mask_ready();
  const uint16_t* map = masked ? g_mask.mask : nullptr;
  const int32_t map_row = masked ? w : 0;
  transform_layers(nw, nh, [&](const uint8_t* src, uint8_t* dst, int32_t) {
    return ISE40_SeamCarve(src, w, h, 4, static_cast<int32_t>(row32(w)), map, map_row, dst,
                           static_cast<int32_t>(row32(nw)), nw - w, 1000, ISE_SEAM_MAP_IS_SELECTION) != 0;
  });
}

void resize_canvas(int32_t nw, int32_t nh, const char* anchor, int32_t r, int32_t g, int32_t b) {
  if (!size_ok(nw, nh)) return;
  const int32_t w = g_page.width, h = g_page.height;
  const Offset at = anchor_offset(anchor, nw, nh, w, h);
  transform_layers(nw, nh, [&](const uint8_t* src, uint8_t* dst, int32_t slot) {
    fill_canvas(dst, nw, nh, slot, r, g, b);
    return IS40_OverlayImage(dst, nw, nh, 4, static_cast<int32_t>(row32(nw)), src, w, h,
                             static_cast<int32_t>(row32(w)), at.dx, at.dy, 1.0, 0.0, 0, 0) != 0;
  });
}

void crop_page(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t w = g_page.width, h = g_page.height;
  // A rectangle reaching off the page is cut to it; nothing is left of an
  // empty or inverted one.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min(y1, h);
  if (x0 >= x1 || y0 >= y1) return;
  const int32_t nw = x1 - x0, nh = y1 - y0;
  const bool ran = transform_layers(nw, nh, [&](const uint8_t* src, uint8_t* dst, int32_t) {
    return IS3CropImage(src, w, h, 4, static_cast<int32_t>(row32(w)), dst,
                        static_cast<int32_t>(row32(nw)), x0, y0, x1, y1) != 0;
  });
  if (ran) MRL_InvalidateDirtyUndoCanvas();
}

void rotate_page(bool left) {
  const int32_t w = g_page.width, h = g_page.height;
  const int32_t turn = left ? 2 : 0;
  const bool ran = transform_layers(h, w, [&](const uint8_t* src, uint8_t* dst, int32_t) {
    return IS3QuickRotateImage(src, w, h, 4, static_cast<int32_t>(row32(w)), dst,
                               static_cast<int32_t>(row32(h)), turn) != 0;
  });
  if (ran) MRL_InvalidateDirtyUndoCanvas();
}

void flip_page(bool horizontal) {
  const int32_t w = g_page.width, h = g_page.height;
  if (!size_ok(w, h)) return;
  HeapBytes img = scratch_image(w, h);
  if (!img) return;
  const auto row = static_cast<int32_t>(row32(w));
  for_each_used_layer([&](int32_t, LayerRecord& rec) {
    get_rgba32_layer(img.get(), row, &rec);
    const int32_t done = horizontal ? IS3HorizontalFlipImage(img.get(), w, h, 4, row)
                                    : IS3VerticalFlipImage(img.get(), row, h);
    // Loaded back with the layer's alpha lock in force, over the part of the
    // layer the page image covers.
    if (done)
      load_rgba32_layer(img.get(), row, &rec, 0, 0, std::min(rec.width, w), std::min(rec.height, h), false);
  });
  MRL_InvalidateDirtyUndoCanvas();
}

}  // namespace mrl

extern "C" {

void MRL_IPLResize(int32_t width, int32_t height, const char* resampler) {
  mrl::guarded_void("IPLResize Excpt", [&] { mrl::resize_page(width, height, resampler); });
}

void MRL_IPLSeamCarvingRGBA(int32_t width, int32_t height, int32_t unused) {
  (void)unused;
  mrl::guarded_void("IPLResize Excpt", [&] { mrl::seam_carve_page(width, height); });
}

void MRL_IPLResizePage(int32_t width, int32_t height, const char* anchor, int32_t r, int32_t g,
                       int32_t b) {
  mrl::guarded_void("IPLResizePage Excpt",
                    [&] { mrl::resize_canvas(width, height, anchor, r, g, b); });
}

void MRL_IPLCrop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  mrl::guarded_void("IPLCrop Excpt", [&] { mrl::crop_page(x0, y0, x1, y1); });
}

void MRL_IPLRotateLeft(void) {
  mrl::guarded_void("IPLRotateLeft Excpt", [] { mrl::rotate_page(true); });
}

void MRL_IPLRotateRight(void) {
  mrl::guarded_void("IPLRotateRight Excpt", [] { mrl::rotate_page(false); });
}

void MRL_IPLFlipHorizontal(void) {
  mrl::guarded_void("IPLFlipHorizontal Excpt", [] { mrl::flip_page(true); });
}

void MRL_IPLFlipVertical(void) {
  mrl::guarded_void("IPLVlipVertical Excpt", [] { mrl::flip_page(false); });
}

}  // extern "C"
