// The dab's row kernels and the blend-buffer mix row over lanes, templates
// over a lane type U and a mix kind. They follow the plain kernels of
// dab_kernels.h and blend_buffer_mix.cpp step by step, with every branch of a
// pixel taken as a select over the lanes, and give the same values.
//
// Included only inside the target region of a kernel file (after
// mix_lanes.h). Everything here is internal to that file, so kernel files of
// different instruction sets never share a function compiled for different
// processors.
#pragma once

namespace mrl::lanes {
namespace {

// One block of pixels entering the mix.
template <class U>
struct MixIn {
  U b[3], sA;  // brush colour and alpha
  U d[3], dA;  // destination (0 for outside pixels)
  U c;         // coverage, 1..65535 where live
  U live;      // lanes that paint
};

// The mix's result: colour, alpha, the destination as the coverage blend and
// the remix see it, and the brush alpha after the erase rule.
template <class U>
struct MixedLanes {
  U rgb[3], alpha;
  U d[3];
  U sA;
};

struct RowMix {
  bool pickup = false, erase = false;
  uint32_t amount = 0, inverse = 0;
  MixLanesParams lp;
};

// The multiplier of the divisor A, read once when every lane has the same A
// (a destination of alpha 65535 always does).
template <class U>
[[gnu::always_inline]] inline void magic_of(const uint64_t* magic, U A, U& ml, U& mh) {
  if (all(eq(A, broadcast0(A)))) {
    const uint64_t m = magic[lane0(A) & 0xFFFFu];
    ml = U::of(static_cast<uint32_t>(m));
    mh = U::of(static_cast<uint32_t>(m >> 32));
  } else {
    gather64(magic, A & U::of(0xFFFF), ml, mh);
  }
}

// Codes up to 33 over a destination with alpha (the plain mix_low_normal_fast
// and mix_low_weighted). Every (x x y) >> 16 of two 16-bit values is one
// 16-bit multiply-high.
template <class U>
[[gnu::always_inline]] inline void normal_over(const MixIn<U>& in, const uint64_t* magic, U* rgb, U& A) {
  const U w = U::of(65535);
  const U a = mulhi16(in.c, in.sA);
  const U na = w - a;
  A = mulhi16(w - in.dA, a) + in.dA;
  U ml, mh;
  magic_of(magic, A, ml, mh);
#pragma GCC unroll 4
  for (int k = 0; k < 3; ++k) {
    const U s = mulhi16(na, mulhi16(in.d[k], in.dA)) + mulhi16(a, in.b[k]);  // below 65535
    rgb[k] = quotient16(s, A, ml, mh);
  }
}
template <class U>
[[gnu::always_inline]] inline void weighted_over(const MixIn<U>& in, const uint64_t* magic, U* rgb, U& A) {
  const U w = U::of(65535);
  const U a = div65535(in.c * in.sA);
  const U na = w - a, nd = w - in.dA;
  A = div65535(nd * a) + in.dA;
  U ml, mh;
  magic_of(magic, A, ml, mh);
#pragma GCC unroll 4
  for (int k = 0; k < 3; ++k) {
    const U q = mulhi16(a, in.b[k]);
    const U e = mulhi16(in.d[k], in.dA);
    const U sum = div65535(na * e) + div65535(nd * q) + div65535(e * q);
    rgb[k] = quotient_with(sum * w, A, ml, mh);  // sum <= A, so sum x 65535 < 2^32
  }
}

template <bool kNormal>
struct LowMixLanes {
  template <class U>
  [[gnu::always_inline]] static void mix(const RowMix& m, const MixIn<U>& in, MixedLanes<U>& o) {
    const U zero = U::of(0);
    const U clear = eq(in.dA, zero);
    o.sA = in.sA;
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) {
      o.d[k] = sel(clear, zero, in.d[k]);  // the remix sees a transparent destination as colour 0
      o.rgb[k] = in.b[k];
    }
    o.alpha = mulhi16(in.c, in.sA);
    const U over = in.live & ~clear;
    if (none(over)) return;
    U rgb[3], A;
    if (kNormal && m.pickup) {
      const U i = U::of(65536) - in.c;
      A = (((i * in.dA) >> 8) + ((in.c * in.sA) >> 8)) >> 8;
      const U no_alpha = eq(in.sA, zero);
#pragma GCC unroll 4
      for (int k = 0; k < 3; ++k)
        rgb[k] = sel(no_alpha, in.d[k], (((i * in.d[k]) >> 8) + ((in.c * in.b[k]) >> 8)) >> 8);
    } else if (m.erase) {
      A = mulhi16(U::of(65535) - in.c, in.dA);
#pragma GCC unroll 4
      for (int k = 0; k < 3; ++k) rgb[k] = in.d[k];
    } else if (kNormal) {
      normal_over(in, m.lp.magic, rgb, A);
    } else {
      weighted_over(in, m.lp.magic, rgb, A);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = sel(clear, o.rgb[k], rgb[k]);
    o.alpha = sel(clear, o.alpha, A);
  }
};

// Codes 34 and above: pull, body, amount blend, coverage blend.
template <class Body>
struct HighMixLanes {
  template <class U>
  [[gnu::always_inline]] static void mix(const RowMix& m, const MixIn<U>& in, MixedLanes<U>& o) {
    const U w = U::of(65535);
    const U clear = eq(in.dA, U::of(0));
    const U thin = lt_u(in.dA, w);
    const U k = min_u(mulhi16(w - in.dA, in.c) * U::of(3), w);
    const U kk = w - k;
#pragma GCC unroll 4
    for (int i = 0; i < 3; ++i) {
      const U pulled = (((kk * in.d[i]) >> 8) + ((k * in.b[i]) >> 8)) >> 8;
      o.d[i] = sel(clear, in.b[i], sel(thin, pulled, in.d[i]));
    }
    o.sA = m.erase ? U::of(0) : in.sA;
    U A = o.sA;
    BodyLanes<U> r;
    Body::run(in.b, o.d, m.lp, r);
    if constexpr (Body::kDest) A = sel(r.dest, in.dA, A);
    if constexpr (Body::kGrey) A = grey(in.b);
    if constexpr (Body::kAmount) {
      const U am = U::of(m.amount), inv = U::of(m.inverse);
#pragma GCC unroll 4
      for (int i = 0; i < 3; ++i) {
        const U blended = min_u((((r.rgb[i] * am) >> 4) + ((in.b[i] * inv) >> 4)) >> 4, w);
        if constexpr (Body::kDest)
          r.rgb[i] = sel(r.dest, r.rgb[i], blended);
        else
          r.rgb[i] = blended;
      }
    }
    if constexpr (Body::kGrey) {
#pragma GCC unroll 4
      for (int i = 0; i < 3; ++i) o.d[i] = U::of(0x7FFF);
    }
    const U partial = lt_u(in.c, w);
    if (!none(partial & in.live)) {
      const U ic = U::of(65536) - in.c;
#pragma GCC unroll 4
      for (int i = 0; i < 3; ++i)
        r.rgb[i] =
            sel(partial, ((((r.rgb[i] * in.c) >> 8) + ((ic * o.d[i]) >> 8)) >> 8) + U::of(1), r.rgb[i]);
      A = sel(partial, (((A * in.c) >> 8) + ((ic * in.dA) >> 8)) >> 8, A);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 3; ++i) o.rgb[i] = r.rgb[i];
    o.alpha = A;
  }
};

// ---- the target write and the remix ----

struct RowWrite {
  bool erase = false, write_colour = false, alpha_ok = false, blob = false, cap = false;
  uint32_t level = 0;
};

// px holds the destination and receives what the pixel becomes.
template <class U>
[[gnu::always_inline]] inline void write_lanes(const RowWrite& w, U live, U dA, const MixedLanes<U>& o, U mv,
                                               U* px) {
  const U lim = U::of(65535);
  if (w.write_colour) {
#pragma GCC unroll 4
    for (int i = 0; i < 3; ++i) px[i] = sel(live, min_u(o.rgb[i], lim), px[i]);
  }
  if (w.alpha_ok) {
    U cond = live;
    if (w.blob) cond = cond & gt_u(dA, U::of(0x1FFF)) & gt_u(o.alpha, U::of(0x1FFF));
    U a = w.level > 0 ? U::of(w.level) : o.alpha;
    if (w.cap) a = min_u(a, mv);
    px[3] = sel(cond, min_u(a, lim), px[3]);
  } else if (w.erase) {
    if (!w.blob)
      px[3] = sel(live, min_u(o.alpha, lim), px[3]);
    else
      px[3] = sel(live & gt_u(dA, U::of(0x1FFF)), min_u(max_u(o.alpha, U::of(0x2400)), lim), px[3]);
  }
}

RowWrite inline row_write(const DabParams& p, bool cap) {
  RowWrite w;
  w.erase = p.erase;
  w.write_colour = !p.erase && !p.color_lock;
  w.alpha_ok = !p.erase && p.alpha_ok;
  w.blob = p.blob_lock;
  w.cap = cap;
  w.level = p.alpha_level;
  return w;
}

template <class U>
inline RowMix row_mix(const DabParams& p, const uint64_t* magic) {
  RowMix m;
  m.pickup = p.pickup;
  m.erase = p.erase;
  m.amount = p.amount;
  m.inverse = p.inverse;
  m.lp.mix = &p.mix;
  m.lp.magic = magic;
  return m;
}

// The blend-buffer pixel after the remix, per channel.
template <class U>
[[gnu::always_inline]] inline void remix_lanes(uint32_t strength, uint32_t complement, const MixIn<U>& in,
                                               const MixedLanes<U>& o, U* v) {
  const U st = U::of(strength), ic = U::of(complement), w = U::of(65535), zero = U::of(0);
  const U no_s = eq(o.sA, zero), no_d = eq(in.dA, zero);
#pragma GCC unroll 4
  for (int i = 0; i < 3; ++i) {
    const U both = min_u((((o.d[i] * ic) + (st * in.b[i])) >> 8) + U::of(1), w);
    v[i] = sel(no_s, min_u(o.d[i], w), sel(no_d, min_u(in.b[i], w), both));
  }
  const U both = min_u(((o.sA * st) + (in.dA * ic)) >> 8, w);
  v[3] = sel(no_s, min_u((in.dA * ic) >> 8, w), sel(no_d, min_u((o.sA * st) >> 8, w), both));
}

// ---- prefetch ----

// A row prefetches the pixels and mask values the row kAheadRows below it
// will read, one line of each as it goes; the dab's first row also prefetches
// the rows between. A row's lines asked for all at once at its start
// overflow the line-fill buffers and stall the row; one line per block keeps
// enough of them in flight. (Inlined always: a function made only of
// prefetches counts as free of effects, and a call to it is dropped.)
constexpr int32_t kAheadRows = 4;

struct Ahead {
  int32_t rows = 0;
  const char* px[kAheadRows] = {};    // the target pixel below the row's first column
  const char* mask[kAheadRows] = {};  // and its mask value, or null
};

[[gnu::always_inline]] inline Ahead ahead_of(const DabParams& p, int32_t r, int32_t y, int64_t x_first) {
  Ahead a;
  const bool first = r == (p.y0 < 0 ? -p.y0 : 0);
  for (int32_t d = first ? 1 : kAheadRows; d <= kAheadRows; ++d) {
    const int64_t y2 = int64_t{y} + d;
    if (r + d >= p.s || y2 >= p.height) break;
    a.px[a.rows] = reinterpret_cast<const char*>(p.target + y2 * p.stride + x_first * 4);
    if (p.mask) a.mask[a.rows] = reinterpret_cast<const char*>(p.mask + y2 * p.width + x_first);
    ++a.rows;
  }
  return a;
}

// Column j of the row (a block starts there).
[[gnu::always_inline]] inline void prefetch_ahead(const Ahead& a, int64_t j) {
  for (int32_t i = 0; i < a.rows; ++i) {
    __builtin_prefetch(a.px[i] + j * 8, 1);
    if (a.mask[i] && (j & 31) == 0) __builtin_prefetch(a.mask[i] + j * 2, 0);
  }
}

// ---- lean rows: the dab colour, columns inside the page only ----

struct LeanRow {
  RowMix mix;
  RowWrite write;
  uint32_t colour[4] = {};
  int32_t density = 0;
  bool opacity_scaled = false, direct_mask = false, solid = false;
  uint32_t opacity_factor = 0;
  // The mix of the last block whose lanes all had one coverage over one
  // destination pixel: the brush colour is fixed for the row, so another
  // such block with the same two values mixes to the same result.
  bool memo = false;
  uint32_t memo_c = 0;
  uint64_t memo_dest = 0;
  uint32_t memo_rgb[3] = {}, memo_alpha = 0;
};

template <class U, class Kind>
[[gnu::always_inline]] inline void lean_block(LeanRow& L, const uint16_t* shape, const uint8_t* grain,
                                              const uint8_t* texture, const uint16_t* mask, uint16_t* px,
                                              U lanes) {
  const U zero = U::of(0);
  U c = U::load16(shape);
  U skip = zero;
  if (grain) skip = gt_s(U::load8(grain), U::of(static_cast<uint32_t>(L.density)));
  // (c x f) >> 7 = (c x 512f) >> 16 while 512f < 2^16 (opacity below 100);
  // (t x c) >> 8 = (256t x c) >> 16.
  if (L.opacity_scaled)
    c = L.opacity_factor < 128 ? mulhi16(c, U::of(L.opacity_factor << 9))
                               : (c * U::of(L.opacity_factor)) >> 7;
  U mv = U::of(0xFFFF);
  if (texture) {
    const U t = U::load8(texture);
    c = sel(eq(t, U::of(255)), c, mulhi16(t << 8, c));
  }
  if (mask) {
    mv = U::load16(mask);
    if (L.direct_mask) c = sel(eq(mv, U::of(0xFFFF)), c, mulhi16(mv, c));
  }
  MixIn<U> in;
  in.live = lanes & ~(eq(c, zero) | skip);
  if (none(in.live)) return;
  in.c = L.solid ? U::of(0xFFFF) : c;
#pragma GCC unroll 4
  for (int i = 0; i < 3; ++i) in.b[i] = U::of(L.colour[i]);
  in.sA = U::of(L.colour[3]);
  load_pixels(px, in.d[0], in.d[1], in.d[2], in.dA);
  MixedLanes<U> o;
  // One call of the mix serves both cases, so that it is compiled once.
  const bool uniform = all(eq(in.c, broadcast0(in.c))) && U::uniform(px);
  uint32_t c0 = 0;
  uint64_t dest = 0;
  bool memo_hit = false;
  if (uniform) {
    c0 = lane0(in.c);
    std::memcpy(&dest, px, 8);
    memo_hit = L.memo && L.memo_c == c0 && L.memo_dest == dest;
  }
  if (!memo_hit) {
    Kind::mix(L.mix, in, o);
    if (uniform) {
      L.memo = true;
      L.memo_c = c0;
      L.memo_dest = dest;
#pragma GCC unroll 4
      for (int i = 0; i < 3; ++i) L.memo_rgb[i] = lane0(o.rgb[i]);
      L.memo_alpha = lane0(o.alpha);
    }
  }
  if (uniform) {
#pragma GCC unroll 4
    for (int i = 0; i < 3; ++i) o.rgb[i] = U::of(L.memo_rgb[i]);
    o.alpha = U::of(L.memo_alpha);
  }
  U out[4] = {in.d[0], in.d[1], in.d[2], in.dA};
  write_lanes(L.write, in.live, in.dA, o, mv, out);
  store_pixels(px, out[0], out[1], out[2], out[3]);
}

template <class U, class Kind>
void lean_row(const DabParams& p, int32_t r) {
  constexpr int N = U::kLanes;
  const int32_t y = p.y0 + r;
  if (y < 0 || y >= p.height) return;
  const int32_t k_begin = p.x0 < 0 ? -p.x0 : 0;
  const int32_t k_end = int64_t{p.width} - p.x0 < p.s ? static_cast<int32_t>(int64_t{p.width} - p.x0) : p.s;
  if (k_end <= k_begin) return;
  const int64_t count = k_end - k_begin;

  const uint16_t* shape;
  const uint8_t* grain = nullptr;
  if (p.map_identity) {
    const int64_t at = p.map[r] * int64_t{p.n} + k_begin;
    shape = p.shape + at;
    if (p.grain) grain = p.grain + at;
  } else {
    DabRowInputs& in = dab_row_inputs(p.s);
    gather_shape_row(p, r, k_begin, k_end, in);
    shape = in.shape;
    if (p.grain) grain = in.grain;
  }
  const int64_t x_first = int64_t{p.x0} + k_begin;
  const int64_t plane_at = int64_t{y} * p.width + x_first;
  uint16_t* px = p.target + int64_t{y} * p.stride + x_first * 4;
  const uint8_t* texture = p.texture ? p.texture + plane_at : nullptr;
  const uint16_t* mask = p.mask ? p.mask + plane_at : nullptr;

  LeanRow L;
  L.mix = row_mix<U>(p, dab::division_magic());
  L.write = row_write(p, p.mask && p.paint_regime);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) L.colour[i] = p.colour[i];
  L.density = p.density_threshold;
  L.opacity_scaled = p.opacity_scaled;
  L.opacity_factor = p.opacity_factor;
  L.direct_mask = p.mask && !p.paint_regime;
  L.solid = p.solid;

