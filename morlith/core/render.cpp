// MRL_Render: the zoom maps, the row-by-row layer walk and the finishing of
// each page pixel (trace, checkerboard, mask tint) into BGR24.
//
// Each output row is computed from the column map once: the row's distinct
// page pixels are composited layer by layer (one pass over each listed
// layer's row), finished, and written. Output rows depend only on their page
// row, so rows run in parallel with identical results; when magnifying, the
// n output rows of one page row are one computation and n - 1 copies.
#include "morlith/core/render.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "morlith.h"
#include "morlith/core/blend_modes.h"
#include "morlith/core/common.h"
#include "morlith/core/frame.h"
#include "morlith/core/view.h"

namespace mrl {

namespace {

// Accumulation of one page pixel. While is_float is clear the pixel is the
// 16-bit copy of the last layer taken whole, and its float form (colour / 65280,
// alpha / 65535) is derived from the copy only when a blend needs it; while it
// is set, the float colour (1.0 = 65280) and alpha (1.0 = 65535) hold it.
struct PixelAccum {
  float c[3];
  float a;
  uint32_t copy[4];
  bool is_float;
};

constexpr PixelAccum kEmptyAccum{{0.0f, 0.0f, 0.0f}, 0.0f, {0, 0, 0, 0}, false};

// Colour modes that reset a pixel composited over nothing.
inline bool resets_over_nothing(int32_t mode) {
  return mode == kModeTexturize || mode == kModeTexturize2 || mode == kModeTexturize3 ||
         mode == kModeColor || mode == kModeHardColor;
}

inline double clamp01(double v) { return (v > 0.0) ? (v < 1.0 ? v : 1.0) : 0.0; }


// What one layer's pass over a row needs besides the layer itself.
struct LayerPass {
  const ListedLayer* layer;
  const uint16_t* row;        // the layer's page row
  const uint16_t* mask_row;   // the Layer Mask layer's row when it is next listed, else null
  const uint16_t* paint_row;  // the paint layer's row at the paint position, else null
  bool background;            // list index 0 with the background listed
};

// Accumulates one layer pixel (r, g, b, a, already through the alpha steps)
// with the effective mode eff.
[[gnu::always_inline]] inline void accumulate(PixelAccum& acc, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                                              int32_t eff, ColourFormulaFn formula) {
  const bool empty = acc.is_float ? (acc.a == 0.0f) : (acc.copy[3] == 0);
  if (empty) {
    if (resets_over_nothing(eff)) {
      acc = kEmptyAccum;
      return;
    }
    acc.copy[0] = r;
    acc.copy[1] = g;
    acc.copy[2] = b;
    acc.copy[3] = a;
    acc.is_float = false;
    return;
  }
  if (a >= 0xFF00 && eff == kModeNormal) {
    acc.copy[0] = r;
    acc.copy[1] = g;
    acc.copy[2] = b;
    acc.copy[3] = 0xFFFF;
    acc.is_float = false;
    return;
  }
  float Da, D[3];
  if (acc.is_float) {
    Da = acc.a;
    D[0] = acc.c[0];
    D[1] = acc.c[1];
    D[2] = acc.c[2];
  } else {
    Da = static_cast<float>(acc.copy[3]) / 65535.0f;
    D[0] = static_cast<float>(acc.copy[0]) / 65280.0f;
    D[1] = static_cast<float>(acc.copy[1]) / 65280.0f;
    D[2] = static_cast<float>(acc.copy[2]) / 65280.0f;
  }
  const float Sa = static_cast<float>(a) / 65535.0f;
  const float k = Sa / 65280.0f;
  ColourInputs in;
  in.Sa = Sa;
  in.Da = Da;
  in.Sca[0] = static_cast<float>(r) * k;
  in.Sca[1] = static_cast<float>(g) * k;
  in.Sca[2] = static_cast<float>(b) * k;
  in.Dca[0] = D[0] * Da;
  in.Dca[1] = D[1] * Da;
  in.Dca[2] = D[2] * Da;
  in.s[0] = r;
  in.s[1] = g;
  in.s[2] = b;
  double rca[3];
  double ra = static_cast<double>(Sa + Da - Sa * Da);
  formula(in, rca, ra);
  const double A = clamp01(ra);
  const double inv = 1.0 / A;
  acc.a = static_cast<float>(A);
  acc.c[0] = static_cast<float>(clamp01(rca[0] * inv));
  acc.c[1] = static_cast<float>(clamp01(rca[1] * inv));
  acc.c[2] = static_cast<float>(clamp01(rca[2] * inv));
  acc.is_float = true;
}

// One layer pixel's steps before accumulation: background alpha, skip test,
// paint merge, Layer Mask, alpha rule, opacity.
template <bool kPlain>
[[gnu::always_inline]] inline void layer_pixel(const RenderList& list, const LayerPass& pass, int64_t at, PixelAccum& acc) {
  const ListedLayer& l = *pass.layer;
  const uint16_t* px = pass.row + at;
  uint32_t a = px[3];
  if constexpr (kPlain) {
    // Colour mode, no paint, no Layer Mask above, not the background.
    if (a == 0) return;
    if (l.opacity < 255) a = ((l.opacity + 1) * a) >> 8;
    accumulate(acc, px[0], px[1], px[2], a, l.folded, l.formula);
  } else {
    if (pass.background) a = 0xFFFF;
    else if (a == 0 && l.folded <= 31 && !pass.paint_row) return;
    uint32_t r = px[0], g = px[1], b = px[2];
    if (pass.paint_row) {
      const uint16_t* pp = pass.paint_row + at;
      const uint32_t sa = ((list.paint_strength + 1) * pp[3]) >> 8;
      // A transparent source in a colour mode leaves the pixel as it is.
      if (sa != 0 || fold_mode(list.paint_mode) > 31) {
        int32_t dr = static_cast<int32_t>(r), dg = static_cast<int32_t>(g),
                db = static_cast<int32_t>(b), da = static_cast<int32_t>(a);
        merge_pixel(dr, dg, db, da, pp[0], pp[1], pp[2], static_cast<int32_t>(sa), list.paint_mode,
                    list.paint_opacity, l.lock_alpha || list.global_alpha_lock);
        r = static_cast<uint32_t>(dr);
        g = static_cast<uint32_t>(dg);
        b = static_cast<uint32_t>(db);
        a = static_cast<uint32_t>(da);
      }
    }
    if (pass.mask_row) {
      const uint16_t* mp = pass.mask_row + at;
      if (mp[3] != 0) {
        a = (((uint32_t{mp[0]} + mp[1] + mp[2]) / 3) * a) >> 16;
        if (pass.background) a = 0xFFFF;
      }
    }
    int32_t eff = l.folded;
    if (l.folded > kModeAlphaNormal && l.folded <= kLastMode) {
      RuledSource s{r, g, b, a, eff};
      apply_ordinary_alpha_rule(l.folded, l.preset, s);
      r = s.r;
      g = s.g;
      b = s.b;
      a = s.a;
      eff = s.eff;
    }
    if (l.opacity < 255) a = ((l.opacity + 1) * a) >> 8;
    accumulate(acc, r, g, b, a, eff, eff == l.folded ? l.formula : colour_formula(eff));
  }
}

// Runs one layer over the row's pixels; first[u] is the lowest list index
// that can still change pixel u.
template <bool kContiguous, bool kPlain>
void layer_pass(const RenderList& list, const LayerPass& pass, int32_t index, const int32_t* cols, int32_t n,
                const int32_t* first, PixelAccum* acc) {
  for (int32_t u = 0; u < n; ++u) {
    if (index < first[u]) continue;
    const int64_t at = kContiguous ? (int64_t{cols[0]} + u) * 4 : int64_t{cols[u]} * 4;
    layer_pixel<kPlain>(list, pass, at, acc[u]);
  }
}

// True when a pixel of alpha 0xFFFF of listed layer i leaves the same
// accumulation whatever lies below it: a Normal layer at full opacity, not
// the paint position, not masked, not the forced-opaque background.
inline bool hides_below(const RenderList& list, int32_t i) {
  const ListedLayer& l = list.layers[i];
  return i > 0 && l.folded == kModeNormal && l.opacity >= 255 && i != list.paint_position &&
         !(i + 1 < list.count && list.layers[i + 1].mode == kModeLayerMask);
}

// Composites the page pixels of one row through the render list. cols holds
// the page column of each of the n pixels; kContiguous says they are
// consecutive from cols[0].
template <bool kContiguous>
void composite_row(const RenderList& list, int32_t Y, const int32_t* cols, int32_t n, PixelAccum* acc,
                   int32_t* first) {
  const int64_t row_off = int64_t{Y} * list.stride;
  // Below the topmost opaque Normal pixel nothing shows: start each pixel there.
  for (int32_t u = 0; u < n; ++u) {
    acc[u] = kEmptyAccum;
    first[u] = 0;
  }
  int32_t open = n;
  for (int32_t i = list.count - 1; i > 0 && open > 0; --i) {
    if (!hides_below(list, i)) continue;
    const uint16_t* row = list.layers[i].pixels + row_off;
    for (int32_t u = 0; u < n; ++u) {
      const int64_t at = kContiguous ? (int64_t{cols[0]} + u) * 4 : int64_t{cols[u]} * 4;
      if (first[u] == 0 && row[at + 3] == 0xFFFF) {
        first[u] = i;
        --open;
      }
    }
  }
  for (int32_t i = 0; i < list.count; ++i) {
    LayerPass pass;
    pass.layer = &list.layers[i];
    pass.row = list.layers[i].pixels + row_off;
    pass.mask_row = (i + 1 < list.count && list.layers[i + 1].mode == kModeLayerMask)
                        ? list.layers[i + 1].pixels + row_off
                        : nullptr;
    pass.paint_row = (i == list.paint_position && list.paint) ? list.paint + row_off : nullptr;
    pass.background = (i == 0 && list.background_listed);
    const bool plain = !pass.mask_row && !pass.paint_row && !pass.background && pass.layer->folded <= 31;
    if (plain) layer_pass<kContiguous, true>(list, pass, i, cols, n, first, acc);
    else layer_pass<kContiguous, false>(list, pass, i, cols, n, first, acc);
  }
}

// The 16-bit result of an accumulation.
inline void result_of(const PixelAccum& acc, uint32_t (&c)[4]) {
  if (acc.is_float) {
    c[0] = static_cast<uint32_t>(acc.c[0] * 65280.0f);
    c[1] = static_cast<uint32_t>(acc.c[1] * 65280.0f);
    c[2] = static_cast<uint32_t>(acc.c[2] * 65280.0f);
    c[3] = static_cast<uint32_t>(acc.a * 65535.0f);
  } else {
    c[0] = acc.copy[0];
    c[1] = acc.copy[1];
    c[2] = acc.copy[2];
    c[3] = acc.copy[3];
  }
}

// Trace, checkerboard and mask tint of page pixel (X, Y); writes blue, green, red.
[[gnu::always_inline]] inline void finish_pixel(const RenderList& list, int32_t X, int32_t Y, const PixelAccum& acc,
                         bool one_to_one, uint8_t* out) {
  uint32_t c[4];
  result_of(acc, c);
  const int64_t at = int64_t{Y} * list.stride + int64_t{X} * 4;
  if (list.trace) {
    const uint16_t* t = list.trace + at;
    c[0] = (t[0] + c[0]) >> 1;
    c[1] = (t[1] + c[1]) >> 1;
    c[2] = (t[2] + c[2]) >> 1;
  }
  const bool even = (((X >> kCheckerShift) + (Y >> kCheckerShift)) & 1) == 0;
  const uint32_t A = c[3];
  if (A < 0xFFFF) {
    const uint32_t t = ((even ? list.grey_even : list.grey_odd) * (0xFFFF - A)) >> 8;
    for (int k = 0; k < 3; ++k) c[k] = (((A * c[k]) >> 8) + t) >> 8;
  }
  if (list.mask) {
    uint64_t m = list.mask[int64_t{Y} * list.page_width + X];
    if (!(one_to_one && m == 0xFFFF)) {
      if (!list.mask_solid) m = ((m >> 1) + 0x7FFF) & 0xFFFF;
      const uint64_t i = 0xFFFF - m;
      const uint32_t* tint = even ? list.tint_second : list.tint_first;
      out[0] = static_cast<uint8_t>((((m * c[2]) >> 8) + ((i * tint[2]) >> 8)) >> 16);
      out[1] = static_cast<uint8_t>((((m * c[1]) >> 8) + ((i * tint[1]) >> 8)) >> 16);
      out[2] = static_cast<uint8_t>((((m * c[0]) >> 8) + ((i * tint[0]) >> 8)) >> 16);
      return;
    }
  }
  out[0] = static_cast<uint8_t>(c[2] >> 8);
  out[1] = static_cast<uint8_t>(c[1] >> 8);
  out[2] = static_cast<uint8_t>(c[0] >> 8);
}

// Composites and finishes the n page pixels cols[0..n) of page row Y into out
// (3 bytes each).
template <bool kContiguous>
void render_row(const RenderList& list, int32_t Y, const int32_t* cols, int32_t n, bool one_to_one,
                PixelAccum* acc, int32_t* first, uint8_t* out) {
  composite_row<kContiguous>(list, Y, cols, n, acc, first);
  for (int32_t u = 0; u < n; ++u) finish_pixel(list, cols[u], Y, acc[u], one_to_one, out + int64_t{u} * 3);
}

// Parallel only when the work pays for the threads; the bytes are the same either way.
constexpr int64_t kParallelWork = 16384;

}  // namespace

ZoomPath choose_zoom_path(int32_t n, float f) {
  const float nf = static_cast<float>(n);
  if (f == nf) return ZoomPath::OneToOne;
  if (f < nf) return ZoomPath::Magnify;
  if (f > nf) return ZoomPath::Reduce;
  return ZoomPath::None;  // NaN
}

namespace {

// The page positions of one axis when reducing by f: each step is
// trunc(acc + f) with the fraction kept in acc. Stops at the end of the
// rectangle (start + len) so float drift can never leave it.
void reduce_axis(float f, int32_t start, int32_t len, int32_t view, std::vector<int32_t>& map) {
  map.clear();
  if (!(f > 0.0f) || len <= 0 || view <= 0) return;
  const float last = static_cast<float>(start) + static_cast<float>(len) / f - 1.0f;
  const double count = std::trunc(static_cast<double>(last)) - start + 1.0;  // NaN-free: f > 0
  if (!(count >= 1.0)) return;
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(std::min(count, 1.0e9)), view);
  map.reserve(static_cast<size_t>(n));
  const int64_t end = int64_t{start} + len;
  int64_t pos = start;
  float acc = 0.0f;
  for (int64_t j = 0; j < n; ++j) {
    if (pos >= end) break;
    map.push_back(static_cast<int32_t>(pos));
    const float t = acc + f;
    const float s = std::trunc(t);
    acc = t - s;
    if (s >= static_cast<float>(end - pos)) break;  // next position would leave the rectangle
    pos += static_cast<int64_t>(s);
  }
}

void magnify_axis(int32_t n, int32_t start, int32_t len, int32_t view, std::vector<int32_t>& map) {
  map.clear();
  if (n < 1 || len <= 0 || view <= 0) return;
  const int64_t count = std::min<int64_t>(int64_t{n} * len, view);
  map.resize(static_cast<size_t>(count));
  for (int64_t j = 0; j < count; ++j) map[static_cast<size_t>(j)] = static_cast<int32_t>(start + j / n);
}

void plain_axis(int32_t start, int32_t len, int32_t view, std::vector<int32_t>& map) {
  map.clear();
  if (len <= 0 || view <= 0) return;
  const int32_t count = std::min(len, view);
  map.resize(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j) map[static_cast<size_t>(j)] = start + j;
}

}  // namespace

