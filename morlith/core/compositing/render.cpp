// MRL_Render: the zoom maps, the row-by-row layer walk and the finishing of
// each page pixel (trace, checkerboard, mask tint) into BGR24.
//
// Each output row is computed from the column map once: the row's distinct
// page pixels are composited layer by layer (one pass over each listed
// layer's row), finished, and written. Output rows depend only on their page
// row, so rows run in parallel with identical results; when magnifying, the
// n output rows of one page row are one computation and n - 1 copies.
#include "morlith/core/compositing/render.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/compositing/view.h"
#include "platform/threads/parallel.h"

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
inline bool resets_over_nothing(int32_t mode) { return mode_needs_destination(mode); }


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

// ---- batched blends of the Normal and Multiply formulas ----
//
// A plain layer pass of a layer whose colour formula is Normal's or
// Multiply's first settles every pixel that needs no blend (the exits of
// accumulate) and queues the others; the queue is then blended in a loop
// without branches or calls that the compiler can vectorise. Each blend does
// the same operations in the same precision and order as accumulate with the
// table formula, so the results are the same bits.

constexpr int32_t kBatch = 256;

enum class Formula { Normal, Multiply };

struct BlendBatch {
  alignas(64) float sr[kBatch], sg[kBatch], sb[kBatch], sa[kBatch];  // source, 16-bit values
  alignas(64) float d0[kBatch], d1[kBatch], d2[kBatch], da[kBatch];  // destination, as stored
  alignas(64) int32_t from_copy[kBatch];  // all ones: the destination is a 16-bit copy, else 0
  alignas(64) float o0[kBatch], o1[kBatch], o2[kBatch], oa[kBatch];  // results
  int32_t at[kBatch];                                                 // pixel index of each entry
  int32_t count = 0;
};

#if defined(__SSE2__)
// clamp01 on two doubles: NaN and values not above 0 give +0.
inline __m128d clamp01_pd(__m128d v) {
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d above = _mm_cmpgt_pd(v, _mm_setzero_pd());
  const __m128d below = _mm_cmplt_pd(v, one);
  const __m128d upper = _mm_or_pd(_mm_and_pd(below, v), _mm_andnot_pd(below, one));
  return _mm_and_pd(above, upper);
}

