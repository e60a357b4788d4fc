// Pastes of the clipboard image into the current layer or the paint layer:
// as it is, scaled and rotated (with the transformed-paste cache), or
// stretched to a size.
#include <algorithm>
#include <cstring>
#include <memory>

#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/clipboard_session.h"
#include "morlith/exchange/import_buffer.h"
#include "platform/clipboard/clipboard.h"
#include "libraries/isl/isl.h"

namespace mrl {

// The last transformed paste, stored with the size, angle and filter it was made with. get_cache
// copies it back only when all three match exactly, so a repeated EX2 paste skips reading,
// resizing and rotating the clipboard image. The pixels belong to this cache and are freed by
// clear_clip_ex2_cache.
ClipEX2Cache g_clip_ex2_cache;

namespace {

// The last paste forgotten; the platform clipboard's content, its failure
// seams and its X11 back end as loaded.
void reset_clipboard() {
  clear_clip_ex2_cache();
  clip_reset();
}

const bool g_clipboard_registered =
    own_state("clipboard", StateLayer::exchange, 20, reset_clipboard, {held(g_clip_ex2_cache)});

// Rotation settings of the pastes: filtered (bilinear) or not.
constexpr uint32_t kRotateSmooth = 0x80001;
constexpr uint32_t kRotatePlain = 0x80000;

// Frees the 16-bit merge buffer from x_NewShortUndoReduce through heap_free when merge_import_at
// returns.
struct WideDeleter {
  void operator()(uint16_t* p) const { heap_free(p); }
};

// Null when import_size_ok rejects the size or the allocation fails. Zeroing leaves every pixel
// that no overlay or resize writes as transparent black (0, 0, 0, 0). A 10 x 5 image takes 200
// bytes.
uint8_t* zeroed_image(int32_t w, int32_t h) {
  if (!import_size_ok(w, h)) return nullptr;
  uint8_t* p = x_NewCharUndoReduce(int64_t(pixel_count(w, h) * 4));
  if (p) std::memset(p, 0, size_t(pixel_count(w, h) * 4));
  return p;
}

// The pastes' resampling method: Bicubic when any side is small, else Lanczos3.
int32_t paste_method(int32_t w, int32_t h) {
  const NewRGBA& img = g_new_rgba;
  // Both the current import image and the target size are checked, so shrinking from a large image
  // to a tiny target also picks bicubic.
  const bool small = std::min({img.width, img.height, w, h}) < kLanczosMinSide;
  return small ? IS_RESIZE_BICUBIC : IS_RESIZE_LANCZOS3;
}

// Replaces any earlier cache with a copy of the import image as it stands after resize and
// rotation. With no image, or when the copy cannot be allocated, the cache stays empty and the
// next lookup misses.
void put_cache(int32_t size, int32_t angle, bool filter) {
  guarded_void("x_PutClipEX2Cache Excpt", [&] {
    clear_clip_ex2_cache();
    const NewRGBA& img = g_new_rgba;
    if (!img.pixels) return;
    const uint64_t bytes = pixel_count(img.width, img.height) * 4;
    uint8_t* copy = x_NewCharUndoReduce(int64_t(bytes));
    if (!copy) return;
    std::memcpy(copy, img.pixels, size_t(bytes));
    ClipEX2Cache& c = g_clip_ex2_cache;
    c.pixels = copy;
    c.width = img.width;
    c.height = img.height;
    c.size = size;
    c.angle = angle;
    // Stored as 0 or 1 so that get_cache compares the filter with the same encoding.
    c.filter = filter ? 1 : 0;
  });
}

// The cached image into a new import buffer when it was made with these
// values; false otherwise, or when the buffer cannot be had.
bool get_cache(int32_t size, int32_t angle, bool filter, bool& hit) {
  // Set false first and true only once the key matches. This lets the caller tell a miss (read the
  // clipboard) from a match whose copy failed (give up).
  hit = false;
  return guarded("x_GetClipEX2Cache Excpt", false, [&] {
    const ClipEX2Cache& c = g_clip_ex2_cache;
    if (!c.pixels || c.size != size || c.angle != angle || c.filter != (filter ? 1 : 0)) return false;
    hit = true;
    uint8_t* dst = CreateNewRGBA(c.width, c.height);
    if (!dst) return false;
    std::memcpy(dst, c.pixels, size_t(pixel_count(c.width, c.height) * 4));
    return true;
  });
}

// Centred pastes put the image's middle at the point.
void centre(int32_t centred, int32_t& x, int32_t& y) {
  // Acts only when the flag byte is 1. The shift is computed in 64 bits and clamped, so a point
  // near INT32_MIN cannot wrap. Example: a 101 x 50 image at (200, 100) moves to (150, 75), since
  // 101 / 2 truncates to 50.
  if (flag_byte(centred) != 1) return;
  x = int32_t(std::clamp<int64_t>(int64_t(x) - g_new_rgba.width / 2, INT32_MIN, INT32_MAX));
  y = int32_t(std::clamp<int64_t>(int64_t(y) - g_new_rgba.height / 2, INT32_MIN, INT32_MAX));
}

// The import image merged with its top-left at (x, y): the part that lies on
// the page (and on the target's plane), with the coverage of the mask and
// texture when asked, into the paint layer ("Alpha Normal") or the current
// layer ("Normal") at the caller's opacity.
void merge_import_at(int32_t x, int32_t y, int32_t opacity, int32_t to_paint_layer,
                     int32_t apply_coverage) {
  if (!g_new_rgba.pixels) return;
  // The paint layer is used only when it is asked for and has pixels; otherwise the merge falls
  // back to the current layer.
  const bool paint = flag_on(to_paint_layer) && g_layers.paint.pixels;
  LayerRecord* dst = paint ? &g_layers.paint : current_layer();
  if (!dst) return;
  const int64_t w = g_new_rgba.width, h = g_new_rgba.height;
  const int64_t lim_w = std::min(g_page.width, dst->width), lim_h = std::min(g_page.height, dst->height);
  const int64_t vx = std::max<int64_t>(x, 0), vy = std::max<int64_t>(y, 0);
  // Example: a 100 x 80 image at (-30, 10) on a 200 x 200 target gives vx = 0, vw = 70, vy = 10,
  // vh = 80.
  const int64_t vw = std::min<int64_t>(x + w, lim_w) - vx, vh = std::min<int64_t>(y + h, lim_h) - vy;
  if (vw < 1 || vh < 1) return;
  // When the image sticks out, only its visible part is kept. The whole image is overlaid at
  // (min(x,0), min(y,0)), e.g. (-30, 0), so the visible part lands at the crop's origin. The crop
  // then replaces the import buffer.
  if (x < 0 || y < 0 || x + w > lim_w || y + h > lim_h) {
    std::unique_ptr<uint8_t, HeapDeleter> part(zeroed_image(int32_t(vw), int32_t(vh)));
    if (!part) return;
    if (!IS3OverlayImage(part.get(), int32_t(vw), int32_t(vh), 4, int32_t(vw * 4), g_new_rgba.pixels,
                         int32_t(w), int32_t(h), int32_t(w * 4), std::min(x, 0), std::min(y, 0), 1.0, 1))
      return;
    adopt_new_rgba(part.release(), int32_t(vw), int32_t(vh));
  }
  // From here the import image is exactly vw x vh, the size of the merge rectangle.
  uint8_t* img = g_new_rgba.pixels;
  // The coverage is read at page position (vx, vy), where the image will land.
  if (flag_on(apply_coverage))
    adjust_rgba32_by_mask_and_texture(img, int32_t(vx), int32_t(vy), int32_t(vw), int32_t(vh));
  const uint64_t values = pixel_count(vw, vh) * 4;
  std::unique_ptr<uint16_t, WideDeleter> wide(x_NewShortUndoReduce(int64_t(values)));
  if (!wide) return;
  // 8-bit values are widened by shifting, so 255 becomes 65280, not 65535.
  for (uint64_t i = 0; i < values; ++i) wide.get()[i] = uint16_t(img[i] << 8);
  if (paint) set_paint_layer_extents(0, 0, g_page.width, g_page.height);
  // Opacity is clamped to 0..256 before it reaches the merge.
  MergeRGBA64(wide.get(), 0, 0, int32_t(vw), int32_t(vh), int32_t(vw * 4), nullptr, dst->pixels,
              int32_t(vx), int32_t(vy), dst->row_stride, paint ? kModeAlphaNormal : kModeNormal, 0,
              std::clamp(opacity, 0, 256), 255, 0, 0);
}

int32_t from_clipboard_into(int32_t x, int32_t y, int32_t centred) {
  // Frees the import buffer on every way out of the function.
  ImportRelease release;
  if (!read_clipboard()) return 0;
  LayerRecord* rec = current_layer();
  if (!rec) return 0;
  ToolSource page;
  if (!page.data()) return 0;
  centre(centred, x, y);
  const NewRGBA& img = g_new_rgba;
  const int32_t pw = g_page.width, ph = g_page.height;
  // Any failure of the overlay returns 0 and leaves the layer unchanged.
  if (!IS3OverlayImage(page.data(), pw, ph, 4, pw * 4, img.pixels, img.width, img.height,
                       img.width * 4, x, y, 1.0, 1))
    return 0;
  // Only the part the image covers goes back into the layer: the rest keeps
  // its 16-bit values instead of coming back through 8 bits.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + img.width, pw);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + img.height, ph);
  // Example: a 50 x 50 image at (-10, 190) on a 200 x 200 page gives x0 = 0, y0 = 190, x1 = 40, y1
  // = 200, so a 40 x 10 region is loaded.
  if (x1 > x0 && y1 > y0)
    load_rgba32_layer(page.data() + (y0 * pw + x0) * 4, int64_t(pw) * 4, rec, int32_t(x0),
                      int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0), true);
  // Returns 1 even when the image lies entirely off the page and nothing is loaded.
  return 1;
}

void from_clipboard_into_ex2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                             int32_t filter, int32_t opacity, int32_t to_paint_layer,
                             int32_t apply_coverage) {
  ImportRelease release;
  // The same flag decides resampling, premultiplied rotation and the cache key.
  const bool smooth = flag_on(filter);
  bool hit = false;
  if (!get_cache(size, angle, smooth, hit)) {
    if (hit) return;  // the cached image could not be copied
    if (!read_clipboard()) return;
    int32_t w = 0, h = 0;
    // No resize when the longer side already equals size or when there is no image.
    if (fitted_size(size, w, h)) resize_import(w, h, smooth, paste_method(w, h));
    rotate_import(angle, smooth ? kRotateSmooth : kRotatePlain, smooth);
    // Cached before the merge, because merge_import_at may replace the import buffer with its
    // cropped visible part.
    put_cache(size, angle, smooth);
  }
  // Centring uses the transformed size, so the middle of the rotated image lands on the point.
  centre(centred, x, y);
  merge_import_at(x, y, opacity, to_paint_layer, apply_coverage);
}

