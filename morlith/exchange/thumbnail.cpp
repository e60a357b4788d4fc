// Reduced copies of image files: page thumbnails (24-bit BMP, the longer side
// a given size, transparent pixels white) and the web pictures of the slide
// show (JPEG fitted into a box, never enlarged).
#include <cstdint>
#include <cstring>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

namespace {

struct Size {
  int32_t w, h;
};

// The source as RGBA32 in a buffer of the page allocator; null when it
// cannot be read or held.
HeapBytes read_source(const char* path, int32_t& w, int32_t& h) {
  GlobalBlock block = read_picture_file(path, w, h);
  if (!block) return nullptr;
  HeapBytes px(x_NewCharUndoReduce(int64_t(w) * h * 4));
  if (px) std::memcpy(px.get(), block.get(), size_t(int64_t(w) * h * 4));
  return px;
}

// The colour of a w x h RGBA32 image reduced (or enlarged) to the target:
// decimated when both target sides are smaller, else resampled. Null when
// the buffers cannot be had or the resampler fails.
HeapBytes scaled_rgb(HeapBytes rgba, int32_t w, int32_t h, Size t) {
  HeapBytes rgb(x_NewCharUndoReduce(int64_t(w) * h * 3));
  if (!rgb) return nullptr;
  rgba_to_rgb(rgb.get(), w, h, rgba.get());
  rgba.reset();
  HeapBytes out(x_NewCharUndoReduce(int64_t(t.w) * t.h * 3));
  if (!out) return nullptr;
  const bool ok = t.w < w && t.h < h
                      ? IS3DecimateImage(rgb.get(), w, h, w * 3, out.get(), t.w, t.h, t.w * 3, 3, 1) != 0
                      : IS3ResizeImage(rgb.get(), w, h, w * 3, out.get(), t.w, t.h, t.w * 3, 3) != 0;
  return ok ? std::move(out) : nullptr;
}

int32_t at_least_one(int64_t v) { return v < 1 ? 1 : int32_t(v); }

}  // namespace

// The longer side becomes `size`, the other in proportion (truncated, at least
// 1 pixel); a square gives size x size.
Size thumbnail_size(int32_t w, int32_t h, int32_t size) {
  if (w > h) return {size, at_least_one(int64_t(size) * h / w)};
  return {at_least_one(int64_t(size) * w / h), size};
}

// Fitted into box_w x box_h without enlarging; the aspects are compared
// exactly by cross-multiplication.
Size web_picture_size(int32_t w, int32_t h, int32_t box_w, int32_t box_h) {
  if (int64_t(box_w) * h > int64_t(w) * box_h) {  // the box is wider: the height limits
    if (h > box_h) return {at_least_one(int64_t(w) * box_h / h), box_h};
  } else if (w > box_w) {
    return {box_w, at_least_one(int64_t(h) * box_w / w)};
  }
  return {w, h};
}

bool make_thumbnail(const char* src_path, const char* dst_path, int32_t size) {
  // A thumbnail is never larger than a page can be.
  if (size <= 0 || size > kMaxPageSide || !dst_path) return false;
  int32_t w = 0, h = 0;
  HeapBytes rgba = read_source(src_path, w, h);
  if (!rgba) return false;
  set_color_alpha_rgba_buf(rgba.get(), w, h, 255, 255, 255);
  const Size t = thumbnail_size(w, h, size);
  const HeapBytes rgb = scaled_rgb(std::move(rgba), w, h, t);
  if (!rgb) return false;
  ISDest* d = IS3OpenFileDest(dst_path, 0);
  if (!d) return false;
  const bool ok = IS3WriteBMP(d, rgb.get(), t.w, t.h, t.w * 3, 24, nullptr, 0, nullptr, 0) != 0;
  return IS3CloseDest(d) == 1 && ok;
}

bool make_web_picture(const char* src_path, const char* dst_path, int32_t box_w, int32_t box_h) {
  if (box_w <= 0 || box_h <= 0 || !dst_path) return false;
  int32_t w = 0, h = 0;
  HeapBytes rgba = read_source(src_path, w, h);
  if (!rgba) return false;
  const Size t = web_picture_size(w, h, box_w, box_h);
  const HeapBytes rgb = scaled_rgb(std::move(rgba), w, h, t);
  if (!rgb) return false;
  ISDest* d = IS3OpenFileDest(dst_path, 0);
  if (!d) return false;
  const bool ok = IS3WriteJPG(d, rgb.get(), t.w, t.h, t.w * 3, 75, 24, nullptr, 0) != 0;
  return IS3CloseDest(d) == 1 && ok;
}

}  // namespace mrl

extern "C" {

int32_t MRL_MakeThumbnail(const char* src_path, const char* dst_path, int32_t size) {
  mrl::guarded_void("MakeThumbnails Excpt", [&] { mrl::make_thumbnail(src_path, dst_path, size); });
  return 0;
}

int32_t MRL_MakeWebPic(const char* src_path, const char* dst_path, int32_t box_w, int32_t box_h) {
  mrl::guarded_void("MakeWebPic Excpt", [&] { mrl::make_web_picture(src_path, dst_path, box_w, box_h); });
  return 0;
}

}  // extern "C"
