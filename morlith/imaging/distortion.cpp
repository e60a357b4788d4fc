/*
 * Displaces or warps the current layer through the imaging library, from IPLSrcBuffer32 into
 * IPLDstBuffer32. displace_by_map_image turns a page-sized RGBA32 map into an 8-bit grey map and
 * runs it as the only bump-map transform. Its result is un-premultiplied and loaded into the page.
 * displace_by_script tiles a script-rendered picture into such a map and then takes the same path.
 * warp_point_to_point premultiplies the source itself before its push.
 */
#include "morlith/imaging/distortion.h"

#include <algorithm>
#include <ctime>

#include "morlith.h"
#include "morlith/core/brush/brush_shape_picture.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/random.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/shapes/page_images.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/warp.h"

namespace mrl {

void displace_by_map_image(const uint8_t* map_image, double strength, uint32_t background) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  const PageSize p = page_size();
  if (!src || !dst || !map_image || p.w <= 0 || p.h <= 0) return;
  // One byte per pixel; the product is formed in 64 bits so a large page cannot overflow int.
  HeapBytes map(x_NewCharUndoReduce(static_cast<int64_t>(p.w) * p.h));
  if (!map) return;
  const int32_t row = static_cast<int32_t>(p.row32());
  if (!IS3ImageToGrayScale8Bit(map_image, p.w, p.h, 4, row, map.get(), p.w, 0)) return;
  // Clearing first makes the bump map the only transform in the list, so no transform from an
  // earlier call runs again.
  is5_ClearAllTransforms();
  if (!is5_AddBumpMapDisplacementTransform(p.w, p.h, strength, map.get(), p.w, p.h)) return;
  if (!is5_TransformProcess(src, p.w, p.h, 4, row, dst, row, 2, background, 0)) return;
  unpremultiply(dst);
  load_rgba32_page(dst);
}

void displace_by_script(const char* path, double strength, int32_t random_offset,
                        uint32_t background) {
  const PageSize p = page_size();
  if (p.w <= 0 || p.h <= 0) return;
  HeapBytes page(x_NewCharUndoReduce(static_cast<int64_t>(p.w) * p.h * 4));
  if (!page) return;
  HeapBytes tile;
  int32_t tw = 0, th = 0;
  render_script_picture(path, tile, tw, th);
  // A script that renders no picture (or one of no size) leaves nothing to
  // displace by: the layer stays as it is.
  if (!tile || tw <= 0 || th <= 0) return;
  int32_t ox = 0, oy = 0;
  // Only the low byte counts: 1 and 257 both choose a random offset, while 0 or 2 tile from the
  // origin.
  if ((random_offset & 0xFF) == 1) {
    engine_srand(static_cast<uint32_t>(std::time(nullptr)));
    ox = engine_rand() % tw;
    oy = engine_rand() % th;
  }
  const int32_t row = static_cast<int32_t>(p.row32());
  // Starting at -ox and -oy shifts the tiling so the first tile hangs off the top-left. For
  // example, with tw 64 and ox 10 on a page 100 wide, columns are drawn at x -10 and 54, covering
  // 0..99.
  for (int64_t x = -ox; x < p.w; x += tw)
    for (int64_t y = -oy; y < p.h; y += th)
      IS3OverlayImage(page.get(), p.w, p.h, 4, row, tile.get(), tw, th, tw * 4, static_cast<int32_t>(x),
                      static_cast<int32_t>(y), 1.0, 0);
  const uint64_t n = pixel_count(p.w, p.h);
  for (uint64_t i = 0; i < n; ++i) page.get()[i * 4 + 3] = 255;
  displace_by_map_image(page.get(), strength, background);
}

void warp_point_to_point(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t apply) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  // The source is premultiplied in place and stays so after the call; only the destination is
  // un-premultiplied.
  premultiply(src);
  const int32_t to[2] = {x1, y1}, from[2] = {x0, y0};
  if (is5_PushImage(src, p.w, p.h, 4, static_cast<int32_t>(p.row32()), dst, 0, 0, to, from, 0)) {
    unpremultiply(dst);
    if (LayerRecord* rec = current_layer())
      load_rgba32_layer(dst, p.row32(), rec, 0, 0, std::min(rec->width, p.w), std::min(rec->height, p.h),
                        flag_on(apply));
  }
  // Reached whether or not the push succeeded, but not when either filter buffer is missing.
  MRL_InvalidateDirtyUndoCanvas();
}

}  // namespace mrl

extern "C" {

void MRL_IPLDisplacementBumpRGBA(const uint8_t* image, double amount, uint32_t background) {
  mrl::guarded_void("IPLDisplacementBumpRGBA Excpt", [&] {
    // Scaled by 5 and narrowed to float: an amount of 1.0 gives a strength of 5.0.
    mrl::displace_by_map_image(image, static_cast<float>(amount * 5.0), background);
  });
}

void MRL_IPLDisplacementBumpVXLFile(const char* path, double amount, int32_t random_offset,
                                    uint32_t background) {
  mrl::guarded_void("IPLDisplacementBumpVXLFile Excpt", [&] {
    // Unlike the RGBA export, the amount is passed unscaled and only narrowed to float.
    mrl::displace_by_script(path, static_cast<float>(amount), random_offset, background);
  });
}

void MRL_WarpPointToPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t apply) {
  mrl::guarded_void("WarpPointToPoint Excpt", [&] { mrl::warp_point_to_point(x0, y0, x1, y1, apply); });
}

}  // extern "C"
