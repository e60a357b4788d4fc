// The canvas of the shape generators and its primitives. Coverage is
// computed from the distance of each pixel centre (x + 0.5, y + 0.5) to the
// shape, so strokes and edges are anti-aliased and soft edges are exact.
#include "libraries/vxl/generators/generator_canvas.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/threads/parallel.h"

namespace vxl {

// ---- random source ----

uint64_t Random::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

double Random::range(double lo, double hi) { return lo + (hi - lo) * unit(); }

int64_t Random::below(int64_t n) { return n <= 0 ? 0 : int64_t(next() % uint64_t(n)); }

uint64_t drawing_seed(int32_t effect, int32_t seed) {
  return (uint64_t(uint32_t(seed)) << 32 | uint32_t(effect)) ^ 0x6A09E667F3BCC909ull;
}

// ---- values ----

Rgb colour_at(const int32_t v[kValueCount], int32_t red_index) {
  Rgb c;
  for (int i = 0; i < 3; ++i) c.bgr[2 - i] = uint8_t(std::clamp(v[red_index + i], 0, 255));
  return c;
}

Rgb shape_colour(const Rgb& c, bool fixed, Random& rnd) {
  if (fixed) return c;
  Rgb out;
  for (int i = 0; i < 3; ++i) out.bgr[i] = uint8_t(std::lround(c.bgr[i] * rnd.unit()));
  return out;
}

int32_t value_in(const int32_t v[kValueCount], int32_t index, int32_t lo, int32_t hi) {
  return std::clamp(v[index], lo, hi);
}

float edge_coverage(double d, double radius, double soft) {
  const double e = d - radius;  // signed distance to the edge, outward
  double t = (0.5 - e) / (soft + 1.0);
  if (!(t > 0.0)) return 0.0f;
  if (t >= 1.0) return 1.0f;
  if (soft > 0.0) t = t * t * (3.0 - 2.0 * t);
  return float(t);
}

double softness(double radius, int32_t hardness) {
  // At most radius - 1/2, so that the middle stays fully covered.
  const double soft = radius * double(100 - std::clamp(hardness, 0, 100)) / 100.0;
  return std::clamp(soft, 0.0, std::max(radius - 0.5, 0.0));
}

// ---- canvas ----

namespace {

// Primitives recorded before the bands paint them.
constexpr size_t kBatch = 8192;
// Rows of a band; the picture is cut into at most kMostBands.
constexpr int64_t kLeastBandRows = 8, kMostBands = 64;
// Pixels a band's share of a batch must hold to go to a thread of its own.
constexpr par::Grain kGrain{1 << 15, 1 << 14};

// Pixel rows and columns a shape of the given extent may touch.
struct CellBox {
  int64_t x0, y0, x1, y1;  // inclusive
};
// Empty (x0 > x1 or y0 > y1) when the extent misses the picture.
CellBox span(const Canvas& c, double x0, double y0, double x1, double y1) {
  auto cell = [](double v, int32_t n) { return int64_t(std::floor(std::clamp(v, -1.0, double(n)))); };
  return {std::max<int64_t>(cell(x0, c.width()), 0), std::max<int64_t>(cell(y0, c.height()), 0),
          std::min<int64_t>(cell(x1, c.width()), int64_t(c.width()) - 1),
          std::min<int64_t>(cell(y1, c.height()), int64_t(c.height()) - 1)};
}

double segment_distance(double px, double py, const Canvas::Primitive& s) {
  const double ax = s.v[0], ay = s.v[1], bx = s.v[2], by = s.v[3];
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The column runs of a ring's row y: run(x0, x1) for each (one or two).
template <class Run>
void ring_runs(const Canvas& c, const Canvas::Primitive& p, int64_t y, Run&& run) {
  const double cx = p.v[0], cy = p.v[1], radius = p.v[2], r = p.v[3];
  const double outer = radius + r + 1.0, inner = radius - r - 1.0;
  const double dy = y + 0.5 - cy;
  if (std::fabs(dy) > outer) return;
  const double ox = std::sqrt(outer * outer - dy * dy);
  const double ix = inner > 0.0 && std::fabs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : -1.0;
  auto piece = [&](double from, double to) {
    const CellBox s = span(c, from, 0.0, to, 0.0);
    if (s.x0 <= s.x1) run(s.x0, s.x1);
  };
  if (ix < 0.0) {
    piece(cx - ox, cx + ox);
  } else {
    piece(cx - ox, cx - ix);
    piece(cx + ix, cx + ox);
  }
}

}  // namespace

// A band's rows and what it keeps from batch to batch: its shape count (the
// same in every band), the shape's colour and the pixels it touched.
struct Canvas::Band {
  int64_t y0 = 0, y1 = 0;  // rows [y0, y1)
  uint32_t shape = 0;
  Rgb colour;
  std::vector<uint32_t> touched;
};

Canvas::Canvas(uint8_t* bgra, int32_t w, int32_t h, int32_t mix_code)
    : px_(bgra), w_(w), h_(h), mix_(mix_code), budget_(16 * int64_t(w) * h + (int64_t(1) << 16)) {
  const int64_t n = std::clamp<int64_t>(int64_t(h) / kLeastBandRows, 1, kMostBands);
  bands_.resize(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    bands_[size_t(i)].y0 = int64_t(h) * i / n;
    bands_[size_t(i)].y1 = int64_t(h) * (i + 1) / n;
  }
}

Canvas::~Canvas() { finish(); }

void Canvas::begin(const Rgb& colour) {
  if (!begun_) {
    owner_.assign(size_t(w_) * size_t(h_), 0);
    cover_.assign(size_t(w_) * size_t(h_), 0);
    begun_ = true;
  }
  Primitive p;
  p.kind = Primitive::kBegin;
  p.colour = colour;
  recorded_.push_back(p);
}

void Canvas::end() {
  Primitive p;
  p.kind = Primitive::kEnd;
  recorded_.push_back(p);
  if (recorded_.size() >= kBatch) finish();
}

void Canvas::add(const Primitive& p) {
  // Before any shape begins a primitive plots nothing.
  if (!begun_ || p.x0 > p.x1 || p.y0 > p.y1) return;
  int64_t pixels = 0;
  if (p.kind == Primitive::kRing) {
    for (int64_t y = p.y0; y <= p.y1; ++y) ring_runs(*this, p, y, [&](int64_t a, int64_t b) { pixels += b - a + 1; });
  } else {
    pixels = (p.x1 - p.x0 + 1) * (p.y1 - p.y0 + 1);
  }
  budget_ -= pixels;
  pending_ += pixels;
  recorded_.push_back(p);
  if (recorded_.size() >= kBatch) finish();
}

void Canvas::finish() {
  if (recorded_.empty()) return;
  const int64_t n = int64_t(bands_.size());
  par::for_each(n, pending_ / n + 1, kGrain, [&](int64_t i) { paint_band(bands_[size_t(i)]); });
  recorded_.clear();
  pending_ = 0;
}

void Canvas::paint_band(Band& band) {
  for (const Primitive& p : recorded_) {
    switch (p.kind) {
      case Primitive::kBegin:
        band.colour = p.colour;
        if (++band.shape == 0) {  // the ids went round: forget who touched what
          std::fill(owner_.begin() + band.y0 * w_, owner_.begin() + band.y1 * w_, 0u);
          band.shape = 1;
        }
        band.touched.clear();
        break;
      case Primitive::kEnd:
        for (const uint32_t i : band.touched)
          mix_pixel(px_ + size_t(i) * 4, band.colour.bgr, mix_, cover_[i] / 255.0f);
        band.touched.clear();
        break;
      default:
        if (p.y1 >= band.y0 && p.y0 < band.y1) paint(band, p);
    }
  }
}

// Where a distance d from a shape's edge line is surely past the edge
// (coverage 0: d >= radius + 1/2) or surely within the fully covered part
// (coverage 1: d <= radius - soft - 1/2), as bounds on d^2 with a margin far
// above the rounding of any of the distances: pixels there skip the exact
// distance and coverage, and plot what those would give.
struct Sure {
  double none2, full2;  // full2 < 0: no fully covered part
};
Sure sure_of(double radius, double soft) {
  constexpr double kMargin = 1e-6;
  const double none = radius + 0.5 + kMargin, full = radius - soft - 0.5 - kMargin;
  return {none * none, full > 0.0 ? full * full : -1.0};
}

// The primitive's pixels within the band, each keeping the shape's largest
// coverage.
void Canvas::paint(Band& band, const Primitive& p) {
  const int64_t y0 = std::max(p.y0, band.y0), y1 = std::min(p.y1, band.y1 - 1);
  // q = lround(coverage x 255) of a coverage in 0..1, rounded in double.
  auto plot_unit = [&](int64_t x, int64_t y, int32_t q) {
    if (q == 0) return;
    const size_t i = size_t(y) * size_t(w_) + size_t(x);
    if (owner_[i] != band.shape) {
      owner_[i] = band.shape;
      cover_[i] = uint8_t(q);
      band.touched.push_back(uint32_t(i));
    } else if (q > cover_[i]) {
      cover_[i] = uint8_t(q);
    }
  };
  auto plot = [&](int64_t x, int64_t y, float coverage) {
    plot_unit(x, y, int32_t(double(std::clamp(coverage, 0.0f, 1.0f) * 255.0f) + 0.5));
  };
  // Plots with the exact coverage only where the squared distance d2 leaves
  // it open.
  auto plot_sure = [&](int64_t x, int64_t y, double d2, const Sure& sure, auto&& coverage) {
    if (d2 >= sure.none2) return;
    if (d2 <= sure.full2) return plot_unit(x, y, 255);
    plot(x, y, coverage());
  };
  switch (p.kind) {
    case Primitive::kSegment: {
      const Sure sure = sure_of(p.v[4], p.v[5]);
      const double ax = p.v[0], ay = p.v[1], dx = p.v[2] - ax, dy = p.v[3] - ay;
      const double len2 = dx * dx + dy * dy, inverse = len2 > 0.0 ? 1.0 / len2 : 0.0;
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = p.x0; x <= p.x1; ++x) {
          const double px = x + 0.5, py = y + 0.5;
          const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) * inverse, 0.0, 1.0);
          const double u = px - (ax + t * dx), v = py - (ay + t * dy);
          plot_sure(x, y, u * u + v * v, sure,
                    [&] { return edge_coverage(segment_distance(px, py, p), p.v[4], p.v[5]); });
        }
      break;
    }
    case Primitive::kDisc: {
      const Sure sure = sure_of(p.v[2], p.v[3]);
      for (int64_t y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - p.v[1];
        for (int64_t x = p.x0; x <= p.x1; ++x) {
          const double dx = x + 0.5 - p.v[0];
          plot_sure(x, y, dx * dx + dy * dy, sure,
                    [&] { return edge_coverage(std::hypot(dx, dy), p.v[2], p.v[3]); });
        }
      }
      break;
    }
    case Primitive::kBox:
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = p.x0; x <= p.x1; ++x) {
          // Signed distance to the rectangle's edge (negative inside);
          // hypot(a, 0) is a exactly.
          const double qx = std::fabs(x + 0.5 - p.v[0]) - p.v[2], qy = std::fabs(y + 0.5 - p.v[1]) - p.v[3];
          const double out = qx > 0.0 && qy > 0.0 ? std::hypot(qx, qy) : std::max({qx, qy, 0.0});
          const double sd = out + std::min(std::max(qx, qy), 0.0);
          plot(x, y, edge_coverage(sd, 0.0, p.v[4]));
        }
      break;
    case Primitive::kRing: {
      // |rho - radius| against the stroke's half width r: past the edge
      // outside rho >= radius + none and inside rho <= radius - none, fully
      // covered within radius -+ full.
      const double radius = p.v[2];
      const Sure sure = sure_of(p.v[3], p.v[4]);
      const double none = std::sqrt(sure.none2), full = sure.full2 >= 0.0 ? std::sqrt(sure.full2) : -1.0;
      const double outer2 = (radius + none) * (radius + none);
      const double inner2 = radius - none > 0.0 ? (radius - none) * (radius - none) : -1.0;
      const double full_hi2 = full >= 0.0 ? (radius + full) * (radius + full) : -1.0;
      const double full_lo2 = full >= 0.0 && radius - full > 0.0 ? (radius - full) * (radius - full) : 0.0;
      for (int64_t y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - p.v[1];
        ring_runs(*this, p, y, [&](int64_t a, int64_t b) {
          for (int64_t x = a; x <= b; ++x) {
            const double dx = x + 0.5 - p.v[0], rho2 = dx * dx + dy * dy;
            if (rho2 >= outer2 || rho2 <= inner2) continue;
            if (rho2 <= full_hi2 && rho2 >= full_lo2) {
              plot_unit(x, y, 255);
              continue;
            }
            plot(x, y, edge_coverage(std::fabs(std::hypot(dx, dy) - radius), p.v[3], p.v[4]));
          }
        });
      }
      break;
    }
    default:
      break;
  }
}

