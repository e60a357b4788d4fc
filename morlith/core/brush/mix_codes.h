// The 36 mix codes: one table of code, name and body, shared by the dab and
// the blend-buffer mix.
//
// A body turns a brush colour b and a destination colour d (16-bit channels,
// 0..65535) into a result colour, and says how the caller treats the alpha
// and whether the caller's amount blend applies. Bodies are plain functions of
// their values and read no engine state; the few values they need beyond the
// two colours (bank colours, the bit-reduction shift, the tint colour) come in
// MixParams.
//
// Arithmetic: unsigned 32-bit products and logical shifts where no
// intermediate can go negative; 64-bit signed arithmetic (arithmetic shifts)
// where a formula has an absolute value, a max(..., 0) or a negative
// intermediate (codes 37, 38, 39, 44, 48, 425). Every result is limited to
// 0..65535. Code 42 works in single precision and truncates; it may differ by
// one unit from a wider computation.
//
// Codes 32 and 33 also have the dab's own alpha-weighted forms
// (mix_low_normal, mix_low_weighted) that the dab uses for every code up to
// 33; their table bodies (keep the brush, multiply) serve the blend buffers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mrl {

// Values some bodies read besides the two colours, fixed for one call.
struct MixParams {
  uint32_t bank[4][3] = {};  // bank colour i as red, green, blue
  int32_t shift = 0;         // code 295: bits dropped, taken modulo 32
  uint32_t tint[3] = {};     // code 425: the current colour
};

// How the caller sets the alpha after a body.
enum class MixAlpha : uint8_t {
  kKeep,  // the caller's alpha (the brush alpha)
  kDest,  // the destination alpha (the result is the destination colour)
  kGrey,  // the brush grey (code 340)
};

struct MixOut {
  uint32_t rgb[3] = {};
  MixAlpha alpha = MixAlpha::kKeep;
  bool amount = false;     // the caller's amount blend applies to this result
  bool grey_dest = false;  // code 340: the destination counts as 0x7FFF from here on
};

// A body: brush colour b, destination colour d (red, green, blue each).
using MixBody = void (*)(const uint32_t* b, const uint32_t* d, const MixParams& p, MixOut& o);

// Which family a code belongs to in the dab.
enum class MixFamily : uint8_t {
  kLow,   // codes up to 33: alpha-weighted, no further blend
  kHigh,  // codes 34 and above: pull, body, amount and coverage blends
};

struct MixCodeEntry {
  int32_t code;
  const char* name;  // the brush-effect name that chooses the code
  MixFamily family;
  MixBody body;
};

