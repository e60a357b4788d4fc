// The shape generators: lines, points, circles, rectangles, splines, worms,
// fibers, trees and blobs, each shape at a random place from the drawing's
// seed. Outlines are strokes, or round dots every `step` pixels when the step
// is 2 or more; thickness is the stroke's width; hardness (percent) how much
// of the edge is crisp. A flag for fixed colours draws every shape in the
// colour; otherwise each shape takes a random part of each of its channels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "libraries/vxl/generators/generators.h"
#include "platform/threads/parallel.h"

namespace vxl {
namespace {

constexpr int32_t kMaxCount = 1 << 24;

int64_t amount(const Drawing& d, int32_t index) { return value_in(d.v, index, 0, kMaxCount); }
// Half the stroke width; widths below 1 draw one pixel wide.
double half_width(const Drawing& d, int32_t index) { return std::max(value_in(d.v, index, 0, 1024), 1) / 2.0; }
// A length value, limited to what can still show on the picture.
double length(const Drawing& d, const Canvas& c, int32_t index) {
  return std::clamp(double(d.v[index]), 1.0, c.reach());
}

Point random_point(Drawing& d) { return {d.rnd.range(0.0, d.w), d.rnd.range(0.0, d.h)}; }

Point towards(const Point& p, double radians, double len) {
  return {p.x + len * std::cos(radians), p.y - len * std::sin(radians)};  // counter-clockwise on screen
}

// Catmull-Rom curve through the knots, sampled about every two pixels.
std::vector<Point> curve_through(const std::vector<Point>& k) {
  std::vector<Point> out;
  if (k.size() < 2) return k;
  for (size_t i = 0; i + 1 < k.size(); ++i) {
    const Point p0 = k[i == 0 ? 0 : i - 1], p1 = k[i], p2 = k[i + 1], p3 = k[std::min(i + 2, k.size() - 1)];
    const int64_t n = std::clamp<int64_t>(int64_t(std::hypot(p2.x - p1.x, p2.y - p1.y) / 2.0), 2, 4096);
    for (int64_t s = 0; s < n; ++s) {
      const double t = double(s) / double(n), t2 = t * t, t3 = t2 * t;
      auto f = [&](double a, double b, double c, double e) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - e) * t2 + (-a + 3 * b - 3 * c + e) * t3);
      };
      out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  out.push_back(k.back());
  return out;
}

}  // namespace

// Values: 4 the number of lines, 5 the length (each line half to all of it),
// 18 step, 6 the angle in degrees, 7 thickness, 17 hardness, 15 fixed
// colours, 16 lock the direction to the angle (otherwise each line its own).
void draw_lines(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const double len = length(d, c, 5), r = half_width(d, 7), soft = softness(r, d.v[17]);
  const double angle = value_in(d.v, 6, -36000, 36000) * std::numbers::pi / 180.0;
  for (int64_t i = 0; i < n && !c.spent(); ++i) {
    const Point a = random_point(d);
    const double turn = d.rnd.range(0.0, 2 * std::numbers::pi);
    const double l = d.rnd.range(len / 2, len);
    c.begin(shape_colour(d.colour, d.flag(15), d.rnd));
    outline(c, {a, towards(a, d.flag(16) ? angle : turn, l)}, d.v[18], r, soft);
    c.end();
  }
}

// Values: 4 the number of points, 5 their size, 14 hardness, 13 fixed colours.
void draw_points(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const double r = half_width(d, 5), soft = softness(r, d.v[14]);
  for (int64_t i = 0; i < n && !c.spent(); ++i) {
    const Point p = random_point(d);
    c.begin(shape_colour(d.colour, d.flag(13), d.rnd));
    disc(c, p.x, p.y, r, soft);
    c.end();
  }
}

namespace {

// Corners of the polygon a dotted circle's dots go round.
int64_t circle_corners(double radius) {
  return std::clamp<int64_t>(int64_t(2 * std::numbers::pi * radius / 2.0), 8, 1 << 16);
}

// The dots of a dotted circle about m: every `step` pixels round its polygon.
std::vector<Point> circle_dots(const Point& m, double radius, double step, int64_t most) {
  const int64_t k = circle_corners(radius);
  std::vector<Point> round;
  round.reserve(size_t(k) + 1);
  for (int64_t j = 0; j <= k; ++j) round.push_back(towards(m, 2 * std::numbers::pi * double(j) / double(k), radius));
  return dot_centres(round, step, most);
}

// Polygon corners a block of circles holds at most.
constexpr int64_t kCircleBlock = 1 << 18;

}  // namespace

