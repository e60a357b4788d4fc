// Bilateral filter of each selected channel on its own: neighbour weights are
// a Gaussian of the distance (sigma_s = radius / 2) times a Gaussian of the
// difference in value (sigma_r). Only neighbours inside the image count.
//
// Two ways to compute it, picked by their estimated cost:
// - the window: every neighbour within the radius, weights from tables;
// - the bilateral grid: pixels are summed, as (value, 1), into cells of
//   sigma_s pixels by max(sigma_r, 1) levels; the grid is blurred by a
//   Gaussian of one cell (and of sigma_r / level size along the levels) and
//   read back at each pixel's position and value by linear interpolation, the
//   value sum divided by the weight sum. Its cost per pixel falls as the
//   radius grows. The levels are made one at a time through a short ring of
//   blurred layers, so memory stays small whatever the number of levels.
// With levels one unit wide (sigma_r below 1) values fall exactly on levels
// and the level axis carries the exact range weight.
//
// Threads take bands of rows of one channel each. A band sums the rows within
// reach of its own (its margin) into a grid of its own, aligned with the
// whole image's cells, and every cell it reads holds the same sums in the
// same order as in one grid for the whole image: the result does not depend
// on the number of bands.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/scratch_plane.h"

namespace isl {
namespace {

constexpr int64_t kMaxBilateralRadius = 2000;
constexpr double kMinSigma = 0.1, kMaxSigma = 1000.0;

struct Params {
  int64_t radius;
  double sigma_s;
  double sigma_r;
};

// ---- the window ----

struct Tap {
  int64_t dx, dy;
  float weight;
};

std::vector<Tap> window_taps(const Params& p) {
  std::vector<Tap> taps;
  const int64_t r = p.radius;
  for (int64_t dy = -r; dy <= r; ++dy)
    for (int64_t dx = -r; dx <= r; ++dx) {
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 > r * (r + 1)) continue;  // a disc, rounded out
      taps.push_back({dx, dy, float(std::exp(-double(d2) / (2 * p.sigma_s * p.sigma_s)))});
    }
  return taps;
}

// Taps of the window, counted without building it.
double window_cost(const Params& p) {
  const int64_t r = p.radius;
  int64_t n = 0;
  for (int64_t dy = -r; dy <= r; ++dy) {
    const int64_t left = r * (r + 1) - dy * dy;
    n += 2 * int64_t(std::floor(std::sqrt(double(left)))) + 1;
  }
  return double(n);
}

// One channel plane (w x h bytes) into out.
bool window_filter(const uint8_t* in, int64_t w, int64_t h, const Params& p, uint8_t* out,
                   bool parallel) {
  std::vector<Tap> taps;
  std::vector<float> acc;
  int32_t threads = 1;
  try {
    taps = window_taps(p);
    // A row costs its pixels times the window's taps.
    if (parallel) threads = par::threads_for(h, w * int64_t(taps.size()), kPixelGrain);
    acc.resize(size_t(w) * 2 * size_t(threads));
  } catch (const std::bad_alloc&) {
    return false;
  }
  float range[256];
  for (int d = 0; d < 256; ++d) range[d] = float(std::exp(-double(d * d) / (2 * p.sigma_r * p.sigma_r)));
  par::for_ranges(h, threads, [&](int64_t y_begin, int64_t y_end, int32_t slot) {
    for (int64_t y = y_begin; y < y_end; ++y) {
      float* num = acc.data() + size_t(slot) * size_t(w) * 2;
      float* den = num + w;
      std::fill(num, num + 2 * w, 0.0f);
      const uint8_t* centre = in + y * w;
      for (const Tap& t : taps) {
        const int64_t yy = y + t.dy;
        if (yy < 0 || yy >= h) continue;
        const int64_t x0 = std::max<int64_t>(0, -t.dx), x1 = std::min<int64_t>(w, w - t.dx);
        const uint8_t* nb = in + yy * w + t.dx;
        for (int64_t x = x0; x < x1; ++x) {
          const int v = nb[x];
          const float wt = t.weight * range[std::abs(v - centre[x])];
          num[x] += wt * float(v);
          den[x] += wt;
        }
      }
      uint8_t* o = out + y * w;
      for (int64_t x = 0; x < w; ++x) o[x] = round_byte(double(num[x]) / double(den[x]));
    }
  });
  return true;
}

// ---- the grid ----

constexpr int64_t kPad = 3;        // cells beyond the image: the blur's reach
constexpr int64_t kBandMargins = 8;  // a band's rows at most, in margins (unless one band)
constexpr int64_t kMaxReach = 3;   // level blur taps each side

struct Cell {
  float sum, weight;
};

// The cells of the whole image; bands take rows of them.
struct Grid {
  double cell;     // pixels a cell
  double level;    // values a level
  int64_t gw;      // cells a row, padding included
  int64_t levels;  // level layers 0 .. levels - 1; the top one stays empty
  int64_t reach;   // level blur taps each side
  float level_taps[2 * kMaxReach + 1];
  float space_taps[kPad + 1];
  int64_t margin;  // rows beyond a band whose pixels reach its cells
};

Grid make_grid(int64_t w, const Params& p) {
  Grid g;
  g.cell = p.sigma_s;
  g.level = std::max(p.sigma_r, 1.0);
  g.gw = int64_t(std::floor(double(w - 1) / g.cell + 0.5)) + 2 * kPad + 2;
  g.levels = int64_t(std::floor(255.0 / g.level + 0.5)) + 2;
  const double sb = p.sigma_r / g.level;  // level blur in levels: 1, or below 1
  g.reach = std::clamp<int64_t>(int64_t(std::ceil(3 * sb)), 1, kMaxReach);
  for (int64_t j = -g.reach; j <= g.reach; ++j)
    g.level_taps[j + g.reach] = float(std::exp(-double(j * j) / (2 * sb * sb)));
  for (int64_t j = 0; j <= kPad; ++j) g.space_taps[j] = float(std::exp(-double(j * j) / 2.0));
  // A read touches cell rows floor(y / cell) and the next; their blur reaches
  // kPad rows on, whose sums come from half a cell around them.
  g.margin = int64_t(std::ceil((kPad + 2.5) * g.cell)) + 1;
  return g;
}

// Cell rows a band of input rows [i0, i1) needs, padding included, and the
// whole-image cell row its row kPad stands for.
int64_t band_base(const Grid& g, int64_t i0) { return int64_t(std::floor(double(i0) / g.cell)); }
int64_t band_rows(const Grid& g, int64_t i0, int64_t i1) {
  return int64_t(std::floor(double(i1 - 1) / g.cell + 0.5)) - band_base(g, i0) + 2 * kPad + 2;
}

double grid_cost(int64_t w, int64_t h, const Params& p) {
  const Grid g = make_grid(w, p);
  const double cells = double(g.gw) * double(band_rows(g, 0, h)) * double(g.levels + g.reach);
  // Per layer cell: clearing and summing two layers, two blur passes and the
  // level sum, all over whole rows of floats; per pixel: the splat and the
  // read back.
  return 12.0 + cells * (4.0 + 0.5 * double(2 * g.reach + 1)) / (double(w) * double(h));
}

// Blurs one layer of gh rows of cells along both axes (tmp: one layer). Only
// cells that pixels read back from are computed; the padding around them
// keeps its sums, and every tap of a computed cell lies inside the layer.
void blur_layer(const Grid& g, int64_t gh, Cell* layer, Cell* tmp) {
  const float* k = g.space_taps;
  // Cells are (sum, weight) pairs: the taps run over the floats two apart.
  const int64_t i0 = 2 * kPad, i1 = 2 * (g.gw - kPad);
  for (int64_t y = 0; y < gh; ++y) {
    const float* in = reinterpret_cast<const float*>(layer + y * g.gw);
    float* out = reinterpret_cast<float*>(tmp + y * g.gw);
#pragma omp simd
    for (int64_t i = i0; i < i1; ++i)
      out[i] = k[0] * in[i] + k[1] * (in[i - 2] + in[i + 2]) + k[2] * (in[i - 4] + in[i + 4]) +
               k[3] * (in[i - 6] + in[i + 6]);
  }
  const int64_t row = 2 * g.gw;
  for (int64_t y = kPad; y < gh - kPad; ++y) {
    const float* c = reinterpret_cast<const float*>(tmp + y * g.gw);
    float* out = reinterpret_cast<float*>(layer + y * g.gw);
#pragma omp simd
    for (int64_t i = i0; i < i1; ++i)
      out[i] = k[0] * c[i] + k[1] * (c[i - row] + c[i + row]) +
               k[2] * (c[i - 2 * row] + c[i + 2 * row]) + k[3] * (c[i - 3 * row] + c[i + 3 * row]);
  }
}

// Where a pixel coordinate falls among the cells: the cell it is summed into,
// the cell below it for the read and the fraction towards the next one.
struct Place {
  int32_t splat, read;
  float frac;
};

std::vector<Place> places(int64_t n, double cell, int32_t pad) {
  std::vector<Place> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const double g = double(i) / cell;
    const double lo = std::floor(g);
    v[size_t(i)] = {int32_t(std::floor(g + 0.5)) + pad, int32_t(lo) + pad, float(g - lo)};
  }
  return v;
}