  // The whole blocks, then one call of the block for the rest, so that the
  // block is compiled twice, not three times: a row narrower than a block
  // runs through zero-padded copies (a zero shape value paints nothing); a
  // wider row's last block ends with the row, its lanes before the end
  // painted by the block before and stored back as they are now.
  constexpr size_t kN = static_cast<size_t>(N);
  const bool narrow = count < N;
  uint16_t s_tail[kN], m_tail[kN], px_tail[4 * kN];
  uint8_t g_tail[kN], t_tail[kN];
  uint16_t* const px_row = px;
  if (narrow) {
    const size_t t = static_cast<size_t>(count);
    std::memset(s_tail, 0, sizeof s_tail);
    std::memset(m_tail, 0, sizeof m_tail);
    std::memset(px_tail, 0, sizeof px_tail);
    std::memset(g_tail, 0, sizeof g_tail);
    std::memset(t_tail, 0, sizeof t_tail);
    std::memcpy(s_tail, shape, t * 2);
    if (grain) std::memcpy(g_tail, grain, t);
    if (texture) std::memcpy(t_tail, texture, t);
    if (mask) std::memcpy(m_tail, mask, t * 2);
    std::memcpy(px_tail, px, t * 8);
    shape = s_tail;
    if (grain) grain = g_tail;
    if (texture) texture = t_tail;
    if (mask) mask = m_tail;
    px = px_tail;
  }
  const U every = U::of(0xFFFFFFFFu);
  int64_t j = 0;
  if (!narrow) {
    const Ahead ahead = ahead_of(p, r, y, x_first);
    for (; j + N <= count; j += N) {
      prefetch_ahead(ahead, j);
      lean_block<U, Kind>(L, shape + j, grain ? grain + j : nullptr, texture ? texture + j : nullptr,
                          mask ? mask + j : nullptr, px + 4 * j, every);
    }
  }
  if (narrow || j < count) {
    const U lanes = narrow ? every : ~lt_u(U::iota(), U::of(static_cast<uint32_t>(N - (count % N))));
    if (!narrow) j = count - N;
    lean_block<U, Kind>(L, shape + j, grain ? grain + j : nullptr, texture ? texture + j : nullptr,
                        mask ? mask + j : nullptr, px + 4 * j, lanes);
  }
  if (narrow) std::memcpy(px_row, px_tail, static_cast<size_t>(count) * 8);
}

// ---- full rows: pick-up, variation, rotation, remix; every column ----

struct FullRow {
  RowMix mix;
  RowWrite write;
  bool remix = false;
  uint32_t strength = 0, complement = 0;
  uint16_t* blend = nullptr;
};

// Columns k..k + N - 1 of the row inputs, live where `lanes` is set; px the
// target pixels when the columns lie inside the page, else null.
template <class U, class Kind>
[[gnu::always_inline]] inline void full_block(const FullRow& F, const DabRowInputs& rin, int32_t k, U lanes,
                                              uint16_t* px) {
  constexpr int N = U::kLanes;
  MixIn<U> in;
  in.c = U::load32(rin.c + k);
  in.live = ~eq(in.c, U::of(0)) & lanes;
  if (none(in.live)) return;
#pragma GCC unroll 4
  for (int i = 0; i < 3; ++i) in.b[i] = U::load32(rin.b[i] + k);
  in.sA = U::load32(rin.sA + k);
  if (px) {
    load_pixels(px, in.d[0], in.d[1], in.d[2], in.dA);
  } else {
    in.d[0] = in.d[1] = in.d[2] = in.dA = U::of(0);
  }
  MixedLanes<U> o;
  Kind::mix(F.mix, in, o);
  if (F.remix) {
    U v[4];
    remix_lanes(F.strength, F.complement, in, o, v);
    uint32_t vals[4][N], live[N];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) v[i].store32(vals[i]);
    in.live.store32(live);
    for (int j = 0; j < N; ++j) {
      if (!live[j]) continue;
      uint16_t* bp = F.blend + rin.buffer[k + j];
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) bp[i] = static_cast<uint16_t>(vals[i][j]);
    }
  }
  if (px) {
    U out[4] = {in.d[0], in.d[1], in.d[2], in.dA};
    write_lanes(F.write, in.live, in.dA, o, U::load32(rin.mv + k), out);
    store_pixels(px, out[0], out[1], out[2], out[3]);
  }
}