void from_clipboard_warp_size(int32_t x, int32_t y, int32_t w, int32_t h, int32_t filter,
                              int32_t opacity, int32_t to_paint_layer, int32_t apply_coverage) {
  ImportRelease release;
  if (!read_clipboard()) return;
  // Sizes below 1 are raised to 1, so the resize never sees a zero or negative side.
  w = std::max(w, 1);
  h = std::max(h, 1);
  // The resize result is not checked; if it fails, the image is merged at its original size.
  resize_import(w, h, flag_on(filter), paste_method(w, h));
  merge_import_at(x, y, opacity, to_paint_layer, apply_coverage);
}

}  // namespace

// Resets every field to its default, so get_cache sees null pixels and misses.
void clear_clip_ex2_cache() {
  heap_free(g_clip_ex2_cache.pixels);
  g_clip_ex2_cache = ClipEX2Cache{};
}

// Scales the longer side to size and keeps the aspect ratio. Example: 400 x 300 with size 100
// gives 100 x 75 (100 * 300 / 400). With 1000 x 2 and size 10 the short side computes to 0 and is
// clamped to 1. Returns false when there is no image or the size already fits.
bool fitted_size(int32_t size, int32_t& w, int32_t& h) {
  const int64_t iw = g_new_rgba.width, ih = g_new_rgba.height;
  const int64_t longer = iw > ih ? iw : ih;
  if (longer <= 0 || size == longer) return false;
  // size / longer applied to each side, as one exact division.
  auto side = [&](int64_t s) {
    return int32_t(std::clamp<int64_t>(int64_t(size) * s / longer, 1, INT32_MAX));
  };
  w = side(iw);
  h = side(ih);
  return true;
}

