// Geometry blocks: zoom, reduce, mirrors, rotation, tilt and seamless.
#include "morlith/imaging/filters/geometry_blocks.h"

#include <algorithm>
#include <cstring>

#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"

namespace mrl {

namespace {

// trunc(pctN x k + d), the sliders' effect-value scalings.
int32_t scaled(const FilterRun& run, int32_t n, double k, double d) {
  return trunc_i32(static_cast<double>(run.s.slider_pct(n)) * k + d);
}

}  // namespace

// Effect 50 on the alpha and the premultiplied colour: zoom 1..1001 percent
// about the centre, offsets -1000..1000 pixels, flag1 smooths.
void BlockZoom(FilterRun& run) {
  alpha_separated_vxl_block(run, VXL_EFFECT_ZOOM,
                            {{3, scaled(run, 1, 10.0, 1.0)},
                             {4, scaled(run, 2, 20.0, -1000.0)},
                             {5, scaled(run, 3, 20.0, -1000.0)},
                             {7, run.s.flag_low(1)}},
                            Premultiply::yes);
}

// IPLSrcBuffer32 as the application left it (no refill), reduced by slider1
// in tenths of a percent and placed left / centre / right (style1) and top /
// centre / bottom (style2) on a transparent page. Sides are sized in 64 bits,
// never below 1 nor above the page; a failed allocation or resize ends the
// block with the layer as it was.
void BlockReduce(FilterRun& run) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  const double s = (100.0 - static_cast<double>(run.s.slider_pct(1))) * 0.01;
  auto side = [&](int32_t n) { return std::clamp<int64_t>(trunc_i32(n * s), 1, n); };
  const int64_t nw = side(p.w), nh = side(p.h);
  uint8_t* scaled_image = run.temps.make(nw * nh * 4, true);
  if (!scaled_image) {
    run.note_failure("reduced image not allocated");
    return;
  }
  const int32_t w = static_cast<int32_t>(nw), h = static_cast<int32_t>(nh);
  const int32_t filter = std::min({p.w, p.h, w, h}) < 5 ? IS_RESIZE_BICUBIC : IS_RESIZE_LANCZOS3;
  if (!is5_ResizeImage(src, p.w, p.h, static_cast<int32_t>(p.row32()), scaled_image, w, h, w * 4, 4, filter, 0)) {
    run.note_failure("is5_ResizeImage failed");
    return;
  }
  auto place = [](int32_t style, int32_t page, int32_t size) {
    return style == 0 ? 0 : style == 1 ? page / 2 - size / 2 : page - size;
  };
  std::memset(dst, 0, static_cast<size_t>(p.row32() * p.h));
  IS3OverlayImage(dst, p.w, p.h, 4, static_cast<int32_t>(p.row32()), scaled_image, w, h, w * 4,
                  place(run.s.style1, p.w, w), place(run.s.style2, p.h, h), 1.0, 0);
  load_rgba32_page(dst);
}

void BlockHorizontalFlip(FilterRun& run) {
  inplace_library_block(run, "IS3HorizontalFlipImage failed", [](uint8_t* image, int32_t w, int32_t h) {
    return IS3HorizontalFlipImage(image, w, h, 4, w * 4);
  });
}

void BlockVerticalFlip(FilterRun& run) {
  inplace_library_block(run, "IS3VerticalFlipImage failed", [](uint8_t* image, int32_t w, int32_t h) {
    return IS3VerticalFlipImage(image, w * 4, h);
  });
}

// The rotation effect turns the image about its centre: value 3 the angle
// (slider1 0..1000 gives -360..360 degrees), value 4 the scale in percent.
void BlockRotate(FilterRun& run) {
  const int32_t angle = trunc_i32(static_cast<double>(run.s.slider_pct(1)) * 7.2 - 360.0);
  const int32_t scale = trunc_i32(static_cast<double>(run.s.slider_pct(2)) * 10.0);
  alpha_separated_vxl_block(run, VXL_EFFECT_ROTATE, {{VXL_ROTATE_ANGLE, angle}, {VXL_ROTATE_SCALE, scale}},
                            Premultiply::yes);
}

// Effect 54 on the alpha and the premultiplied colour: the bottom edge wider
// (slider1) and the right edge taller (slider2) by -1000..1000 pixels.
void BlockTilt(FilterRun& run) {
  alpha_separated_vxl_block(run, VXL_EFFECT_TILT,
                            {{3, scaled(run, 1, 20.0, -1000.0)}, {4, scaled(run, 2, 20.0, -1000.0)}},
                            Premultiply::yes);
}

// Effect 52 on the alpha and the colour as stored: a band of 0..300 pixels
// along the edges blended across so that the layer tiles.
void BlockSeamless(FilterRun& run) {
  alpha_separated_vxl_block(run, VXL_EFFECT_SEAMLESS, {{3, scaled(run, 1, 3.0, 0.0)}}, Premultiply::no);
}

}  // namespace mrl
