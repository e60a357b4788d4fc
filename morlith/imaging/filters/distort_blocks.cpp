// Distortion and warp blocks: transforms of the imaging layer's list,
// quadrilateral warps over the page or the layer's data extents, displacement
// by the scratch layer and the alpha-separated effect-script distortions.
#include "morlith/imaging/filters/distort_blocks.h"

#include <algorithm>
#include <cstdint>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/layers.h"
#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/transform_shape.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/warp.h"

namespace mrl {

namespace {

// The layer slot BlockDistortByScratchLayer reads, both when checking for pixels and when copying
// them out.
constexpr int32_t kScratchSlot = 255;

// An integer value handed on as a double.
double whole(double v) { return static_cast<double>(trunc_i32(v)); }

// Centre offsets of the transforms: -W..W and -H..H, 0 at 50 percent.
int32_t centre_x(double p) { return trunc_i32(p * 0.01 * page_size().w * 2 - page_size().w); }
// centre_y at 75 on a 400-pixel-high page gives 0.75 x 400 x 2 - 400 = 200, half the height down
// from the centre.
int32_t centre_y(double p) { return trunc_i32(p * 0.01 * page_size().h * 2 - page_size().h); }
// The larger page side.
double page_d() { return std::max(page_size().w, page_size().h); }

// ---- quadrilateral warps ----

struct Point {
  // Coordinates are 64-bit, so inset sums can leave the int32 range before to_list clamps them.
  int64_t x, y;
};

// Corners in list order: top left, bottom left, top right, bottom right.
struct Quad {
  // The brace-initialised quads in the blocks fill these fields in this order, so their four pairs
  // are top left, bottom left, top right, bottom right.
  Point tl, bl, tr, br;
};

// The extent rectangle: the current layer's data extents with flag1 set,
// else the page.
struct Extents {
  // Corners are inclusive: the page default is 0..w-1, so dx is one less than the width.
  int32_t x0, y0, x1, y1;
  // The cast comes before the subtraction, so the difference is formed in double.
  double dx() const { return static_cast<double>(x1) - x0; }
  double dy() const { return static_cast<double>(y1) - y0; }
  Quad quad() const { return {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}}; }
};

// Starts from the whole page. When flag1 is set, it passes all four fields to
// MRL_FindDataExtentsLayer for the current layer number.
Extents extents_of(const FilterSettings& s) {
  const PageSize p = page_size();
  Extents e{0, 0, p.w - 1, p.h - 1};
  if (s.flag_set(1)) MRL_FindDataExtentsLayer(g_layers.current_number, &e.x0, &e.y0, &e.x1, &e.y1);
  return e;
}

// Insets h(p, f) and v(p, f): int((50 - p) x f x dx), int((50 - p) x f x dy).
struct Insets {
  // Holds a reference to the settings, so an Insets must not outlive the FilterSettings it was
  // built from.
  const FilterSettings& s;
  Extents e;
  // Slider 30 with f 0.01 on dx 999 gives (50 - 30) x 0.01 x 999 = 199.8, truncated to 199. Values
  // above 50 give negative insets that push corners outward.
  int64_t h(int n, double f) const { return trunc_i32((50.0 - pct(s, n)) * f * e.dx()); }
  int64_t v(int n, double f) const { return trunc_i32((50.0 - pct(s, n)) * f * e.dy()); }
};

// Saturates instead of wrapping, so a far-off corner lands at the int32 limit.
int32_t clamp_i32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Writes the x, y pairs of tl, bl, tr, br into out[0..7], the order in which the polygon warp
// receives both lists.
void to_list(const Quad& q, int32_t out[8]) {
  const Point pts[4] = {q.tl, q.bl, q.tr, q.br};
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = clamp_i32(pts[i].x);
    out[2 * i + 1] = clamp_i32(pts[i].y);
  }
}

// The polygon warp block from the extent rectangle onto `to`.
void warp_block(FilterRun& run, const Extents& e, const Quad& to) {
  // The source corners are always the extent rectangle, so a target quad equal to e.quad() maps
  // the box onto itself.
  int32_t from_pts[8], to_pts[8];
  to_list(e.quad(), from_pts);
  to_list(to, to_pts);
  polygon_warp_block(run, "is5_PolygonWarpImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is5_PolygonWarpImage(src, w, h, w * 4, dst, w, h, w * 4, from_pts, to_pts, 32, 0, 0, 2, 0);
  });
}

}  // namespace