// Columns k0..k1 - 1; px the target pixel of column k0 when they are inside
// the page, else null.
template <class U, class Kind>
inline void full_segment(const FullRow& F, const DabRowInputs& rin, int32_t k0, int32_t k1, uint16_t* px,
                         const Ahead& ahead = Ahead{}) {
  constexpr int N = U::kLanes;
  const U every = U::of(0xFFFFFFFFu);
  int32_t k = k0;
  for (; k + N <= k1; k += N) {
    prefetch_ahead(ahead, k - k0);
    full_block<U, Kind>(F, rin, k, every, px ? px + int64_t{k - k0} * 4 : nullptr);
  }
  if (k >= k1) return;
  // One call of the block for the rest, as in the lean rows: the columns left
  // outside the page, the last block that ends with the segment, or a
  // padded copy of a segment narrower than a block.
  const int32_t t = k1 - k;
  U lanes = lt_u(U::iota(), U::of(static_cast<uint32_t>(t)));
  int32_t at = k;
  uint16_t* bp = px ? px + int64_t{k - k0} * 4 : nullptr;
  uint16_t px_tail[4 * N];
  uint16_t* copy_back = nullptr;
  if (px && k1 - k0 >= N) {
    lanes = ~lt_u(U::iota(), U::of(static_cast<uint32_t>(N - t)));
    at = k1 - N;
    bp = px + int64_t{k1 - N - k0} * 4;
  } else if (px) {
    std::memset(px_tail, 0, sizeof px_tail);
    std::memcpy(px_tail, bp, size_t(t) * 8);
    copy_back = bp;
    bp = px_tail;
  }
  full_block<U, Kind>(F, rin, at, lanes, bp);
  if (copy_back) std::memcpy(copy_back, px_tail, size_t(t) * 8);
}