// On any failure the import buffer is left as it was. The result is failed when there is no image,
// a side is below 1 or the resizer fails, and no_memory when the row bytes overflow int32 or the
// allocation fails.
ImportResize resize_import(int32_t w, int32_t h, bool filter, int32_t method) {
  NewRGBA& img = g_new_rgba;
  if (!img.pixels || w < 1 || h < 1) return ImportResize::failed;
  if (int64_t(w) * 4 > INT32_MAX) return ImportResize::no_memory;
  std::unique_ptr<uint8_t, HeapDeleter> out(zeroed_image(w, h));
  if (!out) return ImportResize::no_memory;
  bool ok;
  if (filter) {
    // Each pre-filter adjustment is paired with a post-filter one on whichever buffer stays in
    // use: the output on success, the source on failure.
    adjust_rgba32_pre_filter(img.pixels, img.width, img.height);
    ok = is5_ResizeImage(img.pixels, img.width, img.height, img.width * 4, out.get(), w, h, w * 4, 4,
                         method, 0) != 0;
    if (ok)
      adjust_rgba32_post_filter(out.get(), w, h);
    else
      adjust_rgba32_post_filter(img.pixels, img.width, img.height);
  } else {
    ok = IS3ResizeImage(img.pixels, img.width, img.height, img.width * 4, out.get(), w, h, w * 4, 4) != 0;
  }
  if (!ok) return ImportResize::failed;
  adopt_new_rgba(out.release(), w, h);
  return ImportResize::resized;
}

