// The mix-code bodies of mix_codes.h over lanes: LaneBody<code> for every
// code of the table, written over a lane type U (lanes_sse41.h,
// lanes_avx2.h), each lane giving the value the plain body gives. A body's
// branches become selects; where a plain body picks its alpha rule or its
// amount blend per pixel, the lane body marks the lanes in a mask.
//
// Divisions by a per-pixel divisor go through the exact-multiplier table
// (quotient below); grey's division by 3 is a multiply-high by ceil(2^33 / 3).
//
// Included only inside the target region of a kernel file, after the lane
// type. Everything here is internal to that file, so kernel files of
// different instruction sets never share a function compiled for different
// processors.
#pragma once

namespace mrl::lanes {
namespace {

// Row-constant values a body reads, as the plain MixParams, and the table of
// exact multipliers ceil(2^48 / D) for D = 1..65535 (entry 0 is 0).
struct MixLanesParams {
  const MixParams* mix = nullptr;
  const uint64_t* magic = nullptr;
};

template <class U>
[[gnu::always_inline]] inline U clamp16_s(U v) {  // signed lanes to 0..65535
  return min_s(max_s(v, U::of(0)), U::of(65535));
}

// min(floor(x / D), 65535) for any 32-bit x and 1 <= D <= 65535, with the
// table's M = ceil(2^48 / D) = mh x 2^32 + ml. While the quotient is below
// 2^16, x x M < 2^64 and floor(x x M / 2^48) is the exact quotient (the
// proof is the one beside the table: the error x / 2^48 stays below 1 / D);
// floor(x x M / 2^32) = x x mh + hi32(x x ml) then fits in 32 bits. A
// quotient of 2^16 or more is told by (x >> 16) >= D, which also covers D = 0,
// and saturates through the all-ones mask.
template <class U>
[[gnu::always_inline]] inline U quotient_with(U x, U D, U ml, U mh) {
  const U q = ((x * mh) + mulhi(x, ml)) >> 16;
  return min_u(q | ge_u(x >> 16, D), U::of(65535));
}
template <class U>
[[gnu::always_inline]] inline U quotient(U x, U D, const uint64_t* magic) {
  U ml, mh;
  gather64(magic, D & U::of(0xFFFF), ml, mh);  // lanes that are not painted may hold any divisor
  return quotient_with(x, D, ml, mh);
}
// The same for x = s x 2^16 with s below 2^16: q = s x mh + hi32(s x ml),
// where s x mh <= q fits in 16 bits wherever the quotient does (mh is 2^16
// only for D = 1, where s = 0 or the quotient saturates).
template <class U>
[[gnu::always_inline]] inline U quotient16(U s, U D, U ml, U mh) {
  const U q = mullo16(s, mh) + mulhi(s, ml);
  return min_u(q | ge_u(s, D), U::of(65535));
}
// floor(x / 65535) for x <= 65535^2: with x = 65535q + r, x >> 16 is q or
// q - 1 (r < q), so x + (x >> 16) + 1 lies in [65536q, 65536q + 65535].
template <class U>
[[gnu::always_inline]] inline U div65535(U x) {
  return (x + (x >> 16) + U::of(1)) >> 16;
}

// (sR + sG + sB) / 3: floor(x / 3) = (x x ceil(2^33 / 3)) >> 33 for 32-bit x.
template <class U>
[[gnu::always_inline]] inline U grey(const U* c) {
  return mulhi(c[0] + c[1] + c[2], U::of(0xAAAAAAABu)) >> 1;
}
template <class U>
[[gnu::always_inline]] inline U luma(const U* c) {
  return ((c[0] * U::of(3)) + (c[1] << 2) + c[2]) >> 3;
}

// A body's result: the colour, and for bodies that can choose the
// destination with its alpha, the lanes where they did.
template <class U>
struct BodyLanes {
  U rgb[3];
  U dest;
};

// Traits: kAmount, the amount blend applies (where dest is clear);
// kDest, the body sets dest; kGrey, code 340's grey alpha and grey destination.
struct BodyTraits {
  static constexpr bool kAmount = true, kDest = false, kGrey = false;
};
struct NoAmount : BodyTraits {
  static constexpr bool kAmount = false;
};
struct ChoosesDest : BodyTraits {
  static constexpr bool kDest = true;
};

template <class U>
[[gnu::always_inline]] inline void set_bank(U* o, const MixParams& p, int i) {
#pragma GCC unroll 4
  for (int k = 0; k < 3; ++k) o[k] = U::of(p.bank[i][k]);
}
template <class U>
[[gnu::always_inline]] inline void select3(U mask, const U* yes, U* o) {
#pragma GCC unroll 4
  for (int k = 0; k < 3; ++k) o[k] = sel(mask, yes[k], o[k]);
}

// ---- per-channel bodies ----

template <class Op>
struct PerChannel : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams& p, BodyLanes<U>& o) {
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = Op::f(b[k], d[k], p);
  }
};

