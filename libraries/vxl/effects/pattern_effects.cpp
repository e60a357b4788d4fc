// The pattern effects: waves, divided copies, mirrored carpet cells, glass,
// voxel cubes and scratches. Each decides where pixels go from its values
// alone (the random ones from their seed value) and treats all four bytes
// alike, so a plane carried in any byte moves with the colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "libraries/vxl/effects/remap.h"
#include "libraries/vxl/scripts/script.h"
#include "libraries/isl/common/parallel_rows.h"

namespace vxl {
namespace {

// The engine generator's formula (state x 214013 + 2531011, bits 16..30) on a
// state of the effect's own, seeded with its seed value: the same seed gives
// the same choices, and the engine's generator is left alone.
class Draws {
 public:
  explicit Draws(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}
  int32_t next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }
  // -1 .. 1.
  double signed_unit() { return next() / 16383.5 - 1.0; }

 private:
  uint32_t state_;
};

// The mean of up to 8 x 8 bilinear samples spread over a footprint of fx by
// fy source pixels around (sx, sy), edges repeated; one sample when the
// footprint is a pixel or less.
void footprint_mean(const isl::SourcePlane& src, double sx, double sy, double fx, double fy, uint8_t* out) {
  const isl::Edges clamp{isl::Edge::kClamp, isl::Edge::kClamp};
  const uint8_t zero[4] = {0, 0, 0, 0};
  const int64_t nx = std::clamp<int64_t>(int64_t(std::ceil(fx)), 1, 8);
  const int64_t ny = std::clamp<int64_t>(int64_t(std::ceil(fy)), 1, 8);
  if (nx == 1 && ny == 1) {
    isl::sample_or_background(src, sx, sy, clamp, true, zero, out);
    return;
  }
  uint32_t sum[4] = {0, 0, 0, 0};
  for (int64_t j = 0; j < ny; ++j)
    for (int64_t i = 0; i < nx; ++i) {
      uint8_t s[4] = {0, 0, 0, 0};
      isl::sample_or_background(src, sx + (double(i) - (nx - 1) / 2.0) * fx / double(nx),
                                sy + (double(j) - (ny - 1) / 2.0) * fy / double(ny), clamp, true, zero, s);
      for (int c = 0; c < 4; ++c) sum[c] += s[c];
    }
  const uint32_t count = uint32_t(nx * ny);
  for (int c = 0; c < 4; ++c) out[c] = uint8_t((sum[c] + count / 2) / count);
}

}  // namespace

// 16: waves. They travel in the direction value 6 degrees (counter-clockwise
// on screen from +x), value 4 pixels from crest to crest (below 4 counts as
// 4), and move the picture across their direction by value 3 tenths of a
// pixel times the sine of the phase, which is 0 at the image centre. Value
// 5 = 1 wraps around the edges; otherwise what comes in from beyond them is 0
// in all four bytes. Amplitude 0 changes nothing.
bool waves(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] == 0) return true;
  const double amp = v[3] / 10.0;
  const double k = 2.0 * std::numbers::pi / double(std::max(v[4], 4));
  const double a = double(v[6] % 360) * std::numbers::pi / 180.0;
  const double dx = std::cos(a), dy = -std::sin(a);  // travel, on screen
  const double nx = -dy, ny = dx;                    // across it
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  const isl::Edges edges = v[5] == 1 ? isl::Edges{isl::Edge::kWrap, isl::Edge::kWrap} : isl::Edges{};
  remap(px, w, h, edges, [&](double& x, double& y) {
    const double s = amp * std::sin(k * ((x - cx) * dx + (y - cy) * dy));
    x += nx * s;
    y += ny * s;
  });
  return true;
}

// 17: divider. The picture is cut into value 3 columns and value 4 rows of
// cells (each at least 1 and at most the side in pixels), and every cell shows
// the whole picture scaled into it (the mean of its footprint when that is
// more than a pixel). One column and one row change nothing.
bool divider(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const int64_t cols = std::clamp<int64_t>(v[3], 1, w), rows = std::clamp<int64_t>(v[4], 1, h);
  if (cols == 1 && rows == 1) return true;
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  const isl::SourcePlane src{copy.data(), w, h, 4, int64_t(w) * 4};
  // Cell k of n along a side of s pixels spans [k s / n, (k + 1) s / n), so
  // cells come in at most two widths and two heights: the picture is scaled
  // once to each size that occurs and copied into every cell of that size.
  struct Scaled {
    int64_t w = 0, h = 0;
    std::vector<uint8_t> px;
  };
  std::vector<Scaled> sizes;
  auto scaled = [&](int64_t cw, int64_t ch) -> const Scaled& {
    for (const Scaled& s : sizes)
      if (s.w == cw && s.h == ch) return s;
    Scaled s{cw, ch, std::vector<uint8_t>(size_t(cw * ch * 4))};
    const double fx = double(w) / double(cw), fy = double(h) / double(ch);
    isl::parallel_rows(ch, cw, [&](int64_t y) {
      for (int64_t x = 0; x < cw; ++x)
        footprint_mean(src, (double(x) + 0.5) * fx - 0.5, (double(y) + 0.5) * fy - 0.5, fx, fy,
                       &s.px[size_t((y * cw + x) * 4)]);
    });
    sizes.push_back(std::move(s));
    return sizes.back();
  };
  for (int64_t r = 0; r < rows; ++r) {
    const int64_t y0 = r * h / rows, y1 = (r + 1) * h / rows;
    for (int64_t c = 0; c < cols; ++c) {
      const int64_t x0 = c * w / cols, x1 = (c + 1) * w / cols;
      const Scaled& cell = scaled(x1 - x0, y1 - y0);
      for (int64_t y = y0; y < y1; ++y)
        std::memcpy(px + (y * w + x0) * 4, &cell.px[size_t((y - y0) * cell.w * 4)], size_t(cell.w * 4));
    }
  }
  return true;
}