// ---- primitives ----
namespace {

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Clips the segment a-b to the rectangle [lo, hi] on both axes (Liang-Barsky);
// false when nothing of it lies inside.
bool clip(Point& a, Point& b, double x0, double y0, double x1, double y1) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const Point s = a;
  a = {s.x + t0 * dx, s.y + t0 * dy};
  b = {s.x + t1 * dx, s.y + t1 * dy};
  return true;
}

Canvas::Primitive primitive(Canvas::Primitive::Kind kind, const CellBox& s, std::initializer_list<double> v) {
  Canvas::Primitive p;
  p.kind = kind;
  std::copy(v.begin(), v.end(), p.v);
  p.x0 = s.x0, p.y0 = s.y0, p.x1 = s.x1, p.y1 = s.y1;
  return p;
}

// One segment, in pieces short enough that their boxes stay close to the
// stroke.
void segment(Canvas& c, Point a, Point b, double r, double soft) {
  const double m = r + 2.0;
  if (!clip(a, b, -m, -m, c.width() + m, c.height() + m)) return;
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const int64_t pieces = std::max<int64_t>(1, int64_t(std::ceil(len / std::max(4.0, 2.0 * r))));
  for (int64_t k = 0; k < pieces && !c.spent(); ++k) {
    const double t0 = double(k) / double(pieces), t1 = double(k + 1) / double(pieces);
    const Point p{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
    const Point q{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
    c.charge(1);
    const CellBox s = span(c, std::min(p.x, q.x) - r - 1.0, std::min(p.y, q.y) - r - 1.0,
                        std::max(p.x, q.x) + r + 1.0, std::max(p.y, q.y) + r + 1.0);
    c.add(primitive(Canvas::Primitive::kSegment, s, {p.x, p.y, q.x, q.y, r, soft}));
  }
}

}  // namespace

void stroke(Canvas& c, const std::vector<Point>& path, double r, double soft) {
  if (path.empty()) return;
  if (path.size() == 1) {
    disc(c, path[0].x, path[0].y, r, soft);
    return;
  }
  for (size_t i = 1; i < path.size() && !c.spent(); ++i)
    if (finite(path[i - 1]) && finite(path[i])) segment(c, path[i - 1], path[i], r, soft);
}

void dots(Canvas& c, const std::vector<Point>& path, double step, double r, double soft) {
  if (path.empty() || !(step > 0.0)) return;
  if (path.size() == 1) {
    disc(c, path[0].x, path[0].y, r, soft);
    return;
  }
  discs(c, dot_centres(path, step, c.left()), r, soft);
}

std::vector<Point> dot_centres(const std::vector<Point>& path, double step, int64_t most) {
  std::vector<Point> centres;
  if (!(step > 0.0)) return centres;
  const size_t limit = size_t(std::max<int64_t>(most, 0));
  double to_next = 0.0;  // distance along the path to the next dot
  for (size_t i = 1; i < path.size(); ++i) {
    const Point a = path[i - 1], b = path[i];
    if (!finite(a) || !finite(b)) continue;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    double at = to_next;
    for (; at <= len; at += step) {
      if (centres.size() >= limit) return centres;
      const double t = len > 0.0 ? at / len : 0.0;
      centres.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    to_next = at - len;
  }
  return centres;
}

void discs(Canvas& c, const std::vector<Point>& centres, double r, double soft) {
  for (const Point& p : centres) {
    if (c.spent()) return;
    disc(c, p.x, p.y, r, soft);
  }
}

void outline(Canvas& c, const std::vector<Point>& path, int32_t step, double r, double soft) {
  if (step >= 2) dots(c, path, step, r, soft);
  else stroke(c, path, r, soft);
}

void disc(Canvas& c, double cx, double cy, double r, double soft) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
  c.charge(1);
  const CellBox s = span(c, cx - r - 1.0, cy - r - 1.0, cx + r + 1.0, cy + r + 1.0);
  c.add(primitive(Canvas::Primitive::kDisc, s, {cx, cy, r, soft}));
}

void ring(Canvas& c, double cx, double cy, double radius, double r, double soft) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || !std::isfinite(r)) return;
  c.charge(1);
  const double outer = radius + r + 1.0;
  const CellBox rows = span(c, 0.0, cy - outer, 0.0, cy + outer);
  c.add(primitive(Canvas::Primitive::kRing, {0, rows.y0, int64_t(c.width()) - 1, rows.y1}, {cx, cy, radius, r, soft}));
}

void box(Canvas& c, double x0, double y0, double x1, double y1, double soft) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  c.charge(1);
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  const double hx = std::fabs(x1 - x0) / 2, hy = std::fabs(y1 - y0) / 2;
  const CellBox s = span(c, mx - hx - 1.0, my - hy - 1.0, mx + hx + 1.0, my + hy + 1.0);
  c.add(primitive(Canvas::Primitive::kBox, s, {mx, my, hx, hy, soft}));
}

}  // namespace vxl