struct ScreenOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    const U w = U::of(65535);
    return w - mulhi16(w - d, w - b);
  }
};
struct DarkenOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return min_u(d, b);
  }
};
struct LightenOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return max_u(d, b);
  }
};
struct DiffOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return abs_s(d - b);
  }
};
struct NegationOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    const U w = U::of(65535);
    return w - abs_s(w - d - b);
  }
};
struct ExclusionOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return clamp16_s(d - ((d * b) >> 15) + b);
  }
};
// d x b >> 15 below the threshold, the inverted product above it.
template <class U>
[[gnu::always_inline]] inline U overlay_of(U low, U b, U d) {
  const U w = U::of(65535);
  const U below = min_u((d * b) >> 15, w);
  const U above = clamp16_s(w - (((w - d) * (w - b)) >> 15));
  return sel(lt_u(low, U::of(32767)), below, above);
}
struct OverlayOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return overlay_of(d, b, d);
  }
};
struct HardLightOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return overlay_of(b, b, d);
  }
};
struct SoftLightOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    using F = typename U::Float;
    const F one = F::of(1.0f), two = F::of(2.0f);
    const F B = to_float(b) * F::of(1.0f / 65535.0f);
    const F D = to_float(d) * F::of(1.0f / 65535.0f);
    const F dark = D * (two * B + (one - two * B) * D);
    const F light = two * D * (one - B) + sqrt(D) * (two * B - one);
    const F x = sel(lt(B, F::of(0.5f)), dark, light) * F::of(65535.0f);
    const U v = sel(ge(x, F::of(65535.0f)), U::of(65535), trunc_s(x));
    return sel(gt(x, F::of(0.0f)), v, U::of(0));
  }
};
struct DodgeOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams& p) {
    return quotient(d << 16, U::of(65535) - b, p.magic);
  }
};
struct BurnOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams& p) {
    const U w = U::of(65535);
    return w - quotient((w - d) << 16, b, p.magic);
  }
};
struct ReflectOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams& p) {
    return quotient(d * d, U::of(65535) - b, p.magic);
  }
};
struct GlowOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams& p) {
    return quotient(b * b, U::of(65535) - d, p.magic);
  }
};
struct AddOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return min_u(d + b, U::of(65535));
  }
};
struct SubOp {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U d, const MixLanesParams&) {
    return max_s(d + b - U::of(65535), U::of(0));
  }
};
struct Levels64Op {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U, const MixLanesParams&) {
    U v = sel(lt_u(b, U::of(0xD555)), U::of(0xAAAA), U::of(0xFFFF));
    v = sel(lt_u(b, U::of(0x7FFF)), U::of(0x5555), v);
    return sel(lt_u(b, U::of(0x2AAA)), U::of(0), v);
  }
};
struct Levels27Op {
  template <class U>
  [[gnu::always_inline]] static U f(U b, U, const MixLanesParams&) {
    const U v = sel(lt_u(b, U::of(0xAAAA)), U::of(0x7FFF), U::of(0xFFFF));
    return sel(lt_u(b, U::of(0x5555)), U::of(0), v);
  }
};

// ---- whole-colour bodies ----