template <class U, class Kind>
void full_row(const DabParams& p, int32_t r) {
  DabRowInputs& rin = dab_row_inputs(p.s);
  gather_full_row(p, r, rin);
  const int32_t y = p.y0 + r;
  int32_t kb = p.s, ke = p.s;  // the columns inside the page
  if (y >= 0 && y < p.height) {
    kb = p.x0 < 0 ? static_cast<int32_t>(std::min<int64_t>(-int64_t{p.x0}, p.s)) : 0;
    ke = static_cast<int32_t>(std::clamp<int64_t>(int64_t{p.width} - p.x0, kb, p.s));
  }
  FullRow F;
  F.mix = row_mix<U>(p, dab::division_magic());
  F.write = row_write(p, p.mask && p.paint_regime);
  F.remix = p.pickup && p.remix;
  F.strength = p.strength;
  F.complement = p.strength_complement;
  F.blend = p.blend;
  // Outside the page a pixel only remixes.
  if (F.remix) full_segment<U, Kind>(F, rin, 0, kb, nullptr);
  if (ke > kb)
    full_segment<U, Kind>(F, rin, kb, ke, p.target + int64_t{y} * p.stride + (int64_t{p.x0} + kb) * 4,
                          ahead_of(p, r, y, int64_t{p.x0} + kb));
  if (F.remix) full_segment<U, Kind>(F, rin, ke, p.s, nullptr);
}