// Values: 4 the number of circles, 5 the largest radius, 18 step, 7
// thickness, 17 hardness, 15 fixed colours, 16 filled (the edge then softens
// over up to half the radius).
//
// Circles are taken a block at a time: their places, radii and colours drawn
// in order, the dotted ones' dots placed on the engine's threads (the
// polygons are most of the work), then all drawn in order.
void draw_circles(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const double most = length(d, c, 5), r = half_width(d, 7), soft = softness(r, d.v[17]);
  const bool filled = d.flag(16), dotted = !filled && d.v[18] >= 2;
  struct Circle {
    Point m;
    double radius;
    Rgb colour;
    std::vector<Point> dots;
  };
  std::vector<Circle> block;
  for (int64_t i = 0; i < n && !c.spent();) {
    block.clear();
    int64_t corners = 0;
    for (; i < n && corners < kCircleBlock; ++i) {
      Circle s;
      s.m = random_point(d);
      s.radius = d.rnd.range(1.0, most);
      s.colour = shape_colour(d.colour, d.flag(15), d.rnd);
      corners += dotted ? circle_corners(s.radius) : 1;
      block.push_back(std::move(s));
    }
    if (dotted) {
      const int64_t left = c.left();
      par::for_each(int64_t(block.size()), corners / int64_t(block.size()) + 1, {1 << 13, 1 << 12},
                    [&](int64_t j) {
                      Circle& s = block[size_t(j)];
                      s.dots = circle_dots(s.m, s.radius, d.v[18], left);
                    });
    }
    for (const Circle& s : block) {
      if (c.spent()) break;
      c.begin(s.colour);
      if (filled)
        disc(c, s.m.x, s.m.y, s.radius, softness(s.radius / 2, d.v[17]));
      else if (dotted)
        discs(c, s.dots, r, soft);
      else
        ring(c, s.m.x, s.m.y, s.radius, r, soft);
      c.end();
    }
  }
}

// Values: 4 the number of rectangles, 5 and 6 the largest width and height,
// 18 step, 7 thickness, 17 hardness, 15 fixed colours, 16 filled.
void draw_rectangles(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const double most_w = length(d, c, 5), most_h = length(d, c, 6);
  const double r = half_width(d, 7), soft = softness(r, d.v[17]);
  for (int64_t i = 0; i < n && !c.spent(); ++i) {
    const Point m = random_point(d);
    const double hw = d.rnd.range(1.0, most_w) / 2, hh = d.rnd.range(1.0, most_h) / 2;
    c.begin(shape_colour(d.colour, d.flag(15), d.rnd));
    if (d.flag(16))
      box(c, m.x - hw, m.y - hh, m.x + hw, m.y + hh, softness(std::min(hw, hh) / 2, d.v[17]));
    else
      outline(c, {{m.x - hw, m.y - hh}, {m.x + hw, m.y - hh}, {m.x + hw, m.y + hh}, {m.x - hw, m.y + hh},
                  {m.x - hw, m.y - hh}},
              d.v[18], r, soft);
    c.end();
  }
}

// Values: 4 the number of splines, 5 the knots of each (2..64), 7 the
// largest length (the knots' total distance), 18 step, 8 thickness, 17
// hardness, 16 fixed colours. A spline is a smooth curve through knots that
// wander from a random start.
void draw_splines(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const int32_t knots = value_in(d.v, 5, 2, 64);
  const double len = length(d, c, 7), r = half_width(d, 8), soft = softness(r, d.v[17]);
  for (int64_t i = 0; i < n && !c.spent(); ++i) {
    std::vector<Point> k{random_point(d)};
    double heading = d.rnd.range(0.0, 2 * std::numbers::pi);
    for (int32_t j = 1; j < knots; ++j) {
      heading += d.rnd.range(-std::numbers::pi / 2, std::numbers::pi / 2);
      k.push_back(towards(k.back(), heading, d.rnd.range(0.5, 1.0) * len / (knots - 1)));
    }
    c.begin(shape_colour(d.colour, d.flag(16), d.rnd));
    outline(c, curve_through(k), d.v[18], r, soft);
    c.end();
  }
}

