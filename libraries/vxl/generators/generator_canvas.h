// Drawing support of the generator effects: the mix codes that put a drawn
// colour onto the picture, a seeded random source, the canvas that draws one
// shape at a time (each pixel of a shape mixed once, with the shape's largest
// coverage there) and the stroke, dot and disc primitives.
#pragma once

#include <cstdint>
#include <vector>

#include "libraries/vxl/scripts/script.h"

namespace vxl {

// ---- mix codes ----
// The library's mix codes: 0 Add, 1 Middle, 2 Screen, 3 Overlay, 4 Subtract,
// 5 Difference, 6 Multiply, 7 Lighten, 8 Darken, 9 Shade, 10 Value, 11 Color,
// 12 Normal, 13 And, 14 XOR, 15 OR, 16 Overcolor, 17 Skipcolor. Any other
// code mixes as Normal.
enum MixCode : int32_t {
  kMixAdd = 0, kMixMiddle, kMixScreen, kMixOverlay, kMixSubtract, kMixDifference, kMixMultiply,
  kMixLighten, kMixDarken, kMixShade, kMixValue, kMixColor, kMixNormal, kMixAnd, kMixXor, kMixOr,
  kMixOvercolor, kMixSkipcolor,
};

// Mixes the colour s (B, G, R) into the BGRA pixel p at coverage 0..1. The
// mode combines the pixel's colour D with s into M; where the pixel is
// transparent the colour drawn is s itself, so on partly transparent pixels
// it is (1 - a) s + a M (a the pixel's alpha), and that colour is composited
// over the pixel with the coverage as its alpha. Overcolor draws only over
// what is there (coverage times the pixel's alpha) and Skipcolor only where
// nothing is (coverage times one minus it); both draw as Normal.
void mix_pixel(uint8_t* p, const uint8_t s[3], int32_t code, float coverage);

// ---- random source ----
// A small seeded generator (64-bit state, splitmix64): the same seed gives
// the same drawing on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  double unit();                       // 0 <= u < 1
  double range(double lo, double hi);  // lo <= u < hi
  int64_t below(int64_t n);            // 0..n-1 (0 for n <= 0)

 private:
  uint64_t state_;
};

// The seed of one drawing: the effect number and its seed value.
uint64_t drawing_seed(int32_t effect, int32_t seed);

// ---- values ----
// A colour from three consecutive value indexes (red, green, blue), clamped
// to 0..255, in B, G, R order.
struct Rgb {
  uint8_t bgr[3] = {255, 255, 255};
};
Rgb colour_at(const int32_t v[kValueCount], int32_t red_index);
// A colour each shape takes: the colour itself when fixed, otherwise each
// channel a random part of it (white gives any colour).
Rgb shape_colour(const Rgb& c, bool fixed, Random& rnd);
// An integer value limited to lo..hi.
int32_t value_in(const int32_t v[kValueCount], int32_t index, int32_t lo, int32_t hi);

// Edge coverage at distance d from a shape's centre line or centre: full
// within radius - soft, fading to 0 a half pixel beyond radius; soft 0 gives a
// one-pixel anti-aliased edge.
float edge_coverage(double d, double radius, double soft);
// The soft part of a radius for a hardness in percent (100: none, 0: all but
// the middle half pixel).
double softness(double radius, int32_t hardness);

// ---- canvas ----
// Draws shapes onto a BGRA picture with one mix code. Within one shape every
// pixel keeps the largest coverage any part of the shape gives it and is
// mixed once when the shape ends, so overlapping parts of a stroke do not
// build up. Work is counted: once the budget (plotted pixels and primitive
// steps) is spent, further drawing is skipped, so absurd amounts end in
// bounded time with the same result every time.
//
// The primitives are recorded as the generator draws them (everything random
// is drawn by then, in the generator's order) and painted by bands of rows
// on the engine's threads, each band taking every recorded primitive in
// order: every so many primitives, at finish() and when the canvas goes. So
// the picture does not depend on the threads; it is complete after finish().
class Canvas {
 public:
  Canvas(uint8_t* bgra, int32_t w, int32_t h, int32_t mix_code);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  // The longest reach of a shape worth drawing (beyond it nothing shows).
  double reach() const { return 2.0 * (double(w_) + double(h_)) + 16.0; }

  void begin(const Rgb& colour);
  void end();
  // Paints everything recorded.
  void finish();

  bool spent() const { return budget_ <= 0; }
  // Work units left; every primitive costs at least one.
  int64_t left() const { return budget_; }
  void charge(int64_t units) { budget_ -= units; }

  // A primitive: its kind and shape, and the pixel rows and columns it may
  // touch (inclusive, within the picture; a ring's columns are its outer
  // square's). Records it and charges a unit for each pixel it will plot,
  // once a shape has begun.
  struct Primitive {
    enum Kind : uint8_t { kSegment, kDisc, kRing, kBox, kBegin, kEnd } kind = kBegin;
    double v[6] = {};
    int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    Rgb colour;
  };
  void add(const Primitive& p);

 private:
  struct Band;
  void paint_band(Band& band);
  void paint(Band& band, const Primitive& p);

  uint8_t* px_;
  int32_t w_, h_;
  int32_t mix_;
  int64_t budget_;
  bool begun_ = false;
  std::vector<Primitive> recorded_;
  int64_t pending_ = 0;          // pixels the recorded primitives plot
  std::vector<Band> bands_;
  std::vector<uint32_t> owner_;  // the shape that last touched each pixel
  std::vector<uint8_t> cover_;   // its coverage there, 0..255
};

struct Point {
  double x = 0, y = 0;
};

// A round-capped stroke along the points (one point: a dot), radius r, with
// the soft part of its edge.
void stroke(Canvas& c, const std::vector<Point>& path, double r, double soft);
// Round dots of radius r every `step` pixels along the points.
void dots(Canvas& c, const std::vector<Point>& path, double step, double r, double soft);
// Where `dots` puts its dots along a path of two points or more (finite
// segments only), at most `most` of them (the budget left: each dot costs
// one); nothing for a step that is not above 0. It draws nothing, so paths
// can be placed on any thread.
std::vector<Point> dot_centres(const std::vector<Point>& path, double step, int64_t most);
// Round dots of radius r at the centres, in order, until the budget is spent.
void discs(Canvas& c, const std::vector<Point>& centres, double r, double soft);
// A stroke, or dots when step is 2 or more: the outline rule of the shape
// generators.
void outline(Canvas& c, const std::vector<Point>& path, int32_t step, double r, double soft);
// A filled disc.
void disc(Canvas& c, double cx, double cy, double r, double soft);
// A ring of radius `radius` and half width r.
void ring(Canvas& c, double cx, double cy, double radius, double r, double soft);
// A filled axis-aligned rectangle with corners (x0, y0) and (x1, y1).
void box(Canvas& c, double x0, double y0, double x1, double y1, double soft);

}  // namespace vxl
