// Images made by the tests themselves: seeded random pictures, solid fills and
// pixel access, and the plain four-order scan that the scan filters' references
// are written over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace fixtures {

using Pixels = std::vector<uint8_t>;

// Every byte drawn from the seed.
inline Pixels random_rgba(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  Pixels v(static_cast<size_t>(w) * h * 4);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// n bytes from the seed by the engine's generator step (x 214013 + 2531011,
// bits 16..23 of the state): the imaging library's tests' noise.
inline Pixels noise(size_t n, uint32_t seed) {
  Pixels b(n);
  for (auto& v : b) {
    seed = seed * 214013u + 2531011u;
    v = static_cast<uint8_t>(seed >> 16);
  }
  return b;
}

// A w x h picture of `channels` bytes a pixel drawn by a recipe under noise:
// byte c of pixel (x, y) is value(x, y, c, r), limited to 255, where r is bits
// 16..31 of the state after the engine's generator step, one step a byte in
// row, pixel and channel order from `seed`.
template <class Value>
Pixels drawn_picture(int32_t w, int32_t h, int32_t channels, uint32_t seed, Value value) {
  Pixels b(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < channels; ++c) {
        seed = seed * 214013u + 2531011u;
        const int v = value(x, y, c, static_cast<int>(seed >> 16));
        b[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * static_cast<size_t>(channels) +
          static_cast<size_t>(c)] = static_cast<uint8_t>(v < 255 ? v : 255);
      }
  return b;
}

// The same with alpha never 0 (a load clears the colour of fully transparent
// pixels), or 255 throughout.
inline Pixels seeded_rgba(int32_t w, int32_t h, uint32_t seed, bool opaque = false) {
  Pixels v = random_rgba(w, h, seed);
  for (size_t i = 3; i < v.size(); i += 4) v[i] = opaque ? 255 : static_cast<uint8_t>(v[i] | 1);
  return v;
}

inline Pixels solid_rgba(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Pixels v(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < v.size(); i += 4) {
    v[i] = r;
    v[i + 1] = g;
    v[i + 2] = b;
    v[i + 3] = a;
  }
  return v;
}

inline uint8_t* px(Pixels& img, int32_t w, int32_t x, int32_t y) {
  return &img[(static_cast<size_t>(y) * w + x) * 4];
}

// The four-order scan written out plainly: eight passes in the listed order
// over one image, each visiting P and handing the rule P, its neighbour Q one
// step along the pass axis and the diagonal D; `per_pass` runs before each
// pass. Images narrower or lower than 3 are left alone.
using PairRule = std::function<void(const uint8_t* p, uint8_t* q, const uint8_t* d)>;

inline void plain_four_order_scan(Pixels& img, int32_t w, int32_t h,
                                  const std::function<void()>& per_pass, const PairRule& rule) {
  if (w < 3 || h < 3) return;
  struct Pass {
    bool hor;
    int32_t x0, x1, dx, y0, y1, dy;
  } passes[8] = {
      {true, 0, w - 2, 1, 0, h - 2, 1},   {true, w - 1, 1, -1, h - 1, 1, -1},
      {true, w - 1, 1, -1, 1, h - 1, 1},  {true, 0, w - 2, 1, h - 1, 1, -1},
      {false, 0, w - 2, 1, 0, h - 2, 1},  {false, w - 1, 1, -1, h - 1, 1, -1},
      {false, w - 1, 1, -1, 0, h - 2, 1}, {false, 0, w - 2, 1, h - 1, 1, -1},
  };
  for (const Pass& ps : passes) {
    per_pass();
    for (int32_t y = ps.y0; y != ps.y1; y += ps.dy)
      for (int32_t x = ps.x0; x != ps.x1; x += ps.dx) {
        const int32_t qx = ps.hor ? x + ps.dx : x, qy = ps.hor ? y : y + ps.dy;
        rule(px(img, w, x, y), px(img, w, qx, qy), px(img, w, x + ps.dx, y + ps.dy));
      }
  }
}

}  // namespace fixtures
