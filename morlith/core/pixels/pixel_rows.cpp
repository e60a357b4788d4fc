/*
 * Supplies the plain row kernels of the pixel conversions and picks which kernel table a caller
 * gets. Narrowing and widening work value by value with the shifts of pixel_formats.h. The
 * premultiply pair looks each colour byte up in 256 x 256 tables built once and indexed by the
 * pixel's own alpha. Alpha 0 and 255 are left alone.
 */
#include "morlith/core/pixels/pixel_rows.h"

#include <algorithm>

#include "morlith/core/pixels/pixel_formats.h"
#include "libraries/isl/lane_level.h"

namespace mrl {
namespace {

// min(trunc(C x (1 / (a x (1/255)))), 255) for one colour byte.
inline uint8_t divided_by_alpha(uint32_t c, uint32_t a) {
  // Reciprocal first, then multiply, both in float. For example, c = 50 and a = 128 gives 50 x
  // 1.992 = 99.6, which is stored as 99.
  const float f = 1.0f / (static_cast<float>(a) * kInv255);
  return static_cast<uint8_t>(std::min<int64_t>(static_cast<int64_t>(static_cast<float>(c) * f), 255));
}

// The premultiply and un-premultiply of every colour byte under every alpha
// of 1..254, computed once: the plain passes look their results up.
struct AlphaTables {
  uint8_t pre[256][256];  // [alpha][colour]
  uint8_t post[256][256];
  AlphaTables() {
    for (uint32_t a = 1; a < 255; ++a)
      for (uint32_t c = 0; c < 256; ++c) {
        // (c + 1) x a / 255, truncated. For example, c = 100 and a = 128 gives 12928 / 255 = 50.7,
        // which is stored as 50.
        pre[a][c] = static_cast<uint8_t>(static_cast<float>(c + 1u) * static_cast<float>(a) * kInv255);
        post[a][c] = divided_by_alpha(c, a);
      }
  }
};

const AlphaTables& alpha_tables() {
  // Built on the first call and reused. Rows 0 and 255 stay zero from static initialisation and
  // are never read.
  static const AlphaTables tables;
  return tables;
}

}  // namespace

void narrow_plain(const uint16_t* s, int64_t n, uint8_t* d) {
  for (int64_t i = 0; i < n; ++i) d[i] = narrow16(s[i]);
}

void narrow_rgb_plain(const uint16_t* s, int64_t n, uint8_t* d) {
  for (int64_t i = 0; i < n; ++i, s += 4, d += 3) {
    d[0] = narrow16(s[0]);
    d[1] = narrow16(s[1]);
    d[2] = narrow16(s[2]);
  }
}

void widen_rgb_plain(const uint8_t* s, int64_t n, uint16_t* d) {
  for (int64_t i = 0; i < n; ++i, s += 3, d += 4) {
    d[0] = widen8(s[0]);
    d[1] = widen8(s[1]);
    d[2] = widen8(s[2]);
  }
}

void premultiply_plain(uint8_t* px, int64_t n) {
  const AlphaTables& t = alpha_tables();
  for (int64_t i = 0; i < n; ++i, px += 4) {
    const uint32_t a = px[3];
    // Unsigned wrap: a = 0 gives 0xFFFFFFFF and a = 255 gives 254, so both are skipped, while
    // alphas 1..254 map to 0..253.
    if (a - 1u >= 254u) continue;  // alpha 0 or 255
    const uint8_t* row = t.pre[a];
    px[0] = row[px[0]];
    px[1] = row[px[1]];
    px[2] = row[px[2]];
  }
}

void unpremultiply_plain(uint8_t* px, int64_t n) {
  const AlphaTables& t = alpha_tables();
  for (int64_t i = 0; i < n; ++i, px += 4) {
    const uint32_t a = px[3];
    if (a - 1u >= 254u) continue;
    const uint8_t* row = t.post[a];
    px[0] = row[px[0]];
    px[1] = row[px[1]];
    px[2] = row[px[2]];
    if (a == 254u) px[3] = 255u;  // colour is divided by the old 254
  }
}

const PixelRowKernels& plain_pixel_rows() {
  static constexpr PixelRowKernels table = {narrow_plain, narrow_rgb_plain, widen_rgb_plain, premultiply_plain,
                                            unpremultiply_plain};
  return table;
}

const PixelRowKernels& pixel_rows() {
  // Asked on every call. Callers take the table once before their row loop.
  switch (isl::lane_level()) {
    case isl::LaneLevel::avx512: return avx512_pixel_rows();
    case isl::LaneLevel::avx2: return avx2_pixel_rows();
    default: return plain_pixel_rows();
  }
}

}  // namespace mrl