// What every band shares.
struct GridPlan {
  Grid g;
  std::vector<Place> px, py, vals;  // columns, rows (whole-image cells), values
};

// One band's working memory, sized for the largest band when its thread
// takes its first band. The planes are not cleared: a band writes every value
// before it reads it.
struct BandScratch {
  ScratchPlane<Cell> blurred;       // ring of 2 reach + 1 summed, blurred levels
  ScratchPlane<Cell> spare, tmp;    // a second sum layer; the blur's rows
  ScratchPlane<Cell> level_sum[3];  // levels t - 2 .. t blurred along the levels
  ScratchPlane<uint64_t> order;     // (y << 32) | x by the level summed into
  std::vector<uint64_t> start, fill;
  bool made = false;

  bool size_for(const Grid& g, int64_t layer, uint64_t pixels) {
    bool ok = blurred.make(layer * (2 * g.reach + 1)) && spare.make(layer) && tmp.make(layer) &&
              order.make(int64_t(pixels));
    for (auto& v : level_sum) ok = ok && v.make(layer);
    try {
      start.resize(size_t(g.levels + 1));
      fill.resize(size_t(g.levels + 1));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return made = ok;
  }
};

// Output rows [y0, y1) of one channel plane (w x h) into out.
void grid_band(const GridPlan& plan, const uint8_t* in, int64_t w, int64_t h, int64_t y0,
               int64_t y1, uint8_t* out, BandScratch& s) {
  const Grid& g = plan.g;
  const int64_t i0 = std::max<int64_t>(y0 - g.margin, 0), i1 = std::min(y1 + g.margin, h);
  const int64_t base = band_base(g, i0);
  const int64_t gh = band_rows(g, i0, i1);
  const int64_t layer = g.gw * gh;
  const int64_t ring = 2 * g.reach + 1;
  const Place* px = plan.px.data();
  const Place* py = plan.py.data();
  const Place* vals = plan.vals.data();

  // The band's input pixels by the level their value is summed into.
  std::fill(s.fill.begin(), s.fill.end(), 0);
  for (int64_t y = i0; y < i1; ++y)
    for (int64_t x = 0; x < w; ++x) ++s.fill[size_t(vals[in[y * w + x]].splat)];
  uint64_t acc = 0;
  for (int64_t l = 0; l <= g.levels; ++l) {
    s.start[size_t(l)] = acc;
    acc += s.fill[size_t(l)];
    s.fill[size_t(l)] = s.start[size_t(l)];
  }
  for (int64_t y = i0; y < i1; ++y)
    for (int64_t x = 0; x < w; ++x)
      s.order[s.fill[size_t(vals[in[y * w + x]].splat)]++] = uint64_t(y) << 32 | uint64_t(x);

  // Level l summed and blurred into its ring slot. Pixels of even and odd
  // columns add into separate layers, so that neighbours in one cell do not
  // wait on each other.
  auto make_layer = [&](int64_t l) {
    Cell* dst = s.blurred.data() + (l % ring) * layer;
    std::fill(dst, dst + layer, Cell{0.0f, 0.0f});
    if (l >= g.levels - 1) return;
    std::fill(s.spare.data(), s.spare.data() + layer, Cell{0.0f, 0.0f});
    Cell* sums[2] = {dst, s.spare.data()};
    for (uint64_t k = s.start[size_t(l)]; k < s.start[size_t(l + 1)]; ++k) {
      const uint64_t x = s.order[k] & 0xFFFFFFFFu, y = s.order[k] >> 32;
      Cell& c = sums[x & 1][(py[y].splat - base) * g.gw + px[x].splat];
      c.sum += float(in[int64_t(y) * w + int64_t(x)]);
      c.weight += 1.0f;
    }
    float* a = reinterpret_cast<float*>(dst);
    const float* b = reinterpret_cast<const float*>(s.spare.data());
#pragma omp simd
    for (int64_t i = 0; i < 2 * layer; ++i) a[i] += b[i];
    blur_layer(g, gh, dst, s.tmp.data());
  };
  // Level t blurred along the levels: the weighted sum of its ring neighbours.
  auto sum_levels = [&](int64_t t) {
    float* o = reinterpret_cast<float*>(s.level_sum[t % 3].data());
    std::fill(o, o + 2 * layer, 0.0f);
    for (int64_t j = -g.reach; j <= g.reach; ++j) {
      const int64_t l = t + j;
      if (l < 0 || l >= g.levels) continue;
      const float* b = reinterpret_cast<const float*>(s.blurred.data() + (l % ring) * layer);
      const float k = g.level_taps[j + g.reach];
#pragma omp simd
      for (int64_t i = 0; i < 2 * layer; ++i) o[i] += k * b[i];
    }
  };
  // The band's own pixels summed into level t - 1, read back between the
  // level below their value and the one above (both among t - 2 .. t).
  auto read_back = [&](int64_t t) {
    const int64_t l = t - 1;
    if (l < 0 || l >= g.levels) return;
    for (uint64_t k = s.start[size_t(l)]; k < s.start[size_t(l + 1)]; ++k) {
      const uint64_t x = s.order[k] & 0xFFFFFFFFu, y = s.order[k] >> 32;
      if (int64_t(y) < y0 || int64_t(y) >= y1) continue;
      const int64_t i = int64_t(y) * w + int64_t(x);
      const Place& ax = px[x];
      const Place& ay = py[y];
      const Place& av = vals[in[i]];
      auto bilinear = [&](int64_t level) {
        const Cell* c0 = s.level_sum[level % 3].data() + (ay.read - base) * g.gw + ax.read;
        const Cell* c1 = c0 + g.gw;
        const float fx = ax.frac, fy = ay.frac;
        const Cell top{c0[0].sum + (c0[1].sum - c0[0].sum) * fx,
                       c0[0].weight + (c0[1].weight - c0[0].weight) * fx};
        const Cell bot{c1[0].sum + (c1[1].sum - c1[0].sum) * fx,
                       c1[0].weight + (c1[1].weight - c1[0].weight) * fx};
        return Cell{top.sum + (bot.sum - top.sum) * fy, top.weight + (bot.weight - top.weight) * fy};
      };
      Cell v = bilinear(av.read);
      if (av.frac > 0.0f) {
        const Cell hi = bilinear(av.read + 1);
        v = {v.sum + (hi.sum - v.sum) * av.frac, v.weight + (hi.weight - v.weight) * av.frac};
      }
      out[i] = round_byte(v.sum / v.weight);
    }
  };

  // Level t is blurred along the levels once levels up to t + reach are made.
  for (int64_t l = 0; l < g.levels + g.reach; ++l) {
    make_layer(l);
    const int64_t t = l - g.reach;
    if (t < 0) continue;
    sum_levels(t);
    read_back(t);
  }
}

// ---- the call ----

// Every channel plane (w x h, nch of them one after another) filtered into
// its result plane.
bool filter_planes(const uint8_t* planes, int64_t nch, int64_t w, int64_t h, const Params& p, uint8_t* done) {
  const int32_t threads = par::threads_for(h, w, kPixelGrain);
  const bool parallel = threads > 1;
  if (window_cost(p) <= grid_cost(w, h, p)) {
    for (int64_t c = 0; c < nch; ++c)
      if (!window_filter(planes + c * w * h, w, h, p, done + c * w * h, parallel)) return false;
    return true;
  }
  GridPlan plan;
  plan.g = make_grid(w, p);
  const Grid& g = plan.g;
  // Bands of two margins or more, so that the rows summed twice stay few; as
  // many as the threads, and on any number of threads bands of at most
  // kBandMargins margins, so that a band's planes stay small (a band's
  // pixels do not depend on the bands).
  const int64_t most_bands = std::max<int64_t>(h / (2 * g.margin), 1);
  const int64_t longest = kBandMargins * g.margin;
  const int64_t bands = std::min(most_bands, std::max<int64_t>(threads, (h + longest - 1) / longest));
  const int64_t tasks = bands * nch;
  const int64_t band_h = (h + bands - 1) / bands;
  const int64_t most_rows = std::min(band_h + 2 * g.margin, h);
  std::vector<BandScratch> scratch;
  try {
    plan.px = places(w, g.cell, int32_t(kPad));
    plan.py = places(h, g.cell, int32_t(kPad));
    plan.vals = places(256, g.level, 0);
    scratch.resize(size_t(std::min<int64_t>(threads, tasks)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // One task at a time: a band of one plane.
  std::atomic<bool> failed{false};
  par::for_ranges(tasks, int32_t(scratch.size()), [&](int64_t t_begin, int64_t t_end, int32_t slot) {
    BandScratch& s = scratch[size_t(slot)];
    if (!s.made &&
        !s.size_for(g, g.gw * (band_rows(g, 0, most_rows) + 1), uint64_t(most_rows) * uint64_t(w))) {
      failed = true;
      return;
    }
    for (int64_t t = t_begin; t < t_end; ++t) {
      const int64_t c = t / bands, b = t % bands;
      const int64_t y0 = b * band_h, y1 = std::min(h, y0 + band_h);
      if (y0 < y1) grid_band(plan, planes + c * w * h, w, h, y0, y1, done + c * w * h, s);
    }
  });
  return !failed;
}

}  // namespace
}  // namespace isl

extern "C" {

int32_t is5_BilateralFilterImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                 int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t radius,
                                 uint32_t, double sigma, uint32_t channel_mask) {
  using namespace isl;
  if (!blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  int ch[4];
  const int nch = selected_channels(channel_mask, bpp, ch);
  if (radius < 1 || std::isnan(sigma) || sigma < kMinSigma || nch == 0) {
    copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  Params p;
  p.radius = std::min<int64_t>(radius, kMaxBilateralRadius);
  p.sigma_s = double(p.radius) / 2.0;
  p.sigma_r = std::min(sigma, kMaxSigma);
  const int64_t n = int64_t(w) * int64_t(h);
  // Every channel is filtered before anything is written, so a failure leaves
  // the target as it was. The planes are not cleared: every byte is written.
  ScratchPlane<uint8_t> planes, done;
  if (!planes.make(n * nch) || !done.make(n * nch)) return 0;
  parallel_rows(h, int64_t(w) * nch, [&](int64_t y) {
    const uint8_t* in = src + y * int64_t(src_row);
    for (int c = 0; c < nch; ++c) {
      uint8_t* o = planes.data() + c * n + y * int64_t(w);
      for (int64_t x = 0; x < w; ++x) o[x] = in[x * bpp + ch[c]];
    }
  });
  if (!filter_planes(planes.data(), nch, w, h, p, done.data())) return 0;
  parallel_rows(h, int64_t(w) * bpp, [&](int64_t y) {
    uint8_t* o = dst + y * int64_t(dst_row);
    std::memcpy(o, src + y * int64_t(src_row), size_t(w) * size_t(bpp));
    for (int c = 0; c < nch; ++c) {
      const uint8_t* v = done.data() + c * n + y * int64_t(w);
      for (int64_t x = 0; x < w; ++x) o[x * bpp + ch[c]] = v[x];
    }
  });
  return 1;
}

}  // extern "C"