// ---- the blend-buffer mix ----

template <class U, class Body>
[[gnu::always_inline]] inline void blend_mix_block(uint16_t* buffer, const uint16_t* plane,
                                                   const uint16_t* mask, uint32_t k, const MixLanesParams& lp,
                                                   U lanes) {
  const U zero = U::of(0);
  U b[3], bA, p[3], pA;
  load_pixels(buffer, b[0], b[1], b[2], bA);
  load_pixels(plane, p[0], p[1], p[2], pA);
  U a = pA;
  if (mask) {
    const U m = U::load16(mask);
    const U mp = sel(eq(m, U::of(65535)), U::of(65535), mulhi16(m, U::of(65535)));
    a = double_weight(mp, pA);
  }
  BodyLanes<U> r;
  Body::run(b, p, lp, r);
  U A = bA;
  if constexpr (Body::kDest) A = sel(r.dest, a, A);
  if constexpr (Body::kGrey) A = grey(b);
  const U kk = U::of(k), rest = U::of(65536 - k), chan = U::of(0xFF00);
  const U clear_a = eq(a, zero), clear_b = eq(bA, zero);
  U out[4];
#pragma GCC unroll 4
  for (int i = 0; i < 3; ++i) {
    const U v = min_u(((((r.rgb[i] * rest) >> 8) + ((p[i] * kk) >> 8)) >> 8) + U::of(1), chan);
    out[i] = sel(clear_a, b[i], sel(clear_b, min_u(p[i], chan), v));
  }
  const U va = min_u((((A * rest) >> 8) + ((a * kk) >> 8)) >> 8, U::of(65535));
  out[3] = sel(clear_a, (bA * rest) >> 16, sel(clear_b, a, va));
  if (!all(lanes)) {  // a row's last block keeps the pixels before the row's end
#pragma GCC unroll 4
    for (int i = 0; i < 3; ++i) out[i] = sel(lanes, out[i], b[i]);
    out[3] = sel(lanes, out[3], bA);
  }
  store_pixels(buffer, out[0], out[1], out[2], out[3]);
}

