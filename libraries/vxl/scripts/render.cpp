// Rendering of a parsed effect script into BGRA pixels: elements are drawn in
// file order, each composited over what is there with its colour's alpha
// (straight alpha), effects applied to the picture so far.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "libraries/vxl/scripts/script.h"

namespace vxl {
namespace {

// Composites colour c at coverage k (0..1) over pixel p.
void over(uint8_t* p, const Colour& c, double k) {
  const double sa = c.a / 255.0 * k;
  if (sa <= 0) return;
  const double da = p[3] / 255.0;
  const double oa = sa + da * (1 - sa);
  const uint8_t src[3] = {c.b, c.g, c.r};
  for (int i = 0; i < 3; ++i) p[i] = uint8_t((src[i] * sa + p[i] * da * (1 - sa)) / oa + 0.5);
  p[3] = uint8_t(oa * 255 + 0.5);
}

Colour mix(const Colour& a, const Colour& b, double t) {
  auto m = [&](uint8_t x, uint8_t y) { return uint8_t(x + (y - x) * t + (y >= x ? 0.5 : -0.5)); };
  return {m(a.b, b.b), m(a.g, b.g), m(a.r, b.r), m(a.a, b.a)};
}

// Integer hash of a seed and a position (deterministic noise).
uint32_t hash3(uint32_t seed, uint32_t x, uint32_t y) {
  uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// The pixels [x0, x1) x [y0, y1) of the picture an element can change.
struct ClipBox {
  int64_t x0, y0, x1, y1;
  uint64_t area() const { return uint64_t(x1 - x0) * uint64_t(y1 - y0); }
};

ClipBox clipped(double x0, double y0, double x1, double y1, int64_t w, int64_t h) {
  auto clamp = [](double v, int64_t hi) { return int64_t(std::clamp(v, 0.0, double(hi))); };
  ClipBox s{clamp(x0, w), clamp(y0, h), clamp(x1, w), clamp(y1, h)};
  if (s.x1 < s.x0) s.x1 = s.x0;
  if (s.y1 < s.y0) s.y1 = s.y0;
  return s;
}

ClipBox rect_span(const Element& e, int64_t w, int64_t h) {
  return clipped(std::min(e.n[0], e.n[2]), std::min(e.n[1], e.n[3]), std::max(e.n[0], e.n[2]),
                 std::max(e.n[1], e.n[3]), w, h);
}

// An ellipse reaches distance 1 (its rim), or 1 + soft / min(rx, ry) with a
// soft edge: the box of pixel centres within that reach, and one pixel more.
ClipBox ellipse_span(const Element& e, int64_t w, int64_t h) {
  const double cx = e.n[0], cy = e.n[1], rx = std::max(e.n[2], 1), ry = std::max(e.n[3], 1);
  const double reach = e.n[4] > 0 ? 1.0 + e.n[4] / std::min(rx, ry) : 1.0;
  return clipped(std::floor(cx - rx * reach - 0.5) - 1, std::floor(cy - ry * reach - 0.5) - 1,
                 std::ceil(cx + rx * reach) + 1, std::ceil(cy + ry * reach) + 1, w, h);
}

}  // namespace

uint64_t element_pixels(const Element& e, int32_t width, int32_t height) {
  switch (e.op) {
    case Op::Rect: return rect_span(e, width, height).area();
    case Op::Ellipse: return ellipse_span(e, width, height).area();
    default: return uint64_t(width) * uint64_t(height);
  }
}

uint64_t element_work(const Element& e, int32_t width, int32_t height) {
  const ElementCost c = element_cost(e);
  return c.fixed_ns + uint64_t(c.ps_per_pixel) * element_pixels(e, width, height) / 1000;
}

void render_script(const Script& s, uint8_t* px) {
  const int64_t w = s.width, h = s.height;
  std::memset(px, 0, size_t(w * h * 4));
  for (const Element& e : s.elements) {
    switch (e.op) {
      case Op::Fill:
        for (int64_t i = 0; i < w * h; ++i) {
          px[i * 4] = e.c0.b; px[i * 4 + 1] = e.c0.g; px[i * 4 + 2] = e.c0.r; px[i * 4 + 3] = e.c0.a;
        }
        break;
      case Op::Rect: {
        // Pixels whose centres lie in [x0, x1) x [y0, y1).
        const ClipBox r = rect_span(e, w, h);
        for (int64_t y = r.y0; y < r.y1; ++y)
          for (int64_t x = r.x0; x < r.x1; ++x) over(px + (y * w + x) * 4, e.c0, 1.0);
        break;
      }
      case Op::Ellipse: {
        // Centre, radii, and a soft edge of n[4] pixels fading outward.
        const double cx = e.n[0], cy = e.n[1], rx = std::max(e.n[2], 1), ry = std::max(e.n[3], 1);
        const double soft = e.n[4];
        const ClipBox r = ellipse_span(e, w, h);
        for (int64_t y = r.y0; y < r.y1; ++y)
          for (int64_t x = r.x0; x < r.x1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);  // 1 on the rim
            double k;
            if (soft <= 0) k = d <= 1.0 ? 1.0 : 0.0;
            else k = std::clamp((1.0 - d) * std::min(rx, ry) / soft + 1.0, 0.0, 1.0);
            if (k > 0) over(px + (y * w + x) * 4, e.c0, k);
          }
        break;
      }
      case Op::Linear: {
        const double ax = e.n[0], ay = e.n[1], bx = e.n[2] - ax, by = e.n[3] - ay;
        const double len2 = bx * bx + by * by;
        for (int64_t y = 0; y < h; ++y)
          for (int64_t x = 0; x < w; ++x) {
            const double t = len2 > 0 ? std::clamp(((x + 0.5 - ax) * bx + (y + 0.5 - ay) * by) / len2, 0.0, 1.0) : 0.0;
            over(px + (y * w + x) * 4, mix(e.c0, e.c1, t), 1.0);
          }
        break;
      }
      case Op::Radial: {
        const double cx = e.n[0], cy = e.n[1], r = std::max(e.n[2], 1);
        for (int64_t y = 0; y < h; ++y)
          for (int64_t x = 0; x < w; ++x) {
            const double t = std::min(1.0, std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r);
            over(px + (y * w + x) * 4, mix(e.c0, e.c1, t), 1.0);
          }
        break;
      }
      case Op::Noise: {
        // Grey noise of +-amount added to the colour channels.
        const int32_t amount = e.n[1];
        for (int64_t y = 0; y < h; ++y)
          for (int64_t x = 0; x < w; ++x) {
            const int32_t d = int32_t(hash3(uint32_t(e.n[0]), uint32_t(x), uint32_t(y)) % uint32_t(2 * amount + 1)) - amount;
            uint8_t* p = px + (y * w + x) * 4;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(p[c] + d, 0, 255));
          }
        break;
      }
      case Op::Effect:
        apply_effect(e.effect, e.values, px, s.width, s.height);
        break;
    }
  }
}

}  // namespace vxl