// Values: 4 the number of worms, 5 the largest length, 6 twirl (0..1000: how
// hard they turn), 7 thickness, 16 hardness, 15 fixed colours. A worm crawls
// a pixel at a time, its turning rate wandering at random.
void draw_worms(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const double len = length(d, c, 5), r = half_width(d, 7), soft = softness(r, d.v[16]);
  const double twirl = value_in(d.v, 6, 0, 1000) / 1000.0;
  for (int64_t i = 0; i < n && !c.spent(); ++i) {
    std::vector<Point> path{random_point(d)};
    double heading = d.rnd.range(0.0, 2 * std::numbers::pi), bend = 0.0;
    const int64_t steps = int64_t(d.rnd.range(len / 2, len));
    for (int64_t s = 0; s < steps; ++s) {
      bend = std::clamp(bend + d.rnd.range(-1.0, 1.0) * twirl * 0.05, -0.5 * twirl, 0.5 * twirl);
      heading += bend;
      path.push_back(towards(path.back(), heading, 1.0));
    }
    c.charge(steps);
    c.begin(shape_colour(d.colour, d.flag(15), d.rnd));
    stroke(c, path, r, soft);
    c.end();
  }
}

// Values: 4 range (strand length in percent of the height, 4..104), 5 bend
// (0..1000: how far strands wander sideways), 6 spot (the size of knots
// along the strands; 0 none), 12 step (pixels between strands; below 1
// counts as 1), 7 thickness, 11 hardness. Strands hang down in random shades
// of the colour.
void draw_fibers(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const double len = std::max(value_in(d.v, 4, 1, 1000) / 100.0 * d.h, 1.0);
  const double bend = value_in(d.v, 5, 0, 1000) / 1000.0;
  const double spot = value_in(d.v, 6, 0, 1024) / 2.0;
  const int32_t step = value_in(d.v, 12, 1, 1 << 20);
  const double r = half_width(d, 7), soft = softness(r, d.v[11]);
  for (double x0 = step / 2.0; x0 < d.w && !c.spent(); x0 += step) {
    Point p{x0 + d.rnd.range(-step / 2.0, step / 2.0), d.rnd.range(-len, double(d.h))};
    const double l = d.rnd.range(len / 2, len);
    const double shade = d.rnd.range(0.4, 1.0);
    Rgb colour;
    for (int i = 0; i < 3; ++i) colour.bgr[i] = uint8_t(std::lround(d.colour.bgr[i] * shade));
    std::vector<Point> path{p};
    std::vector<Point> knots;
    double drift = 0.0;
    for (double y = 0; y < l; y += 2.0) {
      drift = drift * 0.95 + d.rnd.range(-1.0, 1.0) * bend;
      p = {p.x + drift, p.y + 2.0};
      path.push_back(p);
      if (spot > 0 && d.rnd.unit() < 0.02) knots.push_back(p);
    }
    c.charge(int64_t(path.size()));
    c.begin(colour);
    stroke(c, path, r, soft);
    for (const Point& k : knots) disc(c, k.x, k.y, std::max(spot, r), soft);
    c.end();
  }
}

// Values: 4 the number of trees, 19 the fork angle in degrees, 5 the size
// (the tree's height, about), 6 branch levels (0..12), 8 the trunk's
// thickness, 17 hardness, 16 fixed colours. Trees grow upward from a random
// foot in the lower half of the picture; each branch forks in two, shorter
// and thinner.
void draw_trees(Drawing& d) {
  Canvas c(d.px, d.w, d.h, d.mix);
  const int64_t n = amount(d, 4);
  const double fork = value_in(d.v, 19, 0, 180) * std::numbers::pi / 180.0;
  const double size = length(d, c, 5);
  const int32_t levels = value_in(d.v, 6, 0, 12);
  const double trunk = half_width(d, 8);
  struct Branch {
    Point foot;
    double heading, len, r;
    int32_t level;
  };
  for (int64_t i = 0; i < n && !c.spent(); ++i) {
    // Feet in the lower half, so that trees have room to grow.
    const Point foot{d.rnd.range(0.0, d.w), d.rnd.range(d.h / 2.0, double(d.h))};
    std::vector<Branch> todo{
        {foot, std::numbers::pi / 2 + d.rnd.range(-0.1, 0.1), size * d.rnd.range(0.25, 0.35), trunk, 0}};
    c.begin(shape_colour(d.colour, d.flag(16), d.rnd));
    while (!todo.empty() && !c.spent()) {
      const Branch b = todo.back();
      todo.pop_back();
      const Point tip = towards(b.foot, b.heading, b.len);
      stroke(c, {b.foot, tip}, b.r, softness(b.r, d.v[17]));
      if (b.level >= levels) continue;
      for (const double side : {-0.5, 0.5})
        todo.push_back({tip, b.heading + side * fork + d.rnd.range(-fork / 4, fork / 4),
                        b.len * d.rnd.range(0.6, 0.8), std::max(b.r * 0.7, 0.5), b.level + 1});
    }
    c.end();
  }
}