template <class U, class Body>
void blend_mix_row(uint16_t* buffer, const uint16_t* plane, const uint16_t* mask, int64_t count, uint32_t k,
                   const MixParams& params) {
  constexpr int N = U::kLanes;
  if (k == 0) return;  // amount 0 leaves every pixel as it is
  MixLanesParams lp;
  lp.mix = &params;
  lp.magic = dab::division_magic();
  // The whole blocks, then one call for the rest: the padded copies of a row
  // narrower than a block, or the last block of a wider one.
  constexpr size_t kN = static_cast<size_t>(N);
  const bool narrow = count < N;
  uint16_t b_tail[4 * kN], p_tail[4 * kN], m_tail[kN];
  uint16_t* const buffer_row = buffer;
  if (narrow) {
    const size_t t = static_cast<size_t>(count);
    std::memset(b_tail, 0, sizeof b_tail);
    std::memset(p_tail, 0, sizeof p_tail);
    std::memset(m_tail, 0, sizeof m_tail);
    std::memcpy(b_tail, buffer, t * 8);
    std::memcpy(p_tail, plane, t * 8);
    if (mask) std::memcpy(m_tail, mask, t * 2);
    buffer = b_tail;
    plane = p_tail;
    if (mask) mask = m_tail;
  }
  const U every = U::of(0xFFFFFFFFu);
  int64_t j = 0;
  if (!narrow)
    for (; j + N <= count; j += N)
      blend_mix_block<U, Body>(buffer + 4 * j, plane + 4 * j, mask ? mask + j : nullptr, k, lp, every);
  if (narrow || j < count) {
    // The padded copies, or the last block, which ends with the row.
    const U lanes = narrow ? every : ~lt_u(U::iota(), U::of(static_cast<uint32_t>(N - (count % N))));
    if (!narrow) j = count - N;
    blend_mix_block<U, Body>(buffer + 4 * j, plane + 4 * j, mask ? mask + j : nullptr, k, lp, lanes);
  }
  if (narrow) std::memcpy(buffer_row, b_tail, static_cast<size_t>(count) * 8);
}

