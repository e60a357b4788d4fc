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

#include "morlith/core/dab.h"
#include "morlith/core/mix_codes.h"
#include "morlith/core/random.h"

namespace mrl::dab {

inline uint32_t lim(uint32_t v) { return v > 65535u ? 65535u : v; }
inline uint32_t clamp_signed(int64_t v) {
  return static_cast<uint32_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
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
inline void mix_pixel(const DabParams& p, const uint32_t* b, uint32_t& sA, const uint32_t* d0,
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
      const LowMix r = Mix::kNormal ? mix_low_normal(b, sA, d0, dA, c)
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
inline void remix_pixel(const DabParams& p, uint16_t* bp, const uint32_t* b, uint32_t sA,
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
inline void write_pixel(const DabParams& p, uint16_t* px, const Mixed& m, uint32_t dA,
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

template <class Mix, bool kFull, bool kGrain, bool kCover>
void dab_row(const DabParams& p, int32_t r) {
  const int32_t y = p.y0 + r;
  const bool row_inside = y >= 0 && y < p.height;
  if (!kFull && !row_inside) return;
  const int64_t n = p.n;
  const int32_t m_row = p.map[r];

  const uint8_t* vary = nullptr;
  const uint8_t* lum = nullptr;
  if constexpr (kFull) {
    if (p.pix_vary > 0) vary = p.pix_vary_table + engine_rand() % p.n;
    if (p.lum_vary > 0) lum = p.lum_vary_table + engine_rand() % p.n;
  }

  int32_t k_begin = 0, k_end = p.s;
  if constexpr (!kFull) {
    k_begin = std::max(0, -p.x0);
    k_end = static_cast<int32_t>(std::min<int64_t>(p.s, int64_t{p.width} - p.x0));
  }
  uint16_t* row = row_inside ? p.target + static_cast<int64_t>(y) * p.stride : nullptr;
  const int64_t plane_row = static_cast<int64_t>(y) * p.width;
  const uint16_t* shape_row = p.shape + m_row * n;
  const uint8_t* grain_row = kGrain ? p.grain + m_row * n : nullptr;

  for (int32_t k = k_begin; k < k_end; ++k) {
    const int32_t x = p.x0 + k;
    int32_t sc = p.map[k];
    int32_t sr = m_row;
    const uint16_t* srow = shape_row;
    const uint8_t* grow = grain_row;
    if constexpr (kFull) {
      if (p.rotate) {
        const float cx = static_cast<float>(sc - p.half), cy = static_cast<float>(sr - p.half);
        const float fu = cx * p.cos - cy * p.sin;
        const float fv = cx * p.sin + cy * p.cos;
        const int32_t u = static_cast<int32_t>(fu) + p.half;
        const int32_t v = static_cast<int32_t>(fv) + p.half;
        if (u >= 0 && u < p.size && v >= 0 && v < p.size) {
          sr = v;
          sc = u;
          srow = p.shape + sr * n;
          if constexpr (kGrain) grow = p.grain + sr * n;
        }
      }
    }
    if constexpr (kGrain) {
      if (static_cast<int32_t>(grow[sc]) > p.density_threshold) continue;
    }
    uint32_t c = srow[sc];
    if (p.opacity_scaled) c = (c * p.opacity_factor) >> 7;
    bool outside = false;
    if constexpr (kFull) outside = p.crosses_edge && (!row_inside || x < 0 || x >= p.width);
    uint32_t mv = 0xFFFFu;
    if constexpr (kCover) {
      if (!outside) {
        const int64_t idx = plane_row + x;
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
    if (c == 0) continue;
    if (p.solid) c = 0xFFFFu;

    // Brush colour.
    uint32_t b[3] = {p.colour[0], p.colour[1], p.colour[2]};
    uint32_t sA = p.colour[3];
    uint16_t* bp = nullptr;
    if constexpr (kFull) {
      if (p.pickup) {
        bp = p.blend + sr * 4 * n + sc * 4;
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
    }

    // Destination: an outside pixel is never read.
    uint16_t* px = outside ? nullptr : row + static_cast<int64_t>(x) * 4;
    uint32_t d[3] = {0, 0, 0};
    uint32_t dA = 0;
    if (px) {
      d[0] = px[0];
      d[1] = px[1];
      d[2] = px[2];
      dA = px[3];
    }
    Mixed mixed;
    mix_pixel<Mix>(p, b, sA, d, dA, c, mixed);
    if constexpr (kFull) {
      if (p.pickup && p.remix) remix_pixel(p, bp, b, sA, mixed.d, dA);
    }
    if (px) write_pixel(p, px, mixed, dA, mv);
  }
}

}  // namespace mrl::dab