// ---- transforms ----

void BlockElliptical(FilterRun& run) {
  // The radii are pixels of the w and h handed in by transform_block: Radius X 25 with w 800 gives
  // 200. style1 goes through unchanged as the compress type.
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddEllipticalTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddEllipticalTransform(w, h, whole(pct(s, 1) * 0.01 * w), whole(pct(s, 2) * 0.01 * h), 0, 0,
                                      s.style1);
  });
}

// The radius is a percentage of the longer page side: 25 on a 1200 x 800 page gives 300.
void BlockLens(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddLensTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddLensTransform(w, h, whole(pct(s, 1) * 0.01 * page_d()), 0, 0);
  });
}

// Amount 50 reaches the library as 50 x 0.01 x 5 + 0.5 = 3.0, and a scale of 50 as 43.
void BlockMarbleOld(FilterRun& run) {
  const FilterSettings& s = run.s;
  // Computed and rounded in single precision.
  const float amount = s.slider_pct(1) * 0.01f * 5 + 0.5f;
  const float sx = s.slider_pct(2) * 0.01f * 80 + 3, sy = s.slider_pct(3) * 0.01f * 80 + 3;
  transform_block(run, "is5_AddMarbleTransform failed",
                  [&](int32_t w, int32_t h) { return is5_AddMarbleTransform(w, h, amount, sx, sy); });
}

// The same sliders, computed in double: Amount 50 gives 260 and each scale of 50 gives 51.
void BlockMarble(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddPerlinDisplacementTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddPerlinDisplacementTransform(w, h, pct(s, 1) * 0.01 * 500 + 10, pct(s, 2) * 0.01 * 100 + 1,
                                              pct(s, 3) * 0.01 * 100 + 1);
  });
}

// The offsets come from centre_x and centre_y, so 50 keeps the picture and 100 moves it a whole
// page width or height; style1 is the wrap mode.
void BlockOffset(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(
      run, "is5_AddOffsetTransform failed",
      [&](int32_t w, int32_t h) {
        return is5_AddOffsetTransform(w, h, centre_x(pct(s, 1)), centre_y(pct(s, 2)), s.style1);
      },
      0);
}

// The amount is whole(pct2) while the radius scales with page_d; the centre offsets are relative
// to the page centre.
void BlockPinch(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddPinchTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddPinchTransform(w, h, whole(pct(s, 1) * 0.01 * page_d()), whole(pct(s, 2)), centre_x(pct(s, 3)),
                                 centre_y(pct(s, 4)));
  });
}

// Ripple height and period are the truncated slider values; style1 picks the fade mode.
void BlockRipple(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddRippleTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddRippleTransform(w, h, whole(pct(s, 1) * 0.01 * page_d()), whole(pct(s, 2)), whole(pct(s, 3)),
                                  centre_x(pct(s, 4)), centre_y(pct(s, 5)), s.style1);
  });
}

// Angle is whole(pct2 x 3.6 - 180): 50 gives 0, 75 gives 90, and 50.3 gives 1.08, truncated to 1
// degree.
void BlockSpin(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddSpinTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddSpinTransform(w, h, whole(pct(s, 1) * 0.01 * page_d()), whole(pct(s, 2) * 0.01 * 360 - 180),
                                centre_x(pct(s, 3)), centre_y(pct(s, 4)));
  });
}

void BlockSpinWave(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddSpinWaveTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddSpinWaveTransform(w, h, whole(pct(s, 1) * 0.01 * page_d()),
                                    whole(pct(s, 2) * 0.01 * 360 - 180), whole(pct(s, 3)), centre_x(pct(s, 4)),
                                    centre_y(pct(s, 5)));
  });
}