void build_zoom_maps(ZoomPath path, int32_t n, float f, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t view_w, int32_t view_h, ZoomMaps& maps) {
  maps.path = path;
  maps.n = 1;
  switch (path) {
    case ZoomPath::OneToOne:
      plain_axis(x, w, view_w, maps.col_x);
      plain_axis(y, h, view_h, maps.row_y);
      break;
    case ZoomPath::Magnify:
      maps.n = n;
      magnify_axis(n, x, w, view_w, maps.col_x);
      magnify_axis(n, y, h, view_h, maps.row_y);
      break;
    case ZoomPath::Reduce:
      reduce_axis(f, x, w, view_w, maps.col_x);
      reduce_axis(f, y, h, view_h, maps.row_y);
      break;
    case ZoomPath::None:
      maps.col_x.clear();
      maps.row_y.clear();
      break;
  }
  maps.cols = static_cast<int32_t>(maps.col_x.size());
  maps.rows = static_cast<int32_t>(maps.row_y.size());
  if (maps.cols == 0 || maps.rows == 0) maps.cols = maps.rows = 0;
}

void render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!dst || !current_layer()) return;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (int64_t{x} + w > g_page.width) w = g_page.width - x;
  if (int64_t{y} + h > g_page.height) h = g_page.height - y;
  if (w <= 0 || h <= 0) return;

  ZoomMaps maps;
  build_zoom_maps(choose_zoom_path(g_view.int_zoom, g_view.float_zoom), g_view.int_zoom,
                  g_view.float_zoom, x, y, w, h, g_view.view_width, g_view.view_height, maps);
  if (maps.cols == 0) return;

  RenderList list;
  build_render_list(list);

  const bool magnify = maps.path == ZoomPath::Magnify;
  const bool one_to_one = maps.path == ZoomPath::OneToOne;
  // Distinct page columns of a row: the magnifying path composites each once.
  std::vector<int32_t> unique_cols;
  const int32_t* cols = maps.col_x.data();
  int32_t n_cols = maps.cols;
  int32_t rep = 1;
  if (magnify) {
    rep = maps.n;
    n_cols = static_cast<int32_t>((int64_t{maps.cols} + rep - 1) / rep);
    unique_cols.resize(static_cast<size_t>(n_cols));
    for (int32_t u = 0; u < n_cols; ++u) unique_cols[static_cast<size_t>(u)] = x + u;
    cols = unique_cols.data();
  }
  const bool contiguous = maps.path != ZoomPath::Reduce;
  // Row groups: the output rows showing one page row (n when magnifying).
  const int64_t groups = magnify ? (int64_t{maps.rows} + rep - 1) / rep : maps.rows;

  const int64_t work = int64_t{n_cols} * groups * (list.count + 1);
  const int threads = (work > kParallelWork) ? std::max(1, omp_get_max_threads()) : 1;
  std::vector<PixelAccum> accs(static_cast<size_t>(n_cols) * static_cast<size_t>(threads));
  std::vector<int32_t> firsts(accs.size());
  std::vector<uint8_t> spread;  // the distinct pixels' bytes of a magnified row, per thread
  if (magnify) spread.resize(static_cast<size_t>(n_cols) * 3u * static_cast<size_t>(threads));
  const size_t row_bytes = static_cast<size_t>(maps.cols) * 3u;