// The angle is in hundredths of a degree: 9000 gives 9000 * 0.01 * 0.0174532925, about 1.5708 rad.
// Only 0 and 36000 are skipped as no turn.
void rotate_import(int32_t angle, uint32_t flags, bool premultiplied) {
  NewRGBA& img = g_new_rgba;
  if (!img.pixels || angle == 0 || angle == 36000) return;
  const double radians = angle * 0.01 * 0.0174532925;
  int32_t w = 0, h = 0;
  // The rotated bounds come from the library; a failed call or a non-positive side leaves the
  // import image unchanged.
  if (!is5_GetRotatedImageSize(img.width, img.height, radians, &w, &h) || w <= 0 || h <= 0) return;
  std::unique_ptr<uint8_t, HeapDeleter> out(zeroed_image(w, h));
  if (!out) return;
  if (premultiplied) adjust_rgba32_pre_filter(img.pixels, img.width, img.height);
  const bool ok = is5_RotateImage(img.pixels, img.width, img.height, 4, img.width * 4, out.get(), w,
                                  h, w * 4, 0, 0, radians, flags) != 0;
  if (premultiplied) {
    if (ok)
      adjust_rgba32_post_filter(out.get(), w, h);
    else
      adjust_rgba32_post_filter(img.pixels, img.width, img.height);
  }
  // The import image is replaced only on success; on failure the zeroed output is freed.
  if (ok) adopt_new_rgba(out.release(), w, h);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

// The C entry points run the work inside guarded or guarded_void under a fixed message; here 0 is
// the fallback result.
int32_t MRL_FromClipboardInto(int32_t x, int32_t y, int32_t centred) {
  return guarded("FromClipBoardInto Excpt", 0, [&] { return from_clipboard_into(x, y, centred); });
}

int32_t MRL_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                                 int32_t filter, int32_t opacity, int32_t to_paint_layer,
                                 int32_t apply_coverage) {
  // Returns 0 whatever the outcome, so callers cannot detect a failed paste.
  guarded_void("FromClipBoardIntoEX Excpt", [&] {
    from_clipboard_into_ex2(x, y, size, angle, centred, filter, opacity, to_paint_layer,
                            apply_coverage);
  });
  return 0;
}

int32_t MRL_FromClipboardWarpSize(int32_t x, int32_t y, int32_t w, int32_t h, int32_t filter,
                                  int32_t opacity, int32_t to_paint_layer, int32_t apply_coverage) {
  guarded_void("FromClipBoardWarpSize Excpt", [&] {
    from_clipboard_warp_size(x, y, w, h, filter, opacity, to_paint_layer, apply_coverage);
  });
  return 0;
}

void MRL_ClearClipEX2Cache(void) {
  guarded_void("ClearClipEX2Cache Excpt", [] { clear_clip_ex2_cache(); });
}

}  // extern "C"