// Distance is single-precision pct1 x 0.2, so 100 gives 20; the period is whole(pct2).
void BlockWave(FilterRun& run) {
  const FilterSettings& s = run.s;
  const float distance = s.slider_pct(1) * 0.01f * 20;
  transform_block(run, "is5_AddWaveTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddWaveTransform(w, h, distance, whole(pct(s, 2)), s.style1);
  });
}

void BlockWow(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddWowTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddWowTransform(w, h, whole(pct(s, 1) * 0.01 * page_d()), s.style1);
  });
}

void BlockZigZag(FilterRun& run) {
  const FilterSettings& s = run.s;
  transform_block(run, "is5_AddZigZagTransform failed", [&](int32_t w, int32_t h) {
    return is5_AddZigZagTransform(w, h, pct(s, 1) * 0.01 * 20, trunc_i32(pct(s, 2)), s.style1);
  });
}

// ---- quadrilateral warps ----

void BlockPerspective(FilterRun& run) {
  // Slider 1 moves the left corners vertically and slider 3 the right ones; slider 2 moves the top
  // corners horizontally and slider 4 the bottom ones, each pair symmetrically. Top 0 gives h =
  // 0.5 x dx, bringing both top corners to the middle; Top 100 gives -0.5 x dx, doubling the edge.
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  warp_block(run, e,
             {{e.x0 + in.h(2, 0.01), e.y0 + in.v(1, 0.01)},
              {e.x0 + in.h(4, 0.01), e.y1 - in.v(1, 0.01)},
              {e.x1 - in.h(2, 0.01), e.y0 + in.v(3, 0.01)},
              {e.x1 - in.h(4, 0.01), e.y1 - in.v(3, 0.01)}});
}

// Each corner moves along its diagonal by its own slider: top left by 2, bottom left by 1, top
// right by 3, bottom right by 4. A value of 0 moves the corner by half of dx and dy, to the box's
// middle.
void BlockWarp(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  warp_block(run, e,
             {{e.x0 + in.h(2, 0.01), e.y0 + in.v(2, 0.01)},
              {e.x0 + in.h(1, 0.01), e.y1 - in.v(1, 0.01)},
              {e.x1 - in.h(3, 0.01), e.y0 + in.v(3, 0.01)},
              {e.x1 - in.h(4, 0.01), e.y1 - in.v(4, 0.01)}});
}

// f 0.04 makes one slider step 4 % of the box. ha and va come from Perspective, hb and vb from
// Inset, and hc and vc from Skew.
void BlockWarpEdge(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  const int64_t ha = in.h(1, 0.04), hb = in.h(2, 0.04), hc = in.h(3, 0.04);
  const int64_t va = in.v(1, 0.04), vb = in.v(2, 0.04), vc = in.v(3, 0.04);
  Quad q = e.quad();
  // For the left edge, both corners move across by -hb, slide by -vc and spread by va. Perspective
  // 37.5 gives va = 12.5 x 0.04 x dy = dy / 2, so both corners meet at the edge's middle.
  switch (s.style1) {
    case 0:  // left edge
      q.tl = {e.x0 - hb, e.y0 + va - vc};
      q.bl = {e.x0 - hb, e.y1 - vc - va};
      break;
    case 1:  // top edge
      q.tl = {e.x0 + ha - hc, e.y0 + vb};
      q.tr = {e.x1 - hc - ha, e.y0 + vb};
      break;
    case 2:  // right edge
      q.tr = {e.x1 - hb, e.y0 + va - vc};
      q.br = {e.x1 - hb, e.y1 - vc - va};
      break;
    case 3:  // bottom edge
      q.bl = {e.x0 + ha - hc, e.y1 - vb};
      q.br = {e.x1 - hc - ha, e.y1 - vb};
      break;
    default: break;  // no corner moves
  }
  warp_block(run, e, q);
}

