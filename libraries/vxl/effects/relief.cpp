// The relief effect: the picture shaded as a surface whose height is its
// brightness, lit from one direction, keeping its colours where it is flat.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "libraries/vxl/scripts/script.h"
#include "libraries/isl/common/parallel_rows.h"
#include "platform/threads/parallel.h"

namespace vxl {
namespace {

// Along one row of `w` values, its ends repeated: the triangle of half-width
// d (weights d + 1 - |i|) of v, into out, as a box of d + 1 values run twice.
// `box` holds w + d values.
void triangle_along(const uint8_t* v, int64_t w, int64_t d, std::vector<int64_t>& box, int32_t* out) {
  auto at = [&](int64_t x) { return int64_t(v[std::clamp<int64_t>(x, 0, w - 1)]); };
  // box[u + d] = v(u) + ... + v(u + d), u = -d .. w - 1: the brightness, not
  // the box, repeats beyond the ends.
  int64_t acc = 0;
  for (int64_t t = -d; t <= 0; ++t) acc += at(t);
  for (int64_t u = -d; u < w; ++u) {
    box[size_t(u + d)] = acc;
    acc += at(u + d + 1) - at(u);
  }
  // out(x) = box(x - d) + ... + box(x).
  acc = 0;
  for (int64_t u = -d; u <= 0; ++u) acc += box[size_t(u + d)];
  for (int64_t x = 0; x < w; ++x) {
    out[x] = int32_t(acc);
    if (x + 1 < w) acc += box[size_t(x + 1 + d)] - box[size_t(x)];
  }
}

// Along one row of `w` values, its ends repeated: the d values after each
// less the d values before it, into out. `ext` holds w + 2d values.
void difference_along(const int32_t* v, int64_t w, int64_t d, std::vector<int64_t>& ext, int32_t* out) {
  // ext[j] = v(j - d), j = 0 .. w + 2d - 1.
  for (int64_t j = 0; j < w + 2 * d; ++j) ext[size_t(j)] = v[std::clamp<int64_t>(j - d, 0, w - 1)];
  int64_t after = 0, before = 0;
  for (int64_t k = 1; k <= d; ++k) {
    after += ext[size_t(d + k)];
    before += ext[size_t(d - k)];
  }
  for (int64_t x = 0; x < w; ++x) {
    out[x] = int32_t(after - before);
    if (x + 1 < w) {
      after += ext[size_t(x + 2 * d + 1)] - ext[size_t(x + d + 1)];
      before += ext[size_t(x + d)] - ext[size_t(x)];
    }
  }
}

// The slopes of a band of rows, row by row from the top: x slopes from the
// triangle down the columns (a box of d + 1 rows run twice, the first from d
// rows above, so that the brightness repeats beyond the edges) and the
// difference along the row; y slopes from the triangle along the rows and
// the difference down the columns. Only the rows the windows reach are kept,
// in rings, so the band streams through the brightness plane; all sums fit
// 32 bits (at most 255 x 101 x 101 x 100).
class SlopeRows {
 public:
  SlopeRows(const uint8_t* lum, int64_t w, int64_t h, int64_t d)
      : lum_(lum), w_(w), h_(h), d_(d), boxes_(size_t((d + 2) * w)), tris_(size_t((2 * d + 2) * w)),
        box_(size_t(w)), column_(size_t(w)), below_(size_t(w)), above_(size_t(w)), line_(size_t(w + 2 * d)),
        gx_(size_t(w)), gy_(size_t(w)) {}

  // Ready for row y0.
  void start(int64_t y0) {
    const int64_t d = d_;
    std::fill(box_.begin(), box_.end(), 0);
    std::fill(column_.begin(), column_.end(), 0);
    for (int64_t i = 0; i <= d; ++i) add_row(box_.data(), y0 - d + i, 1);
    for (int64_t u = y0 - d; u <= y0; ++u) {
      // The box of rows u .. u + d, then on to u + 1.
      int32_t* b = box_row(u);
      for (int64_t x = 0; x < w_; ++x) column_[size_t(x)] += b[x] = box_[size_t(x)];
      add_row(box_.data(), u + d + 1, 1);
      add_row(box_.data(), u, -1);
    }
    for (int64_t t = y0 - d; t <= y0 + d; ++t) triangle_row(t);
    std::fill(below_.begin(), below_.end(), 0);
    std::fill(above_.begin(), above_.end(), 0);
    for (int64_t k = 1; k <= d; ++k) {
      const int32_t *b = tri_row(y0 + k), *a = tri_row(y0 - k);
      for (int64_t x = 0; x < w_; ++x) {
        below_[size_t(x)] += b[x];
        above_[size_t(x)] += a[x];
      }
    }
    y_ = y0;
  }

  // The slopes of the current row (sums over the distance, not yet scaled).
  const int32_t* gx() {
    difference_along(column_.data(), w_, d_, line_, gx_.data());
    return gx_.data();
  }
  const int32_t* gy() {
    for (int64_t x = 0; x < w_; ++x) gy_[size_t(x)] = below_[size_t(x)] - above_[size_t(x)];
    return gy_.data();
  }