// 18: carpet. The picture is cut into cells of value 3 by value 4 pixels from
// the top left (the last ones clipped at the edges), and each cell is made
// symmetric about its own middle lines: its top-left quarter is mirrored into
// the other three. A cell size below 2 along a side leaves that side as it is.
bool carpet(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const int64_t cw = std::clamp<int64_t>(v[3], 1, w), ch = std::clamp<int64_t>(v[4], 1, h);
  if (cw < 2 && ch < 2) return true;
  // The source index along a side: the nearer of i and its mirror in its cell.
  auto fold = [](int64_t i, int64_t cell, int64_t side) {
    if (cell < 2) return i;
    const int64_t lo = i / cell * cell, len = std::min(cell, side - lo);
    return lo + std::min(i - lo, len - 1 - (i - lo));
  };
  std::vector<int64_t> sx(static_cast<size_t>(w));
  for (int64_t x = 0; x < w; ++x) sx[size_t(x)] = fold(x, cw, w);
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = copy.data() + fold(y, ch, h) * int64_t(w) * 4;
    for (int64_t x = 0; x < w; ++x) std::memcpy(px + (y * w + x) * 4, row + sx[size_t(x)] * 4, 4);
  }
  return true;
}

// 39: glass. The picture is seen through rippled glass: every pixel reads
// from a point moved by up to value 4 tenths of a pixel along each axis. The
// moves are random vectors (from seed value 3) at the corners of a grid of
// value 5 + 1 pixels (value 5 the smoothness, 0..1000), blended smoothly
// between them; edges repeat. Value 4 = 0 changes nothing.
bool glass(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[4] == 0) return true;
  const double amount = v[4] / 10.0;
  const int64_t cell = int64_t(std::clamp(v[5], 0, 1000)) + 1;
  const int64_t gw = w / cell + 2, gh = h / cell + 2;
  // Two components a grid point, drawn row by row; 15-bit draws kept as they come.
  std::vector<int16_t> grid(size_t(gw * gh * 2));
  Draws draws(v[3]);
  for (auto& g : grid) g = static_cast<int16_t>(draws.next());
  auto component = [&](int64_t gx, int64_t gy, int c) { return grid[size_t((gy * gw + gx) * 2 + c)] / 16383.5 - 1.0; };
  auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
  const isl::Edges clamp{isl::Edge::kClamp, isl::Edge::kClamp};
  remap(px, w, h, clamp, [&](double& x, double& y) {
    const int64_t ix = int64_t(x) / cell, iy = int64_t(y) / cell;
    const double fx = smooth((x - double(ix * cell)) / double(cell));
    const double fy = smooth((y - double(iy * cell)) / double(cell));
    double move[2];
    for (int c = 0; c < 2; ++c) {
      const double top = component(ix, iy, c) * (1 - fx) + component(ix + 1, iy, c) * fx;
      const double bottom = component(ix, iy + 1, c) * (1 - fx) + component(ix + 1, iy + 1, c) * fx;
      move[c] = (top * (1 - fy) + bottom * fy) * amount;
    }
    x += move[0];
    y += move[1];
  });
  return true;
}

namespace {

// The faces of a voxel cube in a cell of side s seen from the upper right:
// the front square of side e = s - d at the lower left, the top face above it
// and the side face to its right, each d = max(1, s / 4) pixels deep and
// receding one pixel up and right a pixel of depth; the two corners left over
// are the ground to the upper left and the lower right of the cube.
enum Facet : int { kFront, kTop, kSide, kGroundAbove, kGroundBelow, kFacets };

int facet(int64_t lx, int64_t ly, int64_t s, int64_t d) {
  const int64_t e = s - d;
  if (lx < e && ly >= d) return kFront;
  if (ly < d) {
    const int64_t k = d - 1 - ly;
    if (lx >= k + 1 && lx <= k + e) return kTop;
  }
  if (lx >= e) {
    const int64_t m = lx - e;
    if (ly >= d - 1 - m && ly < d - 1 - m + e) return kSide;
  }
  return ly < d ? kGroundAbove : kGroundBelow;
}

}  // namespace