// ---- the division, for the tests ----

template <class U>
void quotient_rows(const uint32_t* x, const uint32_t* d, uint32_t* q, int64_t n) {
  constexpr int N = U::kLanes;
  const uint64_t* magic = dab::division_magic();
  for (int64_t i = 0; i < n; i += N) {
    uint32_t xs[N] = {}, ds[N] = {}, qs[N];
    const size_t t = static_cast<size_t>(n - i < N ? n - i : N);
    std::memcpy(xs, x + i, t * 4);
    std::memcpy(ds, d + i, t * 4);
    quotient(U::load32(xs), U::load32(ds), magic).store32(qs);
    std::memcpy(q + i, qs, t * 4);
  }
}

// ---- the table ----

template <class U, int32_t kCode, MixFamily kFamily>
constexpr LaneKernelRow kernel_row() {
  if constexpr (kCode == 32) {
    return {kCode, lean_row<U, LowMixLanes<true>>, full_row<U, LowMixLanes<true>>,
            blend_mix_row<U, LaneBody<kCode>>};
  } else if constexpr (kFamily == MixFamily::kLow) {
    return {kCode, lean_row<U, LowMixLanes<false>>, full_row<U, LowMixLanes<false>>,
            blend_mix_row<U, LaneBody<kCode>>};
  } else {
    return {kCode, lean_row<U, HighMixLanes<LaneBody<kCode>>>, full_row<U, HighMixLanes<LaneBody<kCode>>>,
            blend_mix_row<U, LaneBody<kCode>>};
  }
}