void BlockWarp3Point(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  // Offset pair i from sliders 2i + 1 and 2i + 2; each moved corner takes the
  // next pair, at most three.
  const Point pairs[3] = {{in.h(1, 0.04), in.v(2, 0.04)}, {in.h(3, 0.04), in.v(4, 0.04)},
                          {in.h(5, 0.04), in.v(6, 0.04)}};
  Quad q = e.quad();
  // This corner order differs from Quad's: flags 2..5 select bottom left, top left, top right,
  // bottom right.
  Point* corners[4] = {&q.bl, &q.tl, &q.tr, &q.br};
  int n = 0;
  // n counts the moved corners. With flags 2 and 4 on, bottom left takes sliders 1 and 2 and top
  // right takes 3 and 4. With all four on, bottom right stays put because the first three corners
  // used up the pairs.
  for (int i = 0; i < 4 && n < 3; ++i) {
    if (!s.flag_set(i + 2)) continue;
    // Subtracting (50 - p) x 0.04 x dx moves the corner right for values above 50; 75 moves it a
    // full box width.
    corners[i]->x -= pairs[n].x;
    corners[i]->y -= pairs[n].y;
    ++n;
  }
  warp_block(run, e, q);
}

// Slider 1 insets both vertical edges equally and slider 2 both horizontal edges, scaling the box
// about its middle.
void BlockStretch(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  warp_block(run, e,
             {{e.x0 + in.h(1, 0.01), e.y0 + in.v(2, 0.01)},
              {e.x0 + in.h(1, 0.01), e.y1 - in.v(2, 0.01)},
              {e.x1 - in.h(1, 0.01), e.y0 + in.v(2, 0.01)},
              {e.x1 - in.h(1, 0.01), e.y1 - in.v(2, 0.01)}});
}

// Each edge moves alone: top by v(1), bottom by v(2), left by h(3), right by h(4).
void BlockStretchEdge(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  warp_block(run, e,
             {{e.x0 + in.h(3, 0.01), e.y0 + in.v(1, 0.01)},
              {e.x0 + in.h(3, 0.01), e.y1 - in.v(2, 0.01)},
              {e.x1 - in.h(4, 0.01), e.y0 + in.v(1, 0.01)},
              {e.x1 - in.h(4, 0.01), e.y1 - in.v(2, 0.01)}});
}

void BlockVerticalPivot(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  // Left Inset 10 on dx 999 moves the left edge 99 pixels right; Right Inset 100 gives 0 and keeps
  // the right edge.
  const int64_t left = trunc_i32(pct(s, 2) * 0.01 * e.dx());
  const int64_t right = trunc_i32((100.0 - pct(s, 4)) * 0.01 * e.dx());
  warp_block(run, e,
             {{e.x0 + left, e.y0 + in.v(1, 0.01)},
              {e.x0 + left, e.y1 - in.v(1, 0.01)},
              {e.x1 - right, e.y0 + in.v(3, 0.01)},
              {e.x1 - right, e.y1 - in.v(3, 0.01)}});
}

void BlockHorizontalPivot(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  // The same scheme turned: Top Inset moves the top edge down and Bottom Inset 100 keeps the
  // bottom edge. Sliders 1 and 3 set the top and bottom edge lengths.
  const int64_t top = trunc_i32(pct(s, 2) * 0.01 * e.dy());
  const int64_t bottom = trunc_i32((100.0 - pct(s, 4)) * 0.01 * e.dy());
  warp_block(run, e,
             {{e.x0 + in.h(1, 0.01), e.y0 + top},
              {e.x0 + in.h(3, 0.01), e.y1 - bottom},
              {e.x1 - in.h(1, 0.01), e.y0 + top},
              {e.x1 - in.h(3, 0.01), e.y1 - bottom}});
}

void BlockSkew(FilterRun& run) {
  const FilterSettings& s = run.s;
  const Extents e = extents_of(s);
  const Insets in{s, e};
  // f 0.02 makes each step 2 % of the box. Both corners of an edge get the same offset, so edges
  // slide without changing length: Left 0 moves the left edge down a full box height.
  warp_block(run, e,
             {{e.x0 - in.h(2, 0.02), e.y0 + in.v(1, 0.02)},
              {e.x0 - in.h(4, 0.02), e.y1 + in.v(1, 0.02)},
              {e.x1 - in.h(2, 0.02), e.y0 + in.v(3, 0.02)},
              {e.x1 - in.h(4, 0.02), e.y1 + in.v(3, 0.02)}});
}

// ---- displacement by the scratch layer ----