  // On to the next row.
  void next() {
    const int64_t d = d_, y = y_ + 1;
    // x: the box of rows y .. y + d joins the column sums, the one of y - d - 1 leaves.
    int32_t* b = box_row(y);
    const int32_t* gone = box_row(y - d - 1);
    for (int64_t x = 0; x < w_; ++x) column_[size_t(x)] += (b[x] = box_[size_t(x)]) - gone[x];
    add_row(box_.data(), y + d + 1, 1);
    add_row(box_.data(), y, -1);
    // y: row y + d's triangle joins the ring; the windows move down by one.
    triangle_row(y + d);
    const int32_t *in_b = tri_row(y + d), *out_b = tri_row(y), *in_a = tri_row(y - 1), *out_a = tri_row(y - d - 1);
    for (int64_t x = 0; x < w_; ++x) {
      below_[size_t(x)] += in_b[x] - out_b[x];
      above_[size_t(x)] += in_a[x] - out_a[x];
    }
    y_ = y;
  }

 private:
  const uint8_t* lum_row(int64_t t) const { return lum_ + std::clamp<int64_t>(t, 0, h_ - 1) * w_; }
  void add_row(int32_t* acc, int64_t t, int32_t sign) const {
    const uint8_t* r = lum_row(t);
    for (int64_t x = 0; x < w_; ++x) acc[x] += sign * int32_t(r[x]);
  }
  int32_t* box_row(int64_t u) { return &boxes_[size_t(((u % (d_ + 2)) + (d_ + 2)) % (d_ + 2) * w_)]; }
  int32_t* tri_row(int64_t t) { return &tris_[size_t(((t % (2 * d_ + 2)) + (2 * d_ + 2)) % (2 * d_ + 2) * w_)]; }
  void triangle_row(int64_t t) { triangle_along(lum_row(t), w_, d_, line_, tri_row(t)); }

  const uint8_t* lum_;
  int64_t w_, h_, d_, y_ = 0;
  std::vector<int32_t> boxes_;  // ring of the last d + 2 boxes of d + 1 rows
  std::vector<int32_t> tris_;   // ring of the triangles of the last 2d + 2 rows
  std::vector<int32_t> box_;    // the box of rows u .. u + d being slid down
  std::vector<int32_t> column_;  // the triangle down the columns at the current row
  std::vector<int32_t> below_, above_;  // sums of the d triangles below and above
  std::vector<int64_t> line_;
  std::vector<int32_t> gx_, gy_;
};

}  // namespace

// 23: value 3 the depth of the relief (0 or less changes nothing; 256 is
// steep), value 4 the light's direction in degrees (0 = from +x,
// counter-clockwise on screen), value 5 its elevation in degrees (1..90; 90 =
// straight above), value 7 the distance in pixels (1..100; 0 counts as 1) over
// which slopes are measured. The slopes are the 3 x 3 Sobel slopes widened to
// the distance: the differences of the brightness 1 to d pixels ahead and
// behind, weighted across by a triangle d pixels to either side (1, 2, 1 at
// distance 1), scaled so that a step's slope is the same at every distance.
// So a step shows as a band twice the distance wide, strongest at the step,
// and detail finer than the distance is smoothed rather than repeated. Each
// colour byte is multiplied by the surface's lighting relative to a flat
// surface's, so flat areas keep their colour, slopes towards the light
// brighten and slopes away darken (from straight above every slope darkens by
// its steepness). Alpha is kept.
bool relief(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] <= 0) return true;
  const double depth = std::min(v[3], 4096) / 16.0;
  const double az = double(v[4] % 360) * std::numbers::pi / 180.0;
  const double el = std::clamp(v[5], 1, 90) * std::numbers::pi / 180.0;
  const int64_t d = std::clamp(v[7], 1, 100);
  const double lx = std::cos(el) * std::cos(az), ly = -std::cos(el) * std::sin(az), lz = std::sin(el);
  const int64_t W = w, H = h;

  // Brightness 0..255 of B, G, R, written whole before it is read.
  const auto lum = std::unique_ptr<uint8_t[]>(new uint8_t[size_t(W * H)]);
  isl::parallel_rows(H, W, [&](int64_t y) {
    for (int64_t x = 0; x < W; ++x) {
      const uint8_t* p = px + (y * W + x) * 4;
      lum[size_t(y * W + x)] = uint8_t((77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8);
    }
  });
  // Slopes in height (brightness / 255) per pixel, a step's as at distance 1.
  const double scale = 1.0 / (255.0 * 2.0 * double(d) * double(d + 1) * double(d + 1));
  // Bands of rows, each at least twice the distance high: a band first
  // slides its windows over the rows above and below it that they reach.
  const int32_t bands = std::min<int32_t>(par::threads_for(H, W, isl::kPixelGrain),
                                          int32_t(std::max<int64_t>(1, H / (2 * d))));
  par::for_ranges(H, bands, [&](int64_t y0, int64_t y1, int32_t) {
    SlopeRows slopes(lum.get(), W, H, d);
    slopes.start(y0);
    for (int64_t y = y0; y < y1; ++y) {
      if (y > y0) slopes.next();
      const int32_t *gx = slopes.gx(), *gy = slopes.gy();
      for (int64_t x = 0; x < W; ++x) {
        const double nx = -depth * gx[x] * scale, ny = -depth * gy[x] * scale;
        const double lit = std::max(0.0, (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0));
        const double k = lit / lz;
        uint8_t* p = px + (y * W + x) * 4;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255.0, std::floor(p[c] * k + 0.5)));
      }
    }
  });
  return true;
}

}  // namespace vxl