// The rows of one part of the table (kernel_parts.h): the codes from
// the part's first code up to the next part's.
template <class U, int32_t kPart, size_t I>
void fill_row(LaneKernelTable& t) {
  if constexpr (kMixCodes[I].code >= kernel_part_first_code(kPart) &&
                kMixCodes[I].code < kernel_part_end_code(kPart))
    t.rows[I] = kernel_row<U, kMixCodes[I].code, kMixCodes[I].family>();
}
template <class U, int32_t kPart, size_t... I>
void fill_part(LaneKernelTable& t, std::index_sequence<I...>) {
  (fill_row<U, kPart, I>(t), ...);
}
template <class U, int32_t kPart>
void fill_part(LaneKernelTable& t) {
  fill_part<U, kPart>(t, std::make_index_sequence<kMixCodeCount>{});
  if constexpr (kPart == 0) {
    // The kernels of codes without an entry, beside the low codes whose
    // kernels they share.
    t.lean_low = lean_row<U, LowMixLanes<false>>;
    t.full_low = full_row<U, LowMixLanes<false>>;
    t.lean_high = lean_row<U, HighMixLanes<BrushBody>>;
    t.full_high = full_row<U, HighMixLanes<BrushBody>>;
    t.mix_keep = blend_mix_row<U, BrushBody>;
    t.quotients = quotient_rows<U>;
  }
}

}  // namespace
}  // namespace mrl::lanes