namespace {

struct Blob {
  double x, y, field_r;  // the field reaches field_r; it looks about half that wide
  Rgb colour;
};

// Rows of a band of the blobs' fields.
constexpr int32_t kBlobBand = 64;

// The blobs' fields over the band of rows from `top`, mixed where they merge.
void blob_band(Drawing& d, const std::vector<Blob>& blobs, int32_t top, std::vector<float>& field,
               std::vector<float>& sum) {
  const int32_t rows = std::min(kBlobBand, d.h - top);
  std::fill(field.begin(), field.end(), 0.0f);
  std::fill(sum.begin(), sum.end(), 0.0f);
  for (const Blob& b : blobs) {
    if (b.y + b.field_r < top || b.y - b.field_r > top + rows) continue;
    const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor(b.x - b.field_r)));
    const int64_t x1 = std::min<int64_t>(d.w - 1, int64_t(std::floor(b.x + b.field_r)));
    const int64_t y0 = std::max<int64_t>(top, int64_t(std::floor(b.y - b.field_r)));
    const int64_t y1 = std::min<int64_t>(top + rows - 1, int64_t(std::floor(b.y + b.field_r)));
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) {
        const double dx = x + 0.5 - b.x, dy = y + 0.5 - b.y;
        const double q = (dx * dx + dy * dy) / (b.field_r * b.field_r);
        if (q >= 1.0) continue;
        const float f = float((1 - q) * (1 - q));
        const size_t i = size_t(y - top) * size_t(d.w) + size_t(x);
        field[i] += f;
        for (int k = 0; k < 3; ++k) sum[i * 3 + k] += f * b.colour.bgr[k];
      }
  }
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < d.w; ++x) {
      const size_t i = size_t(y) * size_t(d.w) + size_t(x);
      const float f = field[i];
      // Edge of the merged field at 1/2, over a band of 0.1.
      const float cover = std::clamp((f - 0.45f) / 0.1f, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      uint8_t colour[3];
      for (int k = 0; k < 3; ++k) colour[k] = uint8_t(std::clamp(sum[i * 3 + k] / f + 0.5f, 0.0f, 255.0f));
      mix_pixel(d.px + (size_t(top + y) * size_t(d.w) + size_t(x)) * 4, colour, d.mix,
                cover * cover * (3 - 2 * cover));
    }
}

}  // namespace

// Values: 4 the number of blobs, 5 the largest radius, 14 fixed colours.
// Blobs are soft round fields that flow together where they meet; where they
// merge the colour is the mean of theirs, weighted by their fields.
void draw_blobs(Drawing& d) {
  const int64_t n = amount(d, 4);
  const double reach = 2.0 * (double(d.w) + double(d.h)) + 16.0;
  const double most = std::clamp(double(d.v[5]), 1.0, reach);
  // The blobs' own budget: each costs its box, like a canvas shape.
  int64_t budget = 16 * int64_t(d.w) * d.h + (int64_t(1) << 16);
  std::vector<Blob> blobs;
  for (int64_t i = 0; i < n && budget > 0; ++i) {
    const Point p = random_point(d);
    const double r = d.rnd.range(1.0, most) / 0.54;  // (1 - q)^2 = 1/2 at q = 0.29: the visible rim
    blobs.push_back({p.x, p.y, r, shape_colour(d.colour, d.flag(14), d.rnd)});
    const double side = std::min(2 * r + 2, double(d.w) + double(d.h));
    budget -= 1 + int64_t(std::min(side * side, double(d.w) * d.h));
  }
  // Bands of rows keep the field planes small; they are painted on the
  // engine's threads, each band adding the blobs in their order.
  const int64_t bands = (int64_t(d.h) + kBlobBand - 1) / kBlobBand;
  const int32_t threads = par::threads_for(bands, int64_t(d.w) * kBlobBand * 4, {1 << 16, 1 << 15});
  struct Planes {
    std::vector<float> field, sum;
  };
  std::vector<Planes> planes(static_cast<size_t>(threads));
  for (Planes& p : planes) p.field.resize(size_t(d.w) * kBlobBand), p.sum.resize(size_t(d.w) * kBlobBand * 3);
  par::for_ranges(bands, threads, [&](int64_t first, int64_t last, int32_t slot) {
    Planes& p = planes[size_t(slot)];
    for (int64_t band = first; band < last; ++band) blob_band(d, blobs, int32_t(band * kBlobBand), p.field, p.sum);
  });
}

}  // namespace vxl
