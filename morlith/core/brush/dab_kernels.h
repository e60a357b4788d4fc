// Row kernels of the dab, specialised at compile time per mix code and per
// option set so that a brush pays only for what it uses.
//
// kFull: pick-up, per-pixel variation, rotation and remix are handled and
//        every column of the row is visited (outside pixels still remix and
//        still read their vary bytes); otherwise only the columns inside the
//        page are visited and the brush colour is the dab colour.
// kGrain: the grain test runs.
// kCover: the texture and selection mask are read.
//
// Arithmetic is unsigned 32-bit with logical shifts; every stored channel is
// limited to 65535. Only the luminance variation (and code 42) uses single
// precision.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/mix_codes.h"
#include "morlith/core/page/random.h"

namespace mrl::dab {

inline uint32_t lim(uint32_t v) { return v > 65535u ? 65535u : v; }
inline uint32_t clamp_signed(int64_t v) {
  return static_cast<uint32_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// Code 32 over a destination with alpha: the same values as mix_low_normal,
// with the division by A done as a multiplication. For s < 2^16 and
// 1 <= A <= 65535, with M = ceil(2^48 / A), (s x M) >> 32 is exactly
// floor(s x 65536 / A): it is never below it, and exceeds s x 65536 / A by
// less than s / 2^32 < 2^-16 <= 1 / A, the least distance from a quotient
// that is not an integer to the next integer. The 65536 multipliers are
// computed once.
inline const uint64_t* division_magic() {
  static const std::vector<uint64_t> table = [] {
    std::vector<uint64_t> t(65536, 0);
    for (uint64_t A = 1; A < 65536; ++A) t[A] = ((uint64_t{1} << 48) + A - 1) / A;
    return t;
  }();
  return table.data();
}

[[gnu::always_inline]] inline LowMix mix_low_normal_fast(const uint32_t* b, uint32_t sA,
                                                          const uint32_t* d, uint32_t dA,
                                                          uint32_t c, const uint64_t* magic) {
  LowMix r;
  const uint32_t a = (c * sA) >> 16;
  const uint32_t na = 65535u - a;
  const uint32_t A = (((65535u - dA) * a) >> 16) + dA;  // 1..65535 while dA > 0
  const uint32_t s0 = ((na * ((d[0] * dA) >> 16)) >> 16) + ((a * b[0]) >> 16);
  const uint32_t s1 = ((na * ((d[1] * dA) >> 16)) >> 16) + ((a * b[1]) >> 16);
  const uint32_t s2 = ((na * ((d[2] * dA) >> 16)) >> 16) + ((a * b[2]) >> 16);
  r.alpha = A;
  const uint64_t m = magic[A];
  r.rgb[0] = std::min(static_cast<uint32_t>((s0 * m) >> 32), 65535u);
  r.rgb[1] = std::min(static_cast<uint32_t>((s1 * m) >> 32), 65535u);
  r.rgb[2] = std::min(static_cast<uint32_t>((s2 * m) >> 32), 65535u);
  return r;
}

// Mix families as types.
struct LowNormal {  // code 32
  static constexpr bool kLow = true;
  static constexpr bool kNormal = true;
  static constexpr MixBody body = nullptr;
};
struct LowWeighted {  // every other code up to 33
  static constexpr bool kLow = true;
  static constexpr bool kNormal = false;
  static constexpr MixBody body = nullptr;
};
template <MixBody B>
struct High {  // codes 34 and above
  static constexpr bool kLow = false;
  static constexpr bool kNormal = false;
  static constexpr MixBody body = B;
};

// Result of the mix for one pixel. d is the destination colour as the
// coverage blend and the remix see it.
struct Mixed {
  uint32_t rgb[3];
  uint32_t alpha;
  uint32_t d[3];
};

template <class Mix>
[[gnu::always_inline]] inline void mix_pixel(const DabParams& p, const uint32_t* b, uint32_t& sA, const uint32_t* d0,
                      uint32_t dA, uint32_t c, Mixed& o) {
  if constexpr (Mix::kLow) {
    // The remix sees a transparent destination as colour 0.
    for (int i = 0; i < 3; ++i) o.d[i] = dA == 0 ? 0u : d0[i];
    if (dA == 0) {
      for (int i = 0; i < 3; ++i) o.rgb[i] = b[i];
      o.alpha = (c * sA) >> 16;
    } else if (Mix::kNormal && p.pickup) {
      const uint32_t i = 65536u - c;
      o.alpha = (((i * dA) >> 8) + ((c * sA) >> 8)) >> 8;
      for (int k = 0; k < 3; ++k)
        o.rgb[k] = sA == 0 ? d0[k] : (((i * d0[k]) >> 8) + ((c * b[k]) >> 8)) >> 8;
    } else if (p.erase) {
      o.alpha = ((65535u - c) * dA) >> 16;
      for (int k = 0; k < 3; ++k) o.rgb[k] = d0[k];
    } else {
      const LowMix r = Mix::kNormal ? mix_low_normal_fast(b, sA, d0, dA, c, division_magic())
                                    : mix_low_weighted(b, sA, d0, dA, c);
      for (int k = 0; k < 3; ++k) o.rgb[k] = r.rgb[k];
      o.alpha = r.alpha;
    }
  } else {
    // Pull of the destination colour toward the brush over thin alpha.
    if (dA == 0) {
      for (int i = 0; i < 3; ++i) o.d[i] = b[i];
    } else if (dA < 65535u) {
      const uint32_t k0 = ((65535u - dA) * c) >> 16;
      const uint32_t k = std::min(3u * k0, 65535u);
      for (int i = 0; i < 3; ++i) o.d[i] = ((((65535u - k) * d0[i]) >> 8) + ((k * b[i]) >> 8)) >> 8;
    } else {
      for (int i = 0; i < 3; ++i) o.d[i] = d0[i];
    }
    if (p.erase) sA = 0;
    uint32_t A = sA;
    MixOut m;
    Mix::body(b, o.d, p.mix, m);
    if (m.alpha == MixAlpha::kDest) A = dA;
    else if (m.alpha == MixAlpha::kGrey) A = mix::grey(b);
    if (m.amount)
      for (int i = 0; i < 3; ++i) m.rgb[i] = mix_amount_blend(m.rgb[i], b[i], p.amount, p.inverse);
    if (m.grey_dest) o.d[0] = o.d[1] = o.d[2] = 0x7FFFu;
    if (c < 65535u) {
      const uint32_t ic = 65536u - c;
      for (int i = 0; i < 3; ++i)
        m.rgb[i] = ((((m.rgb[i] * c) >> 8) + ((ic * o.d[i]) >> 8)) >> 8) + 1u;
      A = (((A * c) >> 8) + ((ic * dA) >> 8)) >> 8;
    }
    for (int i = 0; i < 3; ++i) o.rgb[i] = m.rgb[i];
    o.alpha = A;
  }
}

// Remix: the blend-buffer pixel takes on the destination by the blend strength.
[[gnu::always_inline]] inline void remix_pixel(const DabParams& p, uint16_t* bp, const uint32_t* b, uint32_t sA,
                        const uint32_t* d, uint32_t dA) {
  const uint32_t st = p.strength, ic = p.strength_complement;
  if (sA == 0) {
    for (int i = 0; i < 3; ++i) bp[i] = static_cast<uint16_t>(lim(d[i]));
    bp[3] = static_cast<uint16_t>(lim((dA * ic) >> 8));
  } else if (dA == 0) {
    for (int i = 0; i < 3; ++i) bp[i] = static_cast<uint16_t>(lim(b[i]));
    bp[3] = static_cast<uint16_t>(lim((sA * st) >> 8));
  } else {
    for (int i = 0; i < 3; ++i) bp[i] = static_cast<uint16_t>(lim(((d[i] * ic + st * b[i]) >> 8) + 1u));
    bp[3] = static_cast<uint16_t>(lim((sA * st + dA * ic) >> 8));
  }
}

// Target write with the locks: the colour unless locked or erasing, the alpha
// where it may change.
[[gnu::always_inline]] inline void write_pixel(const DabParams& p, uint16_t* px, const Mixed& m, uint32_t dA,
                        uint32_t mv) {
  if (!p.erase) {
    if (!p.color_lock) {
      px[0] = static_cast<uint16_t>(lim(m.rgb[0]));
      px[1] = static_cast<uint16_t>(lim(m.rgb[1]));
      px[2] = static_cast<uint16_t>(lim(m.rgb[2]));
    }
    if (p.alpha_ok && (!p.blob_lock || (dA > 0x1FFFu && m.alpha > 0x1FFFu))) {
      uint32_t a = p.alpha_level > 0 ? p.alpha_level : m.alpha;
      if (p.paint_regime && p.mask && a > mv) a = mv;
      px[3] = static_cast<uint16_t>(lim(a));
    }
  } else if (!p.blob_lock) {
    px[3] = static_cast<uint16_t>(lim(m.alpha));
  } else if (dA > 0x1FFFu) {
    px[3] = static_cast<uint16_t>(lim(std::max(m.alpha, 0x2400u)));
  }
}

// Luminance variation of one channel by weight w toward white (up) or black.
inline uint32_t lum_shift(uint32_t v, bool up, float w) {
  const float fv = static_cast<float>(v);
  const float r = up ? static_cast<float>(65535u - v) * w + fv : fv - fv * w;
  if (!(r > 0.0f)) return 0;
  if (r >= 65535.0f) return 65535;
  return static_cast<uint32_t>(r);
}

// Starts loading a target row and its mask row (up to 2 KB of target), so
// that the next rows of a dab do not each wait for memory.
inline void prefetch_row(const DabParams& p, int32_t r) {
  const int32_t y = p.y0 + r;
  if (y < 0 || y >= p.height) return;
  const int32_t xa = std::max(p.x0, 0);
  const int32_t xb = static_cast<int32_t>(std::min<int64_t>(int64_t{p.x0} + p.s, p.width));
  if (xb <= xa) return;
  const char* t = reinterpret_cast<const char*>(p.target + static_cast<int64_t>(y) * p.stride +
                                                static_cast<int64_t>(xa) * 4);
  const int64_t bytes = std::min<int64_t>(int64_t{xb - xa} * 8, 2048);
  for (int64_t o = 0; o < bytes; o += 64) __builtin_prefetch(t + o, 1);
  __builtin_prefetch(t + bytes - 1, 1);
  if (p.mask) {
    const char* m = reinterpret_cast<const char*>(p.mask + static_cast<int64_t>(y) * p.width + xa);
    const int64_t mb = bytes / 4;
    for (int64_t o = 0; o < mb; o += 64) __builtin_prefetch(m + o, 0);
    __builtin_prefetch(m + mb - 1, 0);
  }
}

constexpr int32_t kPrefetchRows = 4;

// The colour and luminance vary-table positions of row r of a full dab: the
// offsets drawn before the rows ran, or the generator's next draws.
struct RowVary {
  const uint8_t* pix = nullptr;
  const uint8_t* lum = nullptr;
};
inline RowVary row_vary(const DabParams& p, int32_t r) {
  RowVary v;
  if (p.row_draws) {
    if (p.pix_vary > 0) v.pix = p.pix_vary_table + p.row_draws[2 * int64_t{r}];
    if (p.lum_vary > 0) v.lum = p.lum_vary_table + p.row_draws[2 * int64_t{r} + 1];
    return v;
  }
  if (p.pix_vary > 0) v.pix = p.pix_vary_table + engine_rand() % p.n;
  if (p.lum_vary > 0) v.lum = p.lum_vary_table + engine_rand() % p.n;
  return v;
}

// What the pixels of one full row share: the row's shape row before
// rotation and its offset, N, and where the row lies on the page.
struct RowCursor {
  int32_t m_row;
  int64_t row_at;  // m_row x N
  int64_t n;
  bool inside;
  int64_t plane_row;  // y x width
};
inline RowCursor row_cursor(const DabParams& p, int32_t r) {
  const int32_t y = p.y0 + r;
  const int32_t m_row = p.map[r];
  return RowCursor{m_row, int64_t{m_row} * p.n, p.n, y >= 0 && y < p.height,
                   static_cast<int64_t>(y) * p.width};
}

// What a pixel of a full row brings to the mix: its coverage, its mask
// value, the brush colour and its shape position (row x N + column).
struct PixelInputs {
  uint32_t c;
  uint32_t mv;
  uint32_t b[3];
  uint32_t sA;
  int64_t at;
  bool outside;
};

// Pixel k of a full row up to the mix: the shape position with rotation, the
// grain test, the coverage (opacity, texture, mask), solid, and the brush
// colour (pick-up, image brush, pixel colour and luminance variation, the
// premixed primary). False when the pixel is skipped; the vary cursors move
// only for pixels that pass.
template <bool kGrain, bool kCover>
[[gnu::always_inline]] inline bool pixel_inputs(const DabParams& p, const RowCursor& row, int32_t k,
                                                const uint8_t*& vary, const uint8_t*& lum, PixelInputs& o) {
  const int32_t x = p.x0 + k;
  const int32_t sc = p.map[k];
  int64_t at = row.row_at + sc;
  if (p.rotate) {
    const float cx = static_cast<float>(sc - p.half), cy = static_cast<float>(row.m_row - p.half);
    const float fu = cx * p.cos - cy * p.sin;
    const float fv = cx * p.sin + cy * p.cos;
    const int32_t u = static_cast<int32_t>(fu) + p.half;
    const int32_t v = static_cast<int32_t>(fv) + p.half;
    if (u >= 0 && u < p.size && v >= 0 && v < p.size) at = int64_t{v} * row.n + u;
  }
  if constexpr (kGrain) {
    if (static_cast<int32_t>(p.grain[at]) > p.density_threshold) return false;
  }
  uint32_t c = dab_opacity(p.shape[at], p.opacity_scaled, p.opacity_factor);
  const bool outside = p.crosses_edge && (!row.inside || x < 0 || x >= p.width);
  uint32_t mv = 0xFFFFu;
  if constexpr (kCover) {
    if (!outside) {
      const int64_t idx = row.plane_row + x;
      if (p.texture) {
        const uint32_t t = p.texture[idx];
        if (t < 255u) c = (t * c) >> 8;
      }
      if (p.mask) {
        mv = p.mask[idx];
        if (!p.paint_regime && mv < 0xFFFFu) c = (mv * c) >> 16;
      }
    }
  }
  if (c == 0) return false;
  if (p.solid) c = 0xFFFFu;

  // Brush colour.
  uint32_t b[3] = {p.colour[0], p.colour[1], p.colour[2]};
  uint32_t sA = p.colour[3];
  if (p.pickup) {
    const uint16_t* bp = p.blend + at * 4;
    b[0] = bp[0];
    b[1] = bp[1];
    b[2] = bp[2];
    sA = bp[3];
    if (p.image_brush && sA < 0xFFFFu) {
      c = std::max((c * sA) >> 16, 1u);
      sA = 0xFFFFu;
    }
  }
  if (vary) {
    const int32_t a = p.pix_vary;
    const int64_t e = (int64_t{a & ~1} - 2 * (int64_t{*vary++} % a)) * 128;
    for (uint32_t& v : b) v = clamp_signed(int64_t{v} + e);
    if (!p.pickup) sA = clamp_signed(int64_t{sA} + e);
  }
  if (lum) {
    const int32_t L = p.lum_vary;
    const int32_t num = 128 - (L >> 1) + static_cast<int32_t>(*lum++) % L;
    const float f = static_cast<float>(num) / 256.0f;
    const bool up = f > 0.5f;
    const float w = up ? (f - 0.5f) * 2.0f : (0.5f - f) * 2.0f;
    for (uint32_t& v : b) v = lum_shift(v, up, w);
  }
  if (p.pickup && p.primary > 0) {
    for (int i = 0; i < 3; ++i) b[i] = (b[i] * p.primary_complement + p.premix[i]) >> 8;
    sA = (sA * p.primary_complement + p.premix[3]) >> 8;
  }
  o.c = c;
  o.mv = mv;
  o.b[0] = b[0];
  o.b[1] = b[1];
  o.b[2] = b[2];
  o.sA = sA;
  o.at = at;
  o.outside = outside;
  return true;
}

template <class Mix, bool kGrain, bool kCover>
void lean_row(const DabParams& p, int32_t r);

template <class Mix, bool kFull, bool kGrain, bool kCover>
void dab_row(const DabParams& p, int32_t r) {
  if constexpr (!kFull) {
    lean_row<Mix, kGrain, kCover>(p, r);
  } else {
    if (r + kPrefetchRows < p.s) prefetch_row(p, r + kPrefetchRows);
    const RowCursor rc = row_cursor(p, r);
    const RowVary rv = row_vary(p, r);
    const uint8_t* vary = rv.pix;
    const uint8_t* lum = rv.lum;
    uint16_t* row = rc.inside ? p.target + static_cast<int64_t>(p.y0 + r) * p.stride : nullptr;

    for (int32_t k = 0; k < p.s; ++k) {
      PixelInputs in;
      if (!pixel_inputs<kGrain, kCover>(p, rc, k, vary, lum, in)) continue;
      uint16_t* bp = p.pickup ? p.blend + in.at * 4 : nullptr;

      // Destination: an outside pixel is never read.
      uint16_t* px = in.outside ? nullptr : row + static_cast<int64_t>(p.x0 + k) * 4;
      uint32_t d[3] = {0, 0, 0};
      uint32_t dA = 0;
      if (px) {
        d[0] = px[0];
        d[1] = px[1];
        d[2] = px[2];
        dA = px[3];
      }
      uint32_t sA = in.sA;
      Mixed mixed;
      mix_pixel<Mix>(p, in.b, sA, d, dA, in.c, mixed);
      if (p.pickup && p.remix) remix_pixel(p, bp, in.b, sA, mixed.d, dA);
      if (px) write_pixel(p, px, mixed, dA, in.mv);
    }
  }
}

// The row of a brush without pick-up, per-pixel variation or rotation: the
// brush colour is the dab colour, only the columns inside the page are
// visited, and the per-dab values live in locals for the whole row.
template <class Mix, bool kGrain, bool kCover>
void lean_row(const DabParams& p, int32_t r) {
  if (r + kPrefetchRows < p.s) prefetch_row(p, r + kPrefetchRows);
  const int32_t y = p.y0 + r;
  if (y < 0 || y >= p.height) return;
  const int64_t n = p.n;
  const int32_t m_row = p.map[r];
  const int32_t x0 = p.x0;
  const int32_t k_begin = std::max(0, -x0);
  const int32_t k_end = static_cast<int32_t>(std::min<int64_t>(p.s, int64_t{p.width} - x0));
  const int32_t* __restrict map = p.map;
  const uint16_t* __restrict shape_row = p.shape + m_row * n;
  const uint8_t* __restrict grain_row = kGrain ? p.grain + m_row * n : nullptr;
  const int32_t density = p.density_threshold;
  uint16_t* __restrict row = p.target + static_cast<int64_t>(y) * p.stride;
  const int64_t plane_row = static_cast<int64_t>(y) * p.width;
  const uint8_t* __restrict texture = kCover ? p.texture : nullptr;
  const uint16_t* __restrict mask = kCover ? p.mask : nullptr;
  const bool direct_mask = mask && !p.paint_regime;
  const bool cap_mask = mask && p.paint_regime;
  const bool opacity_scaled = p.opacity_scaled;
  const uint32_t opacity_factor = p.opacity_factor;
  const bool solid = p.solid;
  const uint32_t b[3] = {p.colour[0], p.colour[1], p.colour[2]};
  const uint32_t sA0 = p.colour[3];
  const bool erase = p.erase;
  const bool write_colour = !erase && !p.color_lock;
  const bool alpha_ok = !erase && p.alpha_ok;
  const bool blob = p.blob_lock;
  const uint32_t level = p.alpha_level;
  const uint64_t* __restrict magic = division_magic();
  uint32_t memo_c = 0;  // c is never 0 where it is used
  uint64_t memo_dest = 0;
  uint32_t memo[4] = {};

  for (int32_t k = k_begin; k < k_end; ++k) {
    const int32_t sc = map[k];
    if constexpr (kGrain) {
      if (static_cast<int32_t>(grain_row[sc]) > density) continue;
    }
    uint32_t c = dab_opacity(shape_row[sc], opacity_scaled, opacity_factor);
    const int32_t x = x0 + k;
    uint32_t mv = 0xFFFFu;
    if constexpr (kCover) {
      if (texture) {
        const uint32_t t = texture[plane_row + x];
        if (t < 255u) c = (t * c) >> 8;
      }
      if (mask) {
        mv = mask[plane_row + x];
        if (direct_mask && mv < 0xFFFFu) c = (mv * c) >> 16;
      }
    }
    if (c == 0) continue;
    if (solid) c = 0xFFFFu;
    uint16_t* px = row + static_cast<int64_t>(x) * 4;
    uint64_t dest;
    std::memcpy(&dest, px, 8);
    const uint32_t dA = px[3];
    uint32_t R0, R1, R2, A;
    if (c == memo_c && dest == memo_dest) {
      // The same coverage over the same pixel as the last one mixed: the
      // brush colour is fixed for the row, so is the result.
      R0 = memo[0], R1 = memo[1], R2 = memo[2], A = memo[3];
    } else {
      const uint32_t d[3] = {px[0], px[1], px[2]};
      uint32_t sA = sA0;
      if constexpr (Mix::kLow) {
        if (dA == 0) {
          R0 = b[0], R1 = b[1], R2 = b[2];
          A = (c * sA) >> 16;
        } else if (erase) {
          A = ((65535u - c) * dA) >> 16;
          R0 = d[0], R1 = d[1], R2 = d[2];
        } else {
          const LowMix lm = Mix::kNormal ? mix_low_normal_fast(b, sA, d, dA, c, magic)
                                         : mix_low_weighted(b, sA, d, dA, c);
          R0 = lm.rgb[0], R1 = lm.rgb[1], R2 = lm.rgb[2];
          A = lm.alpha;
        }
      } else {
        Mixed mixed;
        mix_pixel<Mix>(p, b, sA, d, dA, c, mixed);
        R0 = lim(mixed.rgb[0]), R1 = lim(mixed.rgb[1]), R2 = lim(mixed.rgb[2]);
        A = mixed.alpha;
      }
      memo_c = c;
      memo_dest = dest;
      memo[0] = R0, memo[1] = R1, memo[2] = R2, memo[3] = A;
    }
    if (write_colour) {
      px[0] = static_cast<uint16_t>(R0);
      px[1] = static_cast<uint16_t>(R1);
      px[2] = static_cast<uint16_t>(R2);
    }
    if (alpha_ok) {
      if (!blob || (dA > 0x1FFFu && A > 0x1FFFu)) {
        uint32_t a = level > 0 ? level : A;
        if (cap_mask && a > mv) a = mv;
        px[3] = static_cast<uint16_t>(lim(a));
      }
    } else if (erase) {
      if (!blob) px[3] = static_cast<uint16_t>(lim(A));
      else if (dA > 0x1FFFu) px[3] = static_cast<uint16_t>(lim(std::max(A, 0x2400u)));
    }
  }
}

}  // namespace mrl::dab