inline __m128 select_ps(__m128 mask, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// The double half of a blend for two entries; the inputs are the floats
// widened. Writes the result alpha and colours as doubles.
template <Formula kFormula>
inline void blend_pd(__m128d s0, __m128d s1, __m128d s2, __m128d e0, __m128d e1, __m128d e2, __m128d dSa,
                     __m128d dDa, __m128d ra, __m128d& A, __m128d& c0, __m128d& c1, __m128d& c2) {
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d nSa = _mm_sub_pd(one, dSa);
  __m128d r0, r1, r2;
  if constexpr (kFormula == Formula::Normal) {
    r0 = _mm_add_pd(s0, _mm_mul_pd(e0, nSa));
    r1 = _mm_add_pd(s1, _mm_mul_pd(e1, nSa));
    r2 = _mm_add_pd(s2, _mm_mul_pd(e2, nSa));
  } else {
    const __m128d nDa = _mm_sub_pd(one, dDa);
    r0 = _mm_add_pd(_mm_mul_pd(s0, e0), _mm_add_pd(_mm_mul_pd(s0, nDa), _mm_mul_pd(e0, nSa)));
    r1 = _mm_add_pd(_mm_mul_pd(s1, e1), _mm_add_pd(_mm_mul_pd(s1, nDa), _mm_mul_pd(e1, nSa)));
    r2 = _mm_add_pd(_mm_mul_pd(s2, e2), _mm_add_pd(_mm_mul_pd(s2, nDa), _mm_mul_pd(e2, nSa)));
  }
  A = clamp01_pd(ra);
  const __m128d inv = _mm_div_pd(one, A);
  c0 = clamp01_pd(_mm_mul_pd(r0, inv));
  c1 = clamp01_pd(_mm_mul_pd(r1, inv));
  c2 = clamp01_pd(_mm_mul_pd(r2, inv));
}

inline __m128d low_pd(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d high_pd(__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
inline __m128 join_ps(__m128d lo, __m128d hi) { return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)); }
#endif

// Blends the queued entries, four at a time where SSE2 is there; the
// operations are those of the scalar form below, in the same precision and
// order.
template <Formula kFormula>
void blend_batch(BlendBatch& q, PixelAccum* acc) {
  const int32_t m = q.count;
  int32_t j = 0;
#if defined(__SSE2__)
  // The unused entries of the last group of four are zeros; their results are not read.
  for (int32_t t = m; t < ((m + 3) & ~3); ++t) {
    q.sr[t] = q.sg[t] = q.sb[t] = q.sa[t] = 0.0f;
    q.d0[t] = q.d1[t] = q.d2[t] = q.da[t] = 0.0f;
    q.from_copy[t] = 0;
  }
  const __m128 k65535 = _mm_set1_ps(65535.0f), k65280 = _mm_set1_ps(65280.0f);
  for (; j < m; j += 4) {
    const __m128 copy = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(q.from_copy + j)));
    const __m128 da = _mm_load_ps(q.da + j), d0 = _mm_load_ps(q.d0 + j), d1 = _mm_load_ps(q.d1 + j),
                 d2 = _mm_load_ps(q.d2 + j);
    const __m128 Da = select_ps(copy, _mm_div_ps(da, k65535), da);
    const __m128 D0 = select_ps(copy, _mm_div_ps(d0, k65280), d0);
    const __m128 D1 = select_ps(copy, _mm_div_ps(d1, k65280), d1);
    const __m128 D2 = select_ps(copy, _mm_div_ps(d2, k65280), d2);
    const __m128 Sa = _mm_div_ps(_mm_load_ps(q.sa + j), k65535);
    const __m128 k = _mm_div_ps(Sa, k65280);
    const __m128 S0 = _mm_mul_ps(_mm_load_ps(q.sr + j), k), S1 = _mm_mul_ps(_mm_load_ps(q.sg + j), k),
                 S2 = _mm_mul_ps(_mm_load_ps(q.sb + j), k);
    const __m128 E0 = _mm_mul_ps(D0, Da), E1 = _mm_mul_ps(D1, Da), E2 = _mm_mul_ps(D2, Da);
    const __m128 Ra = _mm_sub_ps(_mm_add_ps(Sa, Da), _mm_mul_ps(Sa, Da));
    __m128d A_lo, c0_lo, c1_lo, c2_lo, A_hi, c0_hi, c1_hi, c2_hi;
    blend_pd<kFormula>(low_pd(S0), low_pd(S1), low_pd(S2), low_pd(E0), low_pd(E1), low_pd(E2), low_pd(Sa),
                       low_pd(Da), low_pd(Ra), A_lo, c0_lo, c1_lo, c2_lo);
    blend_pd<kFormula>(high_pd(S0), high_pd(S1), high_pd(S2), high_pd(E0), high_pd(E1), high_pd(E2),
                       high_pd(Sa), high_pd(Da), high_pd(Ra), A_hi, c0_hi, c1_hi, c2_hi);
    _mm_store_ps(q.oa + j, join_ps(A_lo, A_hi));
    _mm_store_ps(q.o0 + j, join_ps(c0_lo, c0_hi));
    _mm_store_ps(q.o1 + j, join_ps(c1_lo, c1_hi));
    _mm_store_ps(q.o2 + j, join_ps(c2_lo, c2_hi));
  }
#endif
  for (; j < m; ++j) {
    const bool copy = q.from_copy[j] != 0;
    const float Da = copy ? q.da[j] / 65535.0f : q.da[j];
    const float D0 = copy ? q.d0[j] / 65280.0f : q.d0[j];
    const float D1 = copy ? q.d1[j] / 65280.0f : q.d1[j];
    const float D2 = copy ? q.d2[j] / 65280.0f : q.d2[j];
    const float Sa = q.sa[j] / 65535.0f;
    const float k = Sa / 65280.0f;
    const double s0 = static_cast<double>(q.sr[j] * k);
    const double s1 = static_cast<double>(q.sg[j] * k);
    const double s2 = static_cast<double>(q.sb[j] * k);
    const double e0 = static_cast<double>(D0 * Da);
    const double e1 = static_cast<double>(D1 * Da);
    const double e2 = static_cast<double>(D2 * Da);
    const double dSa = static_cast<double>(Sa);
    const double ra = static_cast<double>(Sa + Da - Sa * Da);
    double r0, r1, r2;
    if constexpr (kFormula == Formula::Normal) {
      r0 = s0 + e0 * (1.0 - dSa);
      r1 = s1 + e1 * (1.0 - dSa);
      r2 = s2 + e2 * (1.0 - dSa);
    } else {
      const double dDa = static_cast<double>(Da);
      r0 = s0 * e0 + (s0 * (1.0 - dDa) + e0 * (1.0 - dSa));
      r1 = s1 * e1 + (s1 * (1.0 - dDa) + e1 * (1.0 - dSa));
      r2 = s2 * e2 + (s2 * (1.0 - dDa) + e2 * (1.0 - dSa));
    }
    const double A = clamp01(ra);
    const double inv = 1.0 / A;
    q.oa[j] = static_cast<float>(A);
    q.o0[j] = static_cast<float>(clamp01(r0 * inv));
    q.o1[j] = static_cast<float>(clamp01(r1 * inv));
    q.o2[j] = static_cast<float>(clamp01(r2 * inv));
  }
  for (int32_t j = 0; j < m; ++j) {
    PixelAccum& p = acc[q.at[j]];
    p.a = q.oa[j];
    p.c[0] = q.o0[j];
    p.c[1] = q.o1[j];
    p.c[2] = q.o2[j];
    p.is_float = true;
  }
  q.count = 0;
}