void BlockDistortByScratchLayer(FilterRun& run) {
  const LayerRecord* scratch = layer_slot(kScratchSlot);
  // Without a scratch layer or its pixels, the block returns with the page untouched and no
  // failure noted.
  if (!scratch || !scratch->pixels) return;
  const PageSize p = page_size();
  // Guarded here: after a failure the dispatch goes on with the next name.
  guarded_void("GetRGBA32Layer Excpt", [&] {
    // The byte count is formed in int64 before allocation. A null result is reported through
    // run.note_failure and ends the guarded body.
    HeapBytes image(x_NewCharUndoReduce(static_cast<int64_t>(p.w) * p.h * 4));
    if (!image) {
      run.note_failure("no memory for the scratch layer's image");
      return;
    }
    // The scratch layer is read as RGBA32 into image at the page's row stride.
    MRL_GetRGBA32Layer(image.get(), static_cast<int32_t>(p.row32()), kScratchSlot);
    // The filter source is refilled first, so premultiply acts on the current page data.
    refill_src32();
    if (uint8_t* src = filter_src32()) premultiply(src);
    MRL_IPLDisplacementBumpRGBA(image.get(), run.s.slider_pct(1), run.s.colour);
  });
}

// ---- alpha-separated effect-script distortions ----

void BlockTwirl(FilterRun& run) {
  const FilterSettings& s = run.s;
  // The twirl counts are held to at least 1 and truncated; Angle 75 gives 75 x 7.2 - 360 = 180
  // degrees.
  const double x_amount = std::max(pct(s, 2), 1.0), y_amount = std::max(pct(s, 3), 1.0);
  alpha_separated_vxl_block(run, VXL_EFFECT_TWIRL,
                            {{VXL_TWIRL_ANGLE, trunc_i32(pct(s, 1) * 7.2 - 360)},
                             {VXL_TWIRL_ACROSS, trunc_i32(x_amount)},
                             {VXL_TWIRL_DOWN, trunc_i32(y_amount)},
                             {VXL_TWIRL_SAME_WAY, s.flag_low(1)}},
                            Premultiply::yes);
}

namespace {
// pct x the single-precision value of 1/3.
int32_t third(float p) { return trunc_i32(static_cast<double>(p * (1.0f / 3.0f))); }
}  // namespace

// Amplitudes and phases are pixels of the page. Waves are value / 3 truncated, so Width 10 gives
// 3; Phase 0 passes -1.
void BlockSineDistortion(FilterRun& run) {
  const FilterSettings& s = run.s;
  const PageSize p = page_size();
  alpha_separated_vxl_block(run, VXL_EFFECT_SINE_DISTORTION,
                            {{VXL_SINE_AMPLITUDE_X, trunc_i32(p.w * 0.01 * pct(s, 1))},
                             {VXL_SINE_AMPLITUDE_Y, trunc_i32(p.h * 0.01 * pct(s, 2))},
                             {VXL_SINE_WAVES_X, third(s.slider_pct(3))},
                             {VXL_SINE_WAVES_Y, third(s.slider_pct(4))},
                             {VXL_SINE_PHASE_X, trunc_i32(p.w * 0.01 * pct(s, 5) - 1)},
                             {VXL_SINE_PHASE_Y, trunc_i32(p.h * 0.01 * pct(s, 6) - 1)},
                             {VXL_SINE_WRAP, s.flag_low(1)}},
                            Premultiply::yes);
}

// Offsets are pixels of the page, zoom is value / 3 truncated, and style1 is the face count.
void BlockKaleidoscope(FilterRun& run) {
  const FilterSettings& s = run.s;
  const PageSize p = page_size();
  alpha_separated_vxl_block(run, VXL_EFFECT_KALEIDOSCOPE,
                            {{VXL_KALEIDOSCOPE_X, trunc_i32(p.w * 0.01 * pct(s, 1))},
                             {VXL_KALEIDOSCOPE_Y, trunc_i32(p.h * 0.01 * pct(s, 2))},
                             {VXL_KALEIDOSCOPE_ZOOM, third(s.slider_pct(3))},
                             {VXL_KALEIDOSCOPE_FACES, s.style1}},
                            Premultiply::yes);
}

}  // namespace mrl
