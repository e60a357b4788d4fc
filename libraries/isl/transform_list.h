/* The library-wide transform list: coordinate maps that is5_TransformProcess
 * applies (is5_ClearAllTransforms, is5_AddOffsetTransform and the process
 * itself are declared with the rest of the layer in imaging.h).
 *
 * Every transform is a backward map: for each destination pixel it gives the
 * source point to read, sampled by the shared resampler (backward_map.h) with
 * the background rule: source pixels beyond the picture's edge read as the
 * process's background colour.
 *
 * Conventions of the add calls:
 * - w and h are the size of the image the list will process (1..2^20; other
 *   sizes fail with 0). Centres are the image centre ((w - 1) / 2,
 *   (h - 1) / 2) moved by the offsets given; distances are in pixels and
 *   angles in degrees (positive: counter-clockwise on screen).
 * - A parameter that is NaN, infinite or has no sensible map (a radius,
 *   period or scale of 0 or less, an unknown mode) adds the identity map and
 *   succeeds, so processing copies the image; nothing divides by zero.
 * - Radial transforms change only the disc (or ellipse) of the given radius;
 *   outside it every pixel reads itself. */
#ifndef MORLITH_TRANSFORM_LIST_H
#define MORLITH_TRANSFORM_LIST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Spherize inside the ellipse of radii rx, ry about the centre moved by
 * (ox, oy): the middle is enlarged and the rim compressed, horizontally
 * (type 0), vertically (1) or radially (2). */
int32_t is5_AddEllipticalTransform(int32_t w, int32_t h, double rx, double ry, int32_t ox,
                                   int32_t oy, int32_t type);
/* A glass half-sphere of the radius on the picture about the centre moved by
 * (ox, oy): the view through it, refracted at index 1.5, enlarges the middle
 * one and a half times. */
int32_t is5_AddLensTransform(int32_t w, int32_t h, double radius, int32_t ox, int32_t oy);
/* Marble veins: each point reads from amount x 4 pixels away in a direction
 * set by the turbulence (four octaves of gradient noise) at (x / scale_x,
 * y / scale_y). */
int32_t is5_AddMarbleTransform(int32_t w, int32_t h, double amount, double scale_x,
                               double scale_y);
/* Smooth noise displacement: each point reads from up to amount / 10 pixels
 * away along two independent gradient-noise fields of feature size scale_x by
 * scale_y pixels. */
int32_t is5_AddPerlinDisplacementTransform(int32_t w, int32_t h, double amount, double scale_x,
                                           double scale_y);
/* Pinch toward the centre moved by (cx, cy) inside the radius: amount percent
 * (-100..100, clamped; negative values bulge) pulls the picture inward, most
 * strongly near the centre. */
int32_t is5_AddPinchTransform(int32_t w, int32_t h, double radius, double amount, int32_t cx,
                              int32_t cy);
/* The ripple and the spin take the sine and cosine of the layer's own (within
 * two units in the last place of the C library's; the same on every processor
 * and lane level), the library's where an argument exceeds 1e5.
 *
 * Concentric ripples about the centre moved by (cx, cy) inside the radius:
 * each point reads from amount x sin(2 pi r / period) x falloff pixels further
 * out, the falloff over rho = r / radius by mode: 0 full (1), 1 linear
 * (1 - rho), 2 square (1 - rho^2), 3 sine (sin((1 - rho) pi / 2)), 4 cosine
 * ((1 + cos(rho pi)) / 2). */
int32_t is5_AddRippleTransform(int32_t w, int32_t h, double radius, double amount, double period,
                               double cx, double cy, int32_t mode);
/* Spin inside the radius about the centre moved by (cx, cy): the middle turns
 * by the angle and the turn eases to 0 at the rim (angle x (1 - rho)^2). */
int32_t is5_AddSpinTransform(int32_t w, int32_t h, double radius, double angle, int32_t cx,
                             int32_t cy);
/* Spin whose angle waves with the distance: angle x sin(2 pi r / period) x
 * (1 - rho) inside the radius. */
int32_t is5_AddSpinWaveTransform(int32_t w, int32_t h, double radius, double angle, double period,
                                 int32_t cx, int32_t cy);
/* A wave of the distance (amplitude, pixels) and period (pixels): style 0
 * shifts columns up and down by sin of x, 1 shifts rows sideways by sin of
 * y, 2 and 3 the same with cos. */
int32_t is5_AddWaveTransform(int32_t w, int32_t h, double distance, double period, int32_t style);
/* A bulge about the image centre inside the radius, twice enlarged in the
 * middle: mode 0 round, mode 1 stretched along each axis on its own. */
int32_t is5_AddWowTransform(int32_t w, int32_t h, double radius, int32_t mode);
/* The wave's triangular form: style 0 shifts columns up and down with x,
 * 1 rows sideways with y; distance is the amplitude, period in pixels. */
int32_t is5_AddZigZagTransform(int32_t w, int32_t h, double distance, int32_t period,
                               int32_t style);
/* Frosting: each pixel reads a pixel up to trunc(amount) pixels away in each
 * axis, chosen by a fixed hash of its position (the same every run). */
int32_t is5_AddRandomTransform(int32_t w, int32_t h, double amount);
/* Displacement by a grey bump map of map_w x map_h bytes (rows map_w apart,
 * repeated over larger images): the map is a height field and each point
 * reads from strength x its slope (grey levels per pixel / 255) away, so a
 * flat map changes nothing. The map is copied. 0 for a null map or a bad
 * size. */
int32_t is5_AddBumpMapDisplacementTransform(int32_t w, int32_t h, double strength,
                                            const uint8_t* map, int32_t map_w, int32_t map_h);

/* The version-3 effects family shares the list: the same clear and offset
 * calls, and a process whose values come in the order src, w, h, src_row,
 * dst, dst_row, bpp, mode, background (otherwise is5_TransformProcess). */
int32_t ISE3ClearAllTransforms(void);
int32_t ISE3AddOffsetTransform(int32_t w, int32_t h, double dx, double dy, int32_t wrap);
int32_t ISE3TransformProcess(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                             int32_t dst_row, int32_t bpp, int32_t mode, uint32_t background);

#ifdef __cplusplus
}

#include <cstdint>
#include <memory>

namespace isl {

// Per-point state of a backward map: the axes whose edges wrap.
enum PointFlags : uint8_t { kWrapX = 1, kWrapY = 2 };

// One entry of the list.
class Transform {
 public:
  virtual ~Transform() = default;
  // Maps n destination points in place to the source points they read. The
  // process clears the wrap flags before each transform; a transform that
  // wraps an axis sets them (and keeps its coordinates inside the image).
  virtual void map(int64_t n, double* x, double* y, uint8_t* flags) const = 0;
  virtual bool identity() const { return false; }
};

// A transform from a point function f(x, y) that moves one point in place.
template <class F>
class PointTransform final : public Transform {
 public:
  explicit PointTransform(F f) : f_(f) {}
  void map(int64_t n, double* x, double* y, uint8_t*) const override {
    for (int64_t i = 0; i < n; ++i) f_(x[i], y[i]);
  }

 private:
  F f_;
};

void clear_transforms();
// Appends a transform; 1.
int32_t add_transform(std::unique_ptr<Transform> t);
// Appends the identity map; 1.
int32_t add_identity();
template <class F>
int32_t add_point_transform(F f) {
  return add_transform(std::make_unique<PointTransform<F>>(f));
}
// Image sizes the add calls accept.
bool transform_size_ok(int32_t w, int32_t h);

}  // namespace isl

#endif

#endif