struct BrushBody : NoAmount {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams&, BodyLanes<U>& o) {
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = b[k];
  }
};
struct MultiplyBody : NoAmount {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams&, BodyLanes<U>& o) {
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = mulhi16(b[k], d[k]);
  }
};
struct Col2Body : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    U hi[3];
    set_bank(o.rgb, *p.mix, 0);
    set_bank(hi, *p.mix, 1);
    select3(~lt_u(grey(b), U::of(0x7FFF)), hi, o.rgb);
  }
};
struct Col3Body : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    const U g = grey(b);
    U t[3];
    set_bank(o.rgb, *p.mix, 2);
    set_bank(t, *p.mix, 1);
    select3(lt_u(g, U::of(0xAAAA)), t, o.rgb);
    set_bank(t, *p.mix, 0);
    select3(lt_u(g, U::of(0x5555)), t, o.rgb);
  }
};
struct Col4Body : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    const U g = grey(b);
    U t[3];
    set_bank(o.rgb, *p.mix, 3);
    set_bank(t, *p.mix, 2);
    select3(lt_u(g, U::of(0xBFFF)), t, o.rgb);
    set_bank(t, *p.mix, 1);
    select3(lt_u(g, U::of(0x7FFF)), t, o.rgb);
    set_bank(t, *p.mix, 0);
    select3(lt_u(g, U::of(0x3FFF)), t, o.rgb);
  }
};
struct ColorizeBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    const U g = grey(b);
    const U low = lt_u(g, U::of(0x7FFF));
    const U t = sel(low, (g << 1) >> 8, ((g << 1) - U::of(0xFFFE)) >> 8);  // 0..256
    const U it = U::of(256) - t;
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) {
      const MixParams& m = *p.mix;
      const U lo_bank = sel(low, U::of(m.bank[0][k]), U::of(m.bank[1][k]));
      const U hi_bank = sel(low, U::of(m.bank[1][k]), U::of(m.bank[2][k]));
      o.rgb[k] = min_u(((lo_bank * it) + (hi_bank * t)) >> 8, U::of(65535));
    }
  }
};
struct Col1LoBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams& p, BodyLanes<U>& o) {
    U bank[3];
    set_bank(bank, *p.mix, 0);
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = d[k];
    select3(lt_u(grey(b), U::of(0x7FFF)), bank, o.rgb);
  }
};
struct Col1HiBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams& p, BodyLanes<U>& o) {
    U bank[3];
    set_bank(bank, *p.mix, 0);
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = d[k];
    select3(gt_u(grey(b), U::of(0x7FFF)), bank, o.rgb);
  }
};
struct ColHiLoBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    const U g = grey(b);
    U bank[3];
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = b[k];
    set_bank(bank, *p.mix, 1);
    select3(gt_u(g, U::of(0xBFFF)), bank, o.rgb);
    set_bank(bank, *p.mix, 0);
    select3(lt_u(g, U::of(0x4FFF)), bank, o.rgb);
  }
};
// The destination with its alpha where `dest`, else `other`.
template <class U>
[[gnu::always_inline]] inline void dest_or(BodyLanes<U>& o, U dest, const U* d, const U* other) {
  o.dest = dest;
#pragma GCC unroll 4
  for (int k = 0; k < 3; ++k) o.rgb[k] = sel(dest, d[k], other[k]);
}
struct ClampLoBody : ChoosesDest {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams&, BodyLanes<U>& o) {
    dest_or(o, lt_u(grey(b), U::of(0x4FFF)), d, b);
  }
};
struct ClampHiBody : ChoosesDest {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams&, BodyLanes<U>& o) {
    dest_or(o, gt_u(grey(b), U::of(0xBFFF)), d, b);
  }
};
struct ClampHiLoBody : ChoosesDest {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams&, BodyLanes<U>& o) {
    const U g = grey(b);
    dest_or(o, lt_u(g, U::of(0x4FFF)) | gt_u(g, U::of(0xBFFF)), d, b);
  }
};
struct LoLinerBody : ChoosesDest {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams& p, BodyLanes<U>& o) {
    U bank[3];
    set_bank(bank, *p.mix, 0);
    dest_or(o, gt_u(grey(b), U::of(0x2FFF)), d, bank);
  }
};
struct HiLinerBody : ChoosesDest {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams& p, BodyLanes<U>& o) {
    U bank[3];
    set_bank(bank, *p.mix, 0);
    dest_or(o, lt_u(grey(b), U::of(0xDFFF)), d, bank);
  }
};
struct BandBody : NoAmount {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    const int n = static_cast<int>(static_cast<uint32_t>(p.mix->shift) & 31u);
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = (b[k] >> n) << n;
  }
};
struct LumAlphaBody : NoAmount {
  static constexpr bool kGrey = true;
  template <class U>
  [[gnu::always_inline]] static void run(const U*, const U*, const MixLanesParams&, BodyLanes<U>& o) {
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = U::of(0x7FFF);
  }
};
struct LumaDarkerBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams&, BodyLanes<U>& o) {
    const U pick = lt_u(luma(d), luma(b));
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = sel(pick, d[k], b[k]);
  }
};
struct LumaLighterBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U* d, const MixLanesParams&, BodyLanes<U>& o) {
    const U pick = gt_u(luma(d), luma(b));
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) o.rgb[k] = sel(pick, d[k], b[k]);
  }
};
struct TintBody : BodyTraits {
  template <class U>
  [[gnu::always_inline]] static void run(const U* b, const U*, const MixLanesParams& p, BodyLanes<U>& o) {
    const U g = grey(b);
    const U low = lt_u(g, U::of(0x7FFF));
    const U t_low = (g << 1) >> 8;
    const U t_high = sra((g << 1) - U::of(0x10000), 8);  // -1 at g = 0x7FFF
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) {
      const U c = U::of(p.mix->tint[k]);
      const U below = min_u((c * t_low) >> 8, U::of(65535));
      const U above = clamp16_s(sra((c * (U::of(256) - t_high)) + (t_high * U::of(65535)), 8));
      o.rgb[k] = sel(low, below, above);
    }
  }
};