// 22: voxel. The picture is cut into cells of value 3 pixels from the top
// left (at most the larger side), each drawn as a cube: its three faces and
// the two corners of ground around it each take the mean of the pixels they
// cover, so a flat picture stays as it was. A size below 2 changes nothing.
bool voxel(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const int64_t s = std::min<int64_t>(v[3], std::max(w, h));
  if (s < 2) return true;
  const int64_t d = std::max<int64_t>(1, s / 4);
  const int64_t cols = (w + s - 1) / s, rows = (h + s - 1) / s;
  // The facet of every position of a cell inside the picture, once.
  const int64_t fw = std::min<int64_t>(s, w), fh = std::min<int64_t>(s, h);
  std::vector<uint8_t> faces(size_t(fw * fh));
  for (int64_t ly = 0; ly < fh; ++ly)
    for (int64_t lx = 0; lx < fw; ++lx) faces[size_t(ly * fw + lx)] = uint8_t(facet(lx, ly, s, d));
  // Sums of the four bytes and the pixel count of every facet, a row of cells at a time.
  std::vector<uint64_t> sums(size_t(cols * kFacets * 5));
  for (int64_t r = 0; r < rows; ++r) {
    std::fill(sums.begin(), sums.end(), 0);
    const int64_t y0 = r * s, y1 = std::min<int64_t>(y0 + s, h);
    for (int pass = 0; pass < 2; ++pass)
      for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = 0; x < w; ++x) {
          uint8_t* p = px + (y * w + x) * 4;
          const int64_t cx = x / s;
          uint64_t* f = &sums[size_t((cx * kFacets + faces[size_t((y - y0) * fw + (x - cx * s))]) * 5)];
          if (pass == 0) {
            for (int c = 0; c < 4; ++c) f[c] += p[c];
            ++f[4];
          } else {
            for (int c = 0; c < 4; ++c) p[c] = uint8_t((f[c] + f[4] / 2) / f[4]);
          }
        }
  }
  return true;
}

// 56: scratches. Value 4 the fullness (0..100), value 5 the longest scratch
// in pixels, value 6 the angle in degrees (counter-clockwise on screen from
// +x), value 3 the seed. About fullness / 400 of the pixels lie on one-pixel
// lines of between half the length and the length, starting at random
// points; with value 9 = 1 every line runs at the angle, otherwise within 30
// degrees of it. A line drags the pixel at its start along it; with value 7 = 1
// it blends from the pixel at its start to the pixel at its end (the nearest
// edge pixel when the end lies outside). Lines are drawn in turn over the picture and read
// the picture as it was. Fullness or length 0 changes nothing.
bool scratches(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const int64_t fullness = std::clamp(v[4], 0, 100);
  const int64_t longest = std::min<int64_t>(v[5], 2 * (int64_t(w) + h));
  if (fullness == 0 || longest < 1) return true;
  const bool gradient = v[7] == 1, locked = v[9] == 1;
  const double base = double(v[6] % 360) * std::numbers::pi / 180.0;
  const int64_t count = std::max<int64_t>(1, fullness * w * h / (400 * longest));
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  auto source = [&](int64_t x, int64_t y) {
    return copy.data() + (std::clamp<int64_t>(y, 0, h - 1) * w + std::clamp<int64_t>(x, 0, w - 1)) * 4;
  };
  Draws draws(v[3]);
  for (int64_t n = 0; n < count; ++n) {
    const int64_t x0 = int64_t(draws.next()) * w / 32768, y0 = int64_t(draws.next()) * h / 32768;
    const int64_t len = longest - int64_t(draws.next()) * (longest / 2) / 32768;
    const double a = locked ? base : base + (draws.next() / 32767.0 * 60.0 - 30.0) * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = -std::sin(a);
    auto point = [&](int64_t t, int64_t& x, int64_t& y) {
      x = x0 + int64_t(std::floor(double(t) * dx + 0.5));
      y = y0 + int64_t(std::floor(double(t) * dy + 0.5));
    };
    int64_t ex, ey;
    point(len - 1, ex, ey);
    const uint8_t* from = source(x0, y0);
    const uint8_t* to = source(ex, ey);
    for (int64_t t = 0; t < len; ++t) {
      int64_t x, y;
      point(t, x, y);
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      uint8_t* out = px + (y * w + x) * 4;
      // Weight of the end in 1/256 steps.
      const uint32_t k = gradient && len > 1 ? uint32_t((t * 256 + (len - 1) / 2) / (len - 1)) : 0;
      for (int c = 0; c < 4; ++c) out[c] = uint8_t((from[c] * (256 - k) + to[c] * k + 128) >> 8);
    }
  }
  return true;
}

}  // namespace vxl
