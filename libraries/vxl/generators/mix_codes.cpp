// The mix codes of the generator effects, one table row each: how a drawn
// colour combines with the picture's colour, and where it may draw.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "libraries/vxl/generators/generator_canvas.h"

namespace vxl {
namespace {

// d x s / 255, rounded.
int32_t mul255(int32_t d, int32_t s) { return (d * s + 127) / 255; }

using Channel = int32_t (*)(int32_t d, int32_t s);
// Whole-pixel modes see the three channels at once (B, G, R).
using Pixel = void (*)(const uint8_t d[3], const uint8_t s[3], uint8_t m[3]);

enum class Where : uint8_t { anywhere, over_content, where_empty };

struct MixRow {
  int32_t code;
  Channel channel;  // null: the pixel function
  Pixel pixel;
  Where where;
};

int32_t normal(int32_t, int32_t s) { return s; }
int32_t add(int32_t d, int32_t s) { return std::min(255, d + s); }
int32_t middle(int32_t d, int32_t s) { return (d + s + 1) / 2; }
int32_t screen(int32_t d, int32_t s) { return 255 - mul255(255 - d, 255 - s); }
int32_t overlay(int32_t d, int32_t s) { return d < 128 ? mul255(2 * d, s) : 255 - mul255(2 * (255 - d), 255 - s); }
int32_t subtract(int32_t d, int32_t s) { return std::max(0, d - s); }
int32_t difference(int32_t d, int32_t s) { return std::abs(d - s); }
int32_t multiply(int32_t d, int32_t s) { return mul255(d, s); }
int32_t lighten(int32_t d, int32_t s) { return std::max(d, s); }
int32_t darken(int32_t d, int32_t s) { return std::min(d, s); }
int32_t bit_and(int32_t d, int32_t s) { return d & s; }
int32_t bit_xor(int32_t d, int32_t s) { return d ^ s; }
int32_t bit_or(int32_t d, int32_t s) { return d | s; }

int32_t luminance(const uint8_t c[3]) { return (c[0] * 29 + c[1] * 150 + c[2] * 77 + 128) >> 8; }
int32_t value_of(const uint8_t c[3]) { return std::max({c[0], c[1], c[2]}); }

// Darkens the picture by the drawn colour's darkness: D x luminance(S) / 255.
void shade(const uint8_t d[3], const uint8_t s[3], uint8_t m[3]) {
  const int32_t l = luminance(s);
  for (int i = 0; i < 3; ++i) m[i] = uint8_t(mul255(d[i], l));
}

// The picture's hue and saturation at the drawn colour's value (HSV).
void value(const uint8_t d[3], const uint8_t s[3], uint8_t m[3]) {
  const int32_t vd = value_of(d), vs = value_of(s);
  for (int i = 0; i < 3; ++i) m[i] = uint8_t(vd == 0 ? vs : (d[i] * vs + vd / 2) / vd);
}

// The drawn colour's hue and saturation at the picture's value (HSV).
void color(const uint8_t d[3], const uint8_t s[3], uint8_t m[3]) {
  const int32_t vd = value_of(d), vs = value_of(s);
  for (int i = 0; i < 3; ++i) m[i] = uint8_t(vs == 0 ? vd : (s[i] * vd + vs / 2) / vs);
}

constexpr MixRow kMixes[] = {
    {kMixAdd, add, nullptr, Where::anywhere},
    {kMixMiddle, middle, nullptr, Where::anywhere},
    {kMixScreen, screen, nullptr, Where::anywhere},
    {kMixOverlay, overlay, nullptr, Where::anywhere},
    {kMixSubtract, subtract, nullptr, Where::anywhere},
    {kMixDifference, difference, nullptr, Where::anywhere},
    {kMixMultiply, multiply, nullptr, Where::anywhere},
    {kMixLighten, lighten, nullptr, Where::anywhere},
    {kMixDarken, darken, nullptr, Where::anywhere},
    {kMixShade, nullptr, shade, Where::anywhere},
    {kMixValue, nullptr, value, Where::anywhere},
    {kMixColor, nullptr, color, Where::anywhere},
    {kMixNormal, normal, nullptr, Where::anywhere},
    {kMixAnd, bit_and, nullptr, Where::anywhere},
    {kMixXor, bit_xor, nullptr, Where::anywhere},
    {kMixOr, bit_or, nullptr, Where::anywhere},
    {kMixOvercolor, normal, nullptr, Where::over_content},
    {kMixSkipcolor, normal, nullptr, Where::where_empty},
};
static_assert(sizeof(kMixes) / sizeof(kMixes[0]) == kMixSkipcolor + 1);

const MixRow& mix_row(int32_t code) {
  return code >= 0 && code <= kMixSkipcolor ? kMixes[code] : kMixes[kMixNormal];
}

}  // namespace

void mix_pixel(uint8_t* p, const uint8_t s[3], int32_t code, float coverage) {
  const MixRow& row = mix_row(code);
  const float ad = p[3] / 255.0f;
  float c = std::clamp(coverage, 0.0f, 1.0f);
  if (row.where == Where::over_content) c *= ad;
  if (row.where == Where::where_empty) c *= 1.0f - ad;
  if (c <= 0.0f) return;
  uint8_t m[3];
  if (row.channel)
    for (int i = 0; i < 3; ++i) m[i] = uint8_t(row.channel(p[i], s[i]));
  else
    row.pixel(p, s, m);
  if (c >= 1.0f && p[3] == 255) {  // the general rule below gives exactly M here
    for (int i = 0; i < 3; ++i) p[i] = m[i];
    return;
  }
  const float ao = c + ad * (1.0f - c);
  for (int i = 0; i < 3; ++i) {
    const float drawn = (1.0f - ad) * s[i] + ad * m[i];
    const float out = (c * drawn + ad * (1.0f - c) * p[i]) / ao;
    p[i] = uint8_t(std::clamp(out + 0.5f, 0.0f, 255.0f));
  }
  p[3] = uint8_t(std::clamp(ao * 255.0f + 0.5f, 0.0f, 255.0f));
}

}  // namespace vxl