// ---- the bodies by code ----

template <int32_t kCode>
struct LaneBody;  // every code of kMixCodes has one (the kernel table parts check)

template <>
struct LaneBody<32> : BrushBody {};
template <>
struct LaneBody<33> : MultiplyBody {};
template <>
struct LaneBody<34> : PerChannel<ScreenOp> {};
template <>
struct LaneBody<35> : PerChannel<DarkenOp> {};
template <>
struct LaneBody<36> : PerChannel<LightenOp> {};
template <>
struct LaneBody<37> : PerChannel<DiffOp> {};
template <>
struct LaneBody<38> : PerChannel<NegationOp> {};
template <>
struct LaneBody<39> : PerChannel<ExclusionOp> {};
template <>
struct LaneBody<40> : PerChannel<OverlayOp> {};
template <>
struct LaneBody<41> : PerChannel<HardLightOp> {};
template <>
struct LaneBody<42> : PerChannel<SoftLightOp> {};
template <>
struct LaneBody<43> : PerChannel<DodgeOp> {};
template <>
struct LaneBody<44> : PerChannel<BurnOp> {};
template <>
struct LaneBody<45> : PerChannel<ReflectOp> {};
template <>
struct LaneBody<46> : PerChannel<GlowOp> {};
template <>
struct LaneBody<47> : PerChannel<AddOp> {};
template <>
struct LaneBody<48> : PerChannel<SubOp> {};
template <>
struct LaneBody<249> : Col2Body {};
template <>
struct LaneBody<250> : Col3Body {};
template <>
struct LaneBody<251> : Col4Body {};
template <>
struct LaneBody<252> : ColorizeBody {};
template <>
struct LaneBody<253> : Col1LoBody {};
template <>
struct LaneBody<254> : Col1HiBody {};
template <>
struct LaneBody<255> : ColHiLoBody {};
template <>
struct LaneBody<256> : ClampLoBody {};
template <>
struct LaneBody<257> : ClampHiBody {};
template <>
struct LaneBody<258> : ClampHiLoBody {};
template <>
struct LaneBody<259> : LoLinerBody {};
template <>
struct LaneBody<260> : HiLinerBody {};
template <>
struct LaneBody<261> : PerChannel<Levels64Op> {};
template <>
struct LaneBody<262> : PerChannel<Levels27Op> {};
template <>
struct LaneBody<295> : BandBody {};
template <>
struct LaneBody<340> : LumAlphaBody {};
template <>
struct LaneBody<387> : LumaDarkerBody {};
template <>
struct LaneBody<388> : LumaLighterBody {};
template <>
struct LaneBody<425> : TintBody {};

}  // namespace
}  // namespace mrl::lanes