#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int64_t g = 0; g < groups; ++g) {
    const int t = omp_get_thread_num();
    PixelAccum* acc = accs.data() + static_cast<size_t>(t) * static_cast<size_t>(n_cols);
    int32_t* first = firsts.data() + static_cast<size_t>(t) * static_cast<size_t>(n_cols);
    const int64_t k0 = magnify ? g * rep : g;
    const int32_t Y = maps.row_y[static_cast<size_t>(k0)];
    uint8_t* out = dst + k0 * pitch;
    if (!magnify) {
      if (contiguous) render_row<true>(list, Y, cols, n_cols, one_to_one, acc, first, out);
      else render_row<false>(list, Y, cols, n_cols, one_to_one, acc, first, out);
      continue;
    }
    uint8_t* px = spread.data() + static_cast<size_t>(t) * static_cast<size_t>(n_cols) * 3u;
    render_row<true>(list, Y, cols, n_cols, false, acc, first, px);
    // Each distinct pixel n times, the last cut at the output width.
    uint8_t* o = out;
    int64_t left = maps.cols;
    for (int32_t u = 0; u < n_cols; ++u) {
      const int64_t r = std::min<int64_t>(rep, left);
      for (int64_t q = 0; q < r; ++q, o += 3) std::memcpy(o, px + int64_t{u} * 3, 3);
      left -= r;
    }
    const int64_t k_end = std::min<int64_t>(k0 + rep, maps.rows);
    for (int64_t k = k0 + 1; k < k_end; ++k) std::memcpy(dst + k * pitch, out, row_bytes);
  }
}

}  // namespace mrl

extern "C" {

MRL_API void MRL_Render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h) {
  mrl::guarded_void("Render Excpt", [&] { mrl::render(dst, pitch, x, y, w, h); });
}

}  // extern "C"