namespace mix {

inline uint32_t clamp16(int64_t v) {
  return static_cast<uint32_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// Brush grey (sR + sG + sB) / 3.
inline uint32_t grey(const uint32_t* c) { return (c[0] + c[1] + c[2]) / 3u; }

// Luma (3R + 4G + B) >> 3.
inline uint32_t luma(const uint32_t* c) { return (3u * c[0] + 4u * c[1] + c[2]) >> 3; }

inline void set(MixOut& o, const uint32_t* c) {
  o.rgb[0] = c[0];
  o.rgb[1] = c[1];
  o.rgb[2] = c[2];
}

// Per-channel body: F(b, d) for red, green and blue; amount blend applies.
template <uint32_t (*F)(uint32_t, uint32_t)>
inline void per_channel(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  o.rgb[0] = F(b[0], d[0]);
  o.rgb[1] = F(b[1], d[1]);
  o.rgb[2] = F(b[2], d[2]);
  o.alpha = MixAlpha::kKeep;
  o.amount = true;
  o.grey_dest = false;
}

inline uint32_t screen(uint32_t b, uint32_t d) { return 65535u - (((65535u - d) * (65535u - b)) >> 16); }
inline uint32_t darken(uint32_t b, uint32_t d) { return std::min(d, b); }
inline uint32_t lighten(uint32_t b, uint32_t d) { return std::max(d, b); }
inline uint32_t diff(uint32_t b, uint32_t d) {
  const int64_t v = int64_t{d} - int64_t{b};
  return clamp16(v < 0 ? -v : v);
}
inline uint32_t negation(uint32_t b, uint32_t d) {
  const int64_t v = 65535 - int64_t{d} - int64_t{b};
  return clamp16(65535 - (v < 0 ? -v : v));
}
inline uint32_t exclusion(uint32_t b, uint32_t d) {
  return clamp16(int64_t{d} - ((int64_t{d} * b) >> 15) + b);
}
inline uint32_t overlay(uint32_t b, uint32_t d) {
  if (d < 32767u) return clamp16((d * b) >> 15);
  return clamp16(65535 - ((int64_t{65535u - d} * (65535u - b)) >> 15));
}
inline uint32_t hard_light(uint32_t b, uint32_t d) {
  if (b < 32767u) return clamp16((d * b) >> 15);
  return clamp16(65535 - ((int64_t{65535u - d} * (65535u - b)) >> 15));
}
inline uint32_t soft_light(uint32_t b, uint32_t d) {
  const float B = static_cast<float>(b) * (1.0f / 65535.0f);
  const float D = static_cast<float>(d) * (1.0f / 65535.0f);
  float v;
  if (B < 0.5f) {
    const float t = 2.0f * B + (1.0f - 2.0f * B) * D;
    v = D * t;
  } else {
    const float a = 2.0f * D * (1.0f - B);
    const float s = std::sqrt(D) * (2.0f * B - 1.0f);
    v = a + s;
  }
  const float x = v * 65535.0f;
  if (!(x > 0.0f)) return 0;
  if (x >= 65535.0f) return 65535;
  return static_cast<uint32_t>(x);
}
inline uint32_t dodge(uint32_t b, uint32_t d) {
  if (b >= 65535u) return 65535u;
  return std::min((d << 16) / (65535u - b), 65535u);
}
inline uint32_t burn(uint32_t b, uint32_t d) {
  if (b == 0u) return 0u;
  return clamp16(65535 - (int64_t{65535u - d} << 16) / int64_t{b});
}
inline uint32_t reflect(uint32_t b, uint32_t d) {
  if (b >= 65535u) return 65535u;
  return std::min(d * d / (65535u - b), 65535u);
}
inline uint32_t glow(uint32_t b, uint32_t d) {
  if (d >= 65535u) return 65535u;
  return std::min(b * b / (65535u - d), 65535u);
}
inline uint32_t add(uint32_t b, uint32_t d) { return std::min(d + b, 65535u); }
inline uint32_t sub(uint32_t b, uint32_t d) { return clamp16(int64_t{d} + b - 65535); }

inline uint32_t levels64(uint32_t v) {
  if (v < 0x2AAAu) return 0u;
  if (v < 0x7FFFu) return 0x5555u;
  if (v < 0xD555u) return 0xAAAAu;
  return 0xFFFFu;
}
inline uint32_t levels27(uint32_t v) {
  if (v < 0x5555u) return 0u;
  if (v < 0xAAAAu) return 0x7FFFu;
  return 0xFFFFu;
}

// Result taken from one of three places, with the amount blend and alpha rule
// that go with it.
inline void pick_bank(MixOut& o, const MixParams& p, int i, bool amount) {
  o.rgb[0] = p.bank[i][0];
  o.rgb[1] = p.bank[i][1];
  o.rgb[2] = p.bank[i][2];
  o.alpha = MixAlpha::kKeep;
  o.amount = amount;
  o.grey_dest = false;
}
inline void pick_brush(MixOut& o, const uint32_t* b, bool amount) {
  set(o, b);
  o.alpha = MixAlpha::kKeep;
  o.amount = amount;
  o.grey_dest = false;
}
// The destination colour; with keep_dest_alpha the alpha becomes the
// destination's too and no amount blend follows.
inline void pick_dest(MixOut& o, const uint32_t* d, bool keep_dest_alpha) {
  set(o, d);
  o.alpha = keep_dest_alpha ? MixAlpha::kDest : MixAlpha::kKeep;
  o.amount = !keep_dest_alpha;
  o.grey_dest = false;
}

// ---- bodies ----

inline void brush(const uint32_t* b, const uint32_t*, const MixParams&, MixOut& o) {
  pick_brush(o, b, false);
}
inline void multiply(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  for (int i = 0; i < 3; ++i) o.rgb[i] = (b[i] * d[i]) >> 16;
  o.alpha = MixAlpha::kKeep;
  o.amount = false;
  o.grey_dest = false;
}

inline void col2(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  pick_bank(o, p, grey(b) < 0x7FFFu ? 0 : 1, true);
}
inline void col3(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  const uint32_t g = grey(b);
  pick_bank(o, p, g < 0x5555u ? 0 : (g < 0xAAAAu ? 1 : 2), true);
}
inline void col4(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  const uint32_t g = grey(b);
  pick_bank(o, p, g < 0x3FFFu ? 0 : (g < 0x7FFFu ? 1 : (g < 0xBFFFu ? 2 : 3)), true);
}
inline void colorize(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  const uint32_t g = grey(b);
  int lo = 0;
  uint32_t t;
  if (g < 0x7FFFu) {
    t = (2u * g) >> 8;
  } else {
    lo = 1;
    t = (2u * g - 0xFFFEu) >> 8;
  }
  for (int i = 0; i < 3; ++i)
    o.rgb[i] = clamp16((int64_t{p.bank[lo][i]} * (256 - int64_t{t}) + int64_t{p.bank[lo + 1][i]} * t) >> 8);
  o.alpha = MixAlpha::kKeep;
  o.amount = true;
  o.grey_dest = false;
}
inline void col1_lo(const uint32_t* b, const uint32_t* d, const MixParams& p, MixOut& o) {
  if (grey(b) < 0x7FFFu) pick_bank(o, p, 0, true);
  else pick_dest(o, d, false);
}
inline void col1_hi(const uint32_t* b, const uint32_t* d, const MixParams& p, MixOut& o) {
  if (grey(b) > 0x7FFFu) pick_bank(o, p, 0, true);
  else pick_dest(o, d, false);
}
inline void col_hilo(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  const uint32_t g = grey(b);
  if (g < 0x4FFFu) pick_bank(o, p, 0, true);
  else if (g > 0xBFFFu) pick_bank(o, p, 1, true);
  else pick_brush(o, b, true);
}
inline void clamp_lo(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  if (grey(b) < 0x4FFFu) pick_dest(o, d, true);
  else pick_brush(o, b, true);
}
inline void clamp_hi(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  if (grey(b) > 0xBFFFu) pick_dest(o, d, true);
  else pick_brush(o, b, true);
}
inline void clamp_hilo(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  const uint32_t g = grey(b);
  if (g < 0x4FFFu || g > 0xBFFFu) pick_dest(o, d, true);
  else pick_brush(o, b, true);
}
inline void lo_liner(const uint32_t* b, const uint32_t* d, const MixParams& p, MixOut& o) {
  if (grey(b) > 0x2FFFu) pick_dest(o, d, true);
  else pick_bank(o, p, 0, true);
}
inline void hi_liner(const uint32_t* b, const uint32_t* d, const MixParams& p, MixOut& o) {
  if (grey(b) >= 0xDFFFu) pick_bank(o, p, 0, true);
  else pick_dest(o, d, true);
}
inline void col64(const uint32_t* b, const uint32_t*, const MixParams&, MixOut& o) {
  for (int i = 0; i < 3; ++i) o.rgb[i] = levels64(b[i]);
  o.alpha = MixAlpha::kKeep;
  o.amount = true;
  o.grey_dest = false;
}
inline void col27(const uint32_t* b, const uint32_t*, const MixParams&, MixOut& o) {
  for (int i = 0; i < 3; ++i) o.rgb[i] = levels27(b[i]);
  o.alpha = MixAlpha::kKeep;
  o.amount = true;
  o.grey_dest = false;
}
inline void band(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  const uint32_t n = static_cast<uint32_t>(p.shift) & 31u;
  for (int i = 0; i < 3; ++i) o.rgb[i] = (b[i] >> n) << n;
  o.alpha = MixAlpha::kKeep;
  o.amount = false;
  o.grey_dest = false;
}
inline void lum_alpha(const uint32_t*, const uint32_t*, const MixParams&, MixOut& o) {
  o.rgb[0] = o.rgb[1] = o.rgb[2] = 0x7FFFu;
  o.alpha = MixAlpha::kGrey;
  o.amount = false;
  o.grey_dest = true;
}
inline void luma_darker(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  if (luma(d) < luma(b)) pick_dest(o, d, false);
  else pick_brush(o, b, true);
}
inline void luma_lighter(const uint32_t* b, const uint32_t* d, const MixParams&, MixOut& o) {
  if (luma(d) > luma(b)) pick_dest(o, d, false);
  else pick_brush(o, b, true);
}
inline void tint(const uint32_t* b, const uint32_t*, const MixParams& p, MixOut& o) {
  const int64_t g = grey(b);
  for (int i = 0; i < 3; ++i) {
    const int64_t c = p.tint[i];
    if (g < 0x7FFF) {
      const int64_t t = (2 * g) >> 8;
      o.rgb[i] = clamp16((c * t) >> 8);
    } else {
      const int64_t t = (2 * g - 0x10000) >> 8;  // -1 at g = 0x7FFF
      o.rgb[i] = clamp16((c * (256 - t) + t * 65535) >> 8);
    }
  }
  o.alpha = MixAlpha::kKeep;
  o.amount = true;
  o.grey_dest = false;
}

}  // namespace mix

// The table, in code order.
inline constexpr MixCodeEntry kMixCodes[] = {
    {32, "Bld normal", MixFamily::kLow, mix::brush},
    {33, "Bld multiply", MixFamily::kLow, mix::multiply},
    {34, "Bld screen", MixFamily::kHigh, mix::per_channel<mix::screen>},
    {35, "Bld darken", MixFamily::kHigh, mix::per_channel<mix::darken>},
    {36, "Bld lighten", MixFamily::kHigh, mix::per_channel<mix::lighten>},
    {37, "Bld diff", MixFamily::kHigh, mix::per_channel<mix::diff>},
    {38, "Bld negation", MixFamily::kHigh, mix::per_channel<mix::negation>},
    {39, "Bld exclusion", MixFamily::kHigh, mix::per_channel<mix::exclusion>},
    {40, "Bld overlay", MixFamily::kHigh, mix::per_channel<mix::overlay>},
    {41, "Bld hard light", MixFamily::kHigh, mix::per_channel<mix::hard_light>},
    {42, "Bld soft light", MixFamily::kHigh, mix::per_channel<mix::soft_light>},
    {43, "Bld dodge", MixFamily::kHigh, mix::per_channel<mix::dodge>},
    {44, "Bld burn", MixFamily::kHigh, mix::per_channel<mix::burn>},
    {45, "Bld reflect", MixFamily::kHigh, mix::per_channel<mix::reflect>},
    {46, "Bld glow", MixFamily::kHigh, mix::per_channel<mix::glow>},
    {47, "Bld add", MixFamily::kHigh, mix::per_channel<mix::add>},
    {48, "Bld sub", MixFamily::kHigh, mix::per_channel<mix::sub>},
    {249, "Bld 2col", MixFamily::kHigh, mix::col2},
    {250, "Bld 3col", MixFamily::kHigh, mix::col3},
    {251, "Bld 4col", MixFamily::kHigh, mix::col4},
    {252, "Bld colorize", MixFamily::kHigh, mix::colorize},
    {253, "Bld 1col lo", MixFamily::kHigh, mix::col1_lo},
    {254, "Bld 1col hi", MixFamily::kHigh, mix::col1_hi},
    {255, "Bld col hilo", MixFamily::kHigh, mix::col_hilo},
    {256, "Bld clamp lo", MixFamily::kHigh, mix::clamp_lo},
    {257, "Bld clamp hi", MixFamily::kHigh, mix::clamp_hi},
    {258, "Bld clamp hilo", MixFamily::kHigh, mix::clamp_hilo},
    {259, "Bld lo liner", MixFamily::kHigh, mix::lo_liner},
    {260, "Bld hi liner", MixFamily::kHigh, mix::hi_liner},
    {261, "Bld 64 col", MixFamily::kHigh, mix::col64},
    {262, "Bld 27 col", MixFamily::kHigh, mix::col27},
    {295, "Bld band col", MixFamily::kHigh, mix::band},
    {340, "Bld lum alpha", MixFamily::kHigh, mix::lum_alpha},
    {387, "Bld luma darker", MixFamily::kHigh, mix::luma_darker},
    {388, "Bld luma lighter", MixFamily::kHigh, mix::luma_lighter},
    {425, "Bld tint", MixFamily::kHigh, mix::tint},
};

inline constexpr int32_t kMixCodeCount = static_cast<int32_t>(sizeof(kMixCodes) / sizeof(kMixCodes[0]));

// The table entry of a code, or null for a code without one.
inline const MixCodeEntry* find_mix_code(int32_t code) {
  for (const MixCodeEntry& e : kMixCodes)
    if (e.code == code) return &e;
  return nullptr;
}

// The last code of the low family, from the table's family column.
inline constexpr int32_t kLastLowMixCode = [] {
  int32_t last = 0;
  for (const MixCodeEntry& e : kMixCodes)
    if (e.family == MixFamily::kLow && e.code > last) last = e.code;
  return last;
}();

// A code's family in the dab: its entry's; a code without an entry belongs to
// the low family up to the last low code and to the high family above it.
inline MixFamily mix_family(int32_t code) {
  if (const MixCodeEntry* e = find_mix_code(code)) return e->family;
  return code <= kLastLowMixCode ? MixFamily::kLow : MixFamily::kHigh;
}

// Amount blend of a result r with the brush channel b, amount 0..256:
// ((r x amount) >> 4 + (b x (256 - amount)) >> 4) >> 4.
inline uint32_t mix_amount_blend(uint32_t r, uint32_t b, uint32_t amount, uint32_t inverse) {
  return std::min((((r * amount) >> 4) + ((b * inverse) >> 4)) >> 4, 65535u);
}

// Dab codes up to 33 over a destination with alpha dA > 0, brush alpha sA and
// coverage c (1..65535). Code 32: colour weighted by both alphas and divided
// by the new alpha; the result is limited to 65535.
struct LowMix {
  uint32_t rgb[3];
  uint32_t alpha;
};
inline LowMix mix_low_normal(const uint32_t* b, uint32_t sA, const uint32_t* d, uint32_t dA,
                             uint32_t c) {
  LowMix r;
  const uint32_t a = (c * sA) >> 16;
  const uint32_t A = (((65535u - dA) * a) >> 16) + dA;
  r.alpha = std::min(A, 65535u);
  for (int i = 0; i < 3; ++i) {
    const uint32_t e = (d[i] * dA) >> 16;
    const uint32_t sum = (((65535u - a) * e) >> 16) + ((a * b[i]) >> 16);
    r.rgb[i] = std::min(sum * 65536u / A, 65535u);
  }
  return r;
}
// Any other code up to 33: the same over-operation with /65535 weights and a
// multiply term.
inline LowMix mix_low_weighted(const uint32_t* b, uint32_t sA, const uint32_t* d, uint32_t dA,
                               uint32_t c) {
  LowMix r;
  const uint64_t a = (uint64_t{c} * sA) / 65535u;
  const uint64_t A = ((65535u - dA) * a) / 65535u + dA;
  r.alpha = static_cast<uint32_t>(std::min<uint64_t>(A, 65535u));
  for (int i = 0; i < 3; ++i) {
    const uint64_t q = (a * b[i]) >> 16;
    const uint64_t e = (uint64_t{d[i]} * dA) >> 16;
    const uint64_t sum = (65535u - a) * e / 65535u + (65535u - dA) * q / 65535u + e * q / 65535u;
    r.rgb[i] = static_cast<uint32_t>(std::min<uint64_t>(sum * 65535u / A, 65535u));
  }
  return r;
}

}  // namespace mrl