// The plain pass (see layer_pixel<true>) of a layer of the given formula.
// Its mode neither resets a pixel over nothing nor (unless it is Normal
// itself) takes the opaque exit.
// kPaint: the layer is at the paint position; pixels where the paint layer
// adds something take the general steps, the others are plain except that a
// transparent layer pixel still accumulates, as the general steps do there.
template <bool kContiguous, Formula kFormula, bool kPaint>
void batched_pass(const RenderList& list, const LayerPass& pass, int32_t index, const int32_t* cols, int32_t n,
                  const int32_t* first, PixelAccum* acc, BlendBatch& q) {
  const ListedLayer& l = *pass.layer;
  const uint16_t* row = pass.row;
  const uint16_t* paint_row = pass.paint_row;
  const bool opaque_exit = l.folded == kModeNormal;
  const uint32_t opacity = l.opacity;
  const bool scale = opacity < 255;
  const uint32_t strength = list.paint_strength + 1;
  const bool paint_always = fold_mode(list.paint_mode) > 31;
  q.count = 0;
  for (int32_t u = 0; u < n; ++u) {
    if (index < first[u]) continue;
    const int64_t at = kContiguous ? (int64_t{cols[0]} + u) * 4 : int64_t{cols[u]} * 4;
    const uint16_t* px = row + at;
    uint32_t a = px[3];
    if constexpr (kPaint) {
      if (paint_always || ((strength * paint_row[at + 3]) >> 8) != 0) {
        layer_pixel<false>(list, pass, at, acc[u]);
        continue;
      }
    } else {
      if (a == 0) continue;
    }
    if (scale) a = ((opacity + 1) * a) >> 8;
    PixelAccum& p = acc[u];
    const bool empty = p.is_float ? (p.a == 0.0f) : (p.copy[3] == 0);
    if (empty || (opaque_exit && a >= 0xFF00)) {
      p.copy[0] = px[0];
      p.copy[1] = px[1];
      p.copy[2] = px[2];
      p.copy[3] = empty ? a : 0xFFFF;
      p.is_float = false;
      continue;
    }
    const int32_t j = q.count;
    q.sr[j] = static_cast<float>(px[0]);
    q.sg[j] = static_cast<float>(px[1]);
    q.sb[j] = static_cast<float>(px[2]);
    q.sa[j] = static_cast<float>(a);
    if (p.is_float) {
      q.d0[j] = p.c[0];
      q.d1[j] = p.c[1];
      q.d2[j] = p.c[2];
      q.da[j] = p.a;
      q.from_copy[j] = 0;
    } else {
      q.d0[j] = static_cast<float>(p.copy[0]);
      q.d1[j] = static_cast<float>(p.copy[1]);
      q.d2[j] = static_cast<float>(p.copy[2]);
      q.da[j] = static_cast<float>(p.copy[3]);
      q.from_copy[j] = -1;
    }
    q.at[j] = u;
    if (++q.count == kBatch) blend_batch<kFormula>(q, acc);
  }
  if (q.count > 0) blend_batch<kFormula>(q, acc);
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
                   int32_t* first, BlendBatch& batch) {
  const int64_t row_off = int64_t{Y} * list.stride;
  const ColourFormulaFn normal_formula = colour_formula(kModeNormal);
  const ColourFormulaFn multiply_formula = colour_formula(kModeMultiply);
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
    // Plain except for the paint layer merged into it.
    const bool painted = !pass.mask_row && pass.paint_row && !pass.background && pass.layer->folded <= 31;
    const bool batchable = !resets_over_nothing(pass.layer->folded);
    const bool is_normal = batchable && pass.layer->formula == normal_formula;
    const bool is_multiply = batchable && pass.layer->formula == multiply_formula;
    if (plain && is_normal)
      batched_pass<kContiguous, Formula::Normal, false>(list, pass, i, cols, n, first, acc, batch);
    else if (plain && is_multiply)
      batched_pass<kContiguous, Formula::Multiply, false>(list, pass, i, cols, n, first, acc, batch);
    else if (painted && is_normal)
      batched_pass<kContiguous, Formula::Normal, true>(list, pass, i, cols, n, first, acc, batch);
    else if (painted && is_multiply)
      batched_pass<kContiguous, Formula::Multiply, true>(list, pass, i, cols, n, first, acc, batch);
    else if (plain) layer_pass<kContiguous, true>(list, pass, i, cols, n, first, acc);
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
// (3 bytes each). next_Y is the page row this thread renders next (or -1):
// while finishing, its span of every listed layer and of the paint layer is fetched ahead into
// the cache, which keeps the layer passes of that row off main memory.
template <bool kContiguous>
void render_row(const RenderList& list, int32_t Y, int32_t next_Y, const int32_t* cols, int32_t n,
                bool one_to_one, PixelAccum* acc, int32_t* first, uint8_t* out) {
  BlendBatch batch;
  composite_row<kContiguous>(list, Y, cols, n, acc, first, batch);
  const char* planes[kMaxListed + 1];
  int32_t n_planes = 0;
  int64_t start = 0, lines = 0;
  if (next_Y >= 0 && n > 0) {
    for (int32_t i = 0; i < list.count; ++i) planes[n_planes++] = reinterpret_cast<const char*>(list.layers[i].pixels);
    if (list.paint && n_planes < kMaxListed + 1) planes[n_planes++] = reinterpret_cast<const char*>(list.paint);
    start = (int64_t{next_Y} * list.stride + int64_t{cols[0]} * 4) * 2;
    const int64_t end = (int64_t{next_Y} * list.stride + (int64_t{cols[n - 1]} + 1) * 4) * 2;
    lines = (end - start + 63) / 64;
  }
  // lines spread evenly over the n pixels, without a division per pixel.
  int64_t line = 0, due = 0;
  for (int32_t u = 0; u < n; ++u) {
    for (due += lines; due >= n; due -= n, ++line)
      for (int32_t p = 0; p < n_planes; ++p) __builtin_prefetch(planes[p] + start + line * 64, 0, 2);
    finish_pixel(list, cols[u], Y, acc[u], one_to_one, out + int64_t{u} * 3);
  }
}

// Parallel only when the work (pixels x planes) pays for the threads, and
// then at least per_thread of it a thread: a worker's wake-up costs about as
// much as compositing 20-40 thousand pixel planes (bench/threads_bench.cpp).
// The bytes are the same either way.
constexpr par::Grain kRenderGrain{1 << 16, 1 << 15};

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
  // The rows the render writes: maps.rows rows of maps.cols BGR24 pixels.
  if (!caller_rows_ok(dst, pitch, int64_t{maps.cols} * 3, maps.rows)) return;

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

  const int32_t threads = par::threads_for(groups, int64_t{n_cols} * (list.count + 1), kRenderGrain);
  std::vector<PixelAccum> accs(static_cast<size_t>(n_cols) * static_cast<size_t>(threads));
  std::vector<int32_t> firsts(accs.size());
  std::vector<uint8_t> spread;  // the distinct pixels' bytes of a magnified row, per thread
  if (magnify) spread.resize(static_cast<size_t>(n_cols) * 3u * static_cast<size_t>(threads));
  const size_t row_bytes = static_cast<size_t>(maps.cols) * 3u;

  par::for_ranges(groups, threads, [&](int64_t g_begin, int64_t g_end, int32_t t) {
    for (int64_t g = g_begin; g < g_end; ++g) {
      PixelAccum* acc = accs.data() + static_cast<size_t>(t) * static_cast<size_t>(n_cols);
      int32_t* first = firsts.data() + static_cast<size_t>(t) * static_cast<size_t>(n_cols);
      const int64_t k0 = magnify ? g * rep : g;
      const int32_t Y = maps.row_y[static_cast<size_t>(k0)];
      uint8_t* out = dst + k0 * pitch;
      // The next row group (prefetched).
      const int64_t k_next = magnify ? (g + 1) * rep : g + 1;
      const int32_t next_Y = (k_next < maps.rows) ? maps.row_y[static_cast<size_t>(k_next)] : -1;
      if (!magnify) {
        if (contiguous)
          render_row<true>(list, Y, next_Y, cols, n_cols, one_to_one, acc, first, out);
        else
          render_row<false>(list, Y, next_Y, cols, n_cols, one_to_one, acc, first, out);
        continue;
      }
      uint8_t* px = spread.data() + static_cast<size_t>(t) * static_cast<size_t>(n_cols) * 3u;
      render_row<true>(list, Y, next_Y, cols, n_cols, false, acc, first, px);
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
  });
}

}  // namespace mrl

extern "C" {

MRL_API void MRL_Render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h) {
  mrl::guarded_void("Render Excpt", [&] { mrl::render(dst, pitch, x, y, w, h); });
}

}  // extern "C"
