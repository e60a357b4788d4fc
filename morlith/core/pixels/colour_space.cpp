#include "morlith/core/pixels/colour_space.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "libraries/isl/scratch.h"
#include "platform/threads/parallel.h"

namespace mrl {

namespace {

// Threads of the free-colour search, in pixels: a thread earns its 2 MiB set
// from 4 million pixels on (a 4000 x 3000 page takes about 8 ms on one thread).
constexpr par::Grain kUnusedColourGrain{1 << 22, 1 << 21};
// Threads of its first pass over the colours of blue 0, in pixels: about
// 0.15 ns a pixel on one thread (a 4000 x 3000 page in 2 ms), so a thread's
// wake-up pays from half a million pixels on.
constexpr par::Grain kBlueZeroGrain{1 << 20, 1 << 19};

// The lowest bit of a set of `words` 64-bit words that no pixel sets, or -1
// when every bit is set: each thread marks a share of the pixels in a
// cleared set of its own, mark(begin, end, set), and the sets are joined.
template <class Mark>
int32_t lowest_unmarked(uint64_t pixels, size_t words, par::Grain grain, Mark mark) {
  const int32_t threads = par::threads_for(int64_t(pixels), 1, grain);
  isl::ScratchLease lease(words * sizeof(uint64_t) * size_t(threads));
  if (!lease) throw std::bad_alloc();
  uint64_t* seen = lease.as<uint64_t>();
  std::fill(seen, seen + words * size_t(threads), uint64_t{0});
  par::for_ranges(int64_t(pixels), threads,
                  [&](int64_t b, int64_t e, int32_t slot) { mark(b, e, seen + words * size_t(slot)); });
  for (size_t w = 0; w < words; ++w) {
    uint64_t v = seen[w];
    for (int32_t t = 1; t < threads; ++t) v |= seen[words * size_t(t) + w];
    if (v != ~uint64_t{0}) return static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_one(v)));
  }
  return -1;
}

// The lowest colour of blue 0 (green x 256 + red) that no pixel has, or -1
// when the pixels have all 65536 of them. Blocks of 16 pixels without a
// pixel of blue 0 (most, in a picture) are passed over after one test.
int32_t lowest_unused_of_blue_zero(const uint8_t* rgba32, uint64_t pixels) {
  constexpr size_t kWords = size_t{1} << 10;  // 2^16 bits
  return lowest_unmarked(pixels, kWords, kBlueZeroGrain, [rgba32](int64_t b, int64_t e, uint64_t* set) {
    auto mark = [set](uint32_t px) {
      if ((px & 0x00FF0000u) == 0) set[(px & 0xFFFFu) >> 6] |= uint64_t{1} << (px & 63);
    };
    constexpr int64_t kBlock = 16;
    int64_t i = b;
    for (; i + kBlock <= e; i += kBlock) {
      uint32_t px[kBlock];
      std::memcpy(px, rgba32 + i * 4, sizeof px);
      bool any = false;
      for (int64_t k = 0; k < kBlock; ++k) any |= (px[k] & 0x00FF0000u) == 0;
      if (!any) continue;
      for (int64_t k = 0; k < kBlock; ++k) mark(px[k]);
    }
    for (; i < e; ++i) {
      uint32_t px;
      std::memcpy(&px, rgba32 + i * 4, 4);
      mark(px);
    }
  });
}

constexpr double kInv255Double = 1.0 / 255.0;

// trunc(v * 255) toward zero with the low 8 bits kept. Values whose product
// does not fit a 32-bit integer (and NaN) give 0 instead of an undefined
// conversion.
uint8_t unit_to_byte(double v) {
  const double t = v * 255.0;
  if (!(t > -2147483648.0 && t < 2147483648.0)) return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(t)) & 0xFFu);
}

// Same truncation, then limited to 0..255 (XYZ-to-RGB only).
uint8_t unit_to_byte_clamped(double v) {
  const double t = v * 255.0;
  if (!(t > 0.0)) return 0;  // negative or NaN
  if (t >= 255.0) return 255;
  return static_cast<uint8_t>(static_cast<int32_t>(t));
}

double hue_to_channel_d(double m1, double m2, double hue) {
  if (hue > 360.0) hue -= 360.0;
  else if (hue < 0.0) hue += 360.0;
  if (hue < 60.0) return m1 + (m2 - m1) * hue * (1.0 / 60.0);
  if (hue < 180.0) return m2;
  if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) * (1.0 / 60.0);
  return m1;
}

}  // namespace

void RGBToHSV(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v) {
  const double rf = r * kInv255Double, gf = g * kInv255Double, bf = b * kInv255Double;
  const double mx = std::max(rf, std::max(gf, bf));
  const double mn = std::min(rf, std::min(gf, bf));
  const double d = mx - mn;
  v = mx;
  if (d == 0.0) {
    h = -1.0;
    s = 0.0;
    return;
  }
  s = d / mx;
  double raw;
  if (rf == mx) raw = (gf - bf) / d;
  else if (gf != mx) raw = 4.0 + (rf - gf) / d;
  else raw = 2.0 + (bf - rf) / d;
  h = raw * 60.0;
  if (h < 0.0) h += 360.0;
}

void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b) {
  double rf, gf, bf;
  if (s == 0.0) {
    rf = gf = bf = v;
  } else {
    const double hp = (h == 360.0 ? 0.0 : h) * (1.0 / 60.0);
    const double fi = std::floor(hp);
    const double f = hp - fi;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // Hues outside 0..360 land in no sector and give (s, s, s).
    const int32_t i = (fi >= 0.0 && fi < 6.0) ? static_cast<int32_t>(fi) : -1;
    switch (i) {
      case 0: rf = v; gf = t; bf = p; break;
      case 1: rf = q; gf = v; bf = p; break;
      case 2: rf = p; gf = v; bf = t; break;
      case 3: rf = p; gf = q; bf = v; break;
      case 4: rf = t; gf = p; bf = v; break;
      case 5: rf = v; gf = p; bf = q; break;
      default: rf = gf = bf = s; break;
    }
  }
  r = unit_to_byte(rf);
  g = unit_to_byte(gf);
  b = unit_to_byte(bf);
}

void RGBToHSL(int32_t r, int32_t g, int32_t b, double& h, double& s, double& l) {
  const double rf = r * kInv255Double, gf = g * kInv255Double, bf = b * kInv255Double;
  const double mx = std::max(rf, std::max(gf, bf));
  const double mn = std::min(rf, std::min(gf, bf));
  const double d = mx - mn;
  l = (mx + mn) * 0.5;
  if (d == 0.0) {
    h = 0.0;
    s = 0.0;
    return;
  }
  s = (l < 0.5) ? d / (mx + mn) : d / (2.0 - mx - mn);
  const double dr = ((mx - rf) * (1.0 / 6.0) + d * 0.5) / d;
  const double dg = ((mx - gf) * (1.0 / 6.0) + d * 0.5) / d;
  const double db = ((mx - bf) * (1.0 / 6.0) + d * 0.5) / d;
  double fr;
  if (rf == mx) fr = db - dg;
  else if (gf == mx) fr = (1.0 / 3.0) + dr - db;
  else fr = (2.0 / 3.0) + dg - dr;
  if (fr < 0.0) fr += 1.0;
  if (fr > 1.0) fr -= 1.0;
  h = fr * 360.0;
}

void HSLToRGB(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (s == 0.0) {
    r = g = b = unit_to_byte(l);
    return;
  }
  const double m2 = (l < 0.5) ? l * (1.0 + s) : (l + s) - l * s;
  const double m1 = 2.0 * l - m2;
  r = unit_to_byte(hue_to_channel_d(m1, m2, h + 120.0));
  g = unit_to_byte(hue_to_channel_d(m1, m2, h));
  b = unit_to_byte(hue_to_channel_d(m1, m2, h - 120.0));
}

void RGBToHSLf(float r, float g, float b, float& h, float& s, float& l) {
  const float mx = std::max(r, std::max(g, b));
  const float mn = std::min(r, std::min(g, b));
  const float d = mx - mn;
  l = (mx + mn) * 0.5f;
  if (d == 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = (l < 0.5f) ? d / (mx + mn) : d / (2.0f - mx - mn);
  constexpr float kSixth = 0.16666667f;
  const float dr = ((mx - r) * kSixth + d * 0.5f) / d;
  const float dg = ((mx - g) * kSixth + d * 0.5f) / d;
  const float db = ((mx - b) * kSixth + d * 0.5f) / d;
  float fr;
  if (r == mx) fr = db - dg;
  else if (g == mx) fr = (1.0f / 3.0f) + dr - db;
  else fr = (2.0f / 3.0f) + dg - dr;
  if (fr < 0.0f) fr += 1.0f;
  if (fr > 1.0f) fr -= 1.0f;
  h = fr * 360.0f;
}

float HueToChannel(float m1, float m2, float hue) {
  if (hue > 360.0f) hue -= 360.0f;
  else if (hue < 0.0f) hue += 360.0f;
  if (hue < 60.0f) return m1 + (m2 - m1) * hue * (1.0f / 60.0f);
  if (hue < 180.0f) return m2;
  if (hue < 240.0f) return m1 + (m2 - m1) * (240.0f - hue) * (1.0f / 60.0f);
  return m1;
}

void HSLToRGBf(float h, float s, float l, float& r, float& g, float& b) {
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  const float m2 = (l < 0.5f) ? l * (1.0f + s) : (l + s) - l * s;
  const float m1 = 2.0f * l - m2;
  r = HueToChannel(m1, m2, h + 120.0f);
  g = HueToChannel(m1, m2, h);
  b = HueToChannel(m1, m2, h - 120.0f);
}

void RGBToXYZ(int32_t r, int32_t g, int32_t b, double& x, double& y, double& z) {
  auto linear = [](int32_t byte) {
    double c = byte * kInv255Double;
    c = (c > 0.04045) ? std::pow((c + 0.055) * (1.0 / 1.055), 2.4) : c * (1.0 / 12.92);
    return c * 100.0;
  };
  const double R = linear(r), G = linear(g), B = linear(b);
  x = std::max(0.0, 0.4124 * R + 0.3576 * G + 0.1805 * B);
  y = std::max(0.0, 0.2126 * R + 0.7152 * G + 0.0722 * B);
  z = std::max(0.0, 0.0193 * R + 0.1192 * G + 0.9505 * B);
}

void XYZToRGB(double x, double y, double z, uint8_t& r, uint8_t& g, uint8_t& b) {
  x *= 0.01;
  y *= 0.01;
  z *= 0.01;
  auto gamma = [](double v) { return (v > 0.0031308) ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v; };
  r = unit_to_byte_clamped(gamma(3.2406 * x - 1.5372 * y - 0.4986 * z));
  g = unit_to_byte_clamped(gamma(-0.9689 * x + 1.8758 * y + 0.0415 * z));
  b = unit_to_byte_clamped(gamma(0.0557 * x - 0.204 * y + 1.057 * z));
}

void XYZToLab(double x, double y, double z, double& l, double& a, double& bb) {
  auto f = [](double t) { return (t > 0.008856) ? std::pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0; };
  const double fx = f(x / 95.047), fy = f(y * 0.01), fz = f(z / 108.883);
  l = 116.0 * fy - 16.0;
  a = 500.0 * (fx - fy);
  bb = 200.0 * (fy - fz);
}

void LabToXYZ(double l, double a, double bb, double& x, double& y, double& z) {
  const double fy = (l + 16.0) * (1.0 / 116.0);
  const double fx = fy + a * 0.002;
  const double fz = fy - bb * 0.005;
  auto t = [](double f) {
    const double f3 = f * f * f;
    return (f3 > 0.008856) ? f3 : (f - 16.0 / 116.0) * (1.0 / 7.787);
  };
  x = std::max(0.0, t(fx) * 95.047);
  y = std::max(0.0, t(fy) * 100.0);
  z = std::max(0.0, t(fz) * 108.883);
}

void RGBToLab(int32_t r, int32_t g, int32_t b, double& l, double& a, double& bb) {
  double x, y, z;
  RGBToXYZ(r, g, b, x, y, z);
  XYZToLab(x, y, z, l, a, bb);
}

void LabToRGB(double l, double a, double bb, uint8_t& r, uint8_t& g, uint8_t& b) {
  double x, y, z;
  LabToXYZ(l, a, bb, x, y, z);
  XYZToRGB(x, y, z, r, g, b);
}

void CMYToRGB(double c, double m, double y, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = unit_to_byte(1.0 - c);
  g = unit_to_byte(1.0 - m);
  b = unit_to_byte(1.0 - y);
}

void CMYToCMYK(double c, double m, double y, double& oc, double& om, double& oy, double& k) {
  const double kk = std::min(std::min(c, m), std::min(y, 1.0));
  if (kk != 1.0) {
    oc = (c - kk) / (1.0 - kk);
    om = (m - kk) / (1.0 - kk);
    oy = (y - kk) / (1.0 - kk);
  } else {
    oc = om = oy = 0.0;
  }
  k = kk;
}

void RGBToCMYK(int32_t r, int32_t g, int32_t b, double& c, double& m, double& y, double& k) {
  CMYToCMYK(1.0 - r * kInv255Double, 1.0 - g * kInv255Double, 1.0 - b * kInv255Double, c, m, y, k);
}

void CMYKToRGB(double c, double m, double y, double k, uint8_t& r, uint8_t& g, uint8_t& b) {
  CMYToRGB(k + (1.0 - k) * c, k + (1.0 - k) * m, k + (1.0 - k) * y, r, g, b);
}

int32_t find_unused_color(const uint8_t* rgba32, uint64_t pixels) {
  if (!rgba32) return 0;
  // The colours of blue 0 come first in the order: a gap among them is the
  // answer, found without the whole set.
  if (const int32_t c = lowest_unused_of_blue_zero(rgba32, pixels); c >= 0) return c;
  // One bit per colour, indexed by blue * 65536 + green * 256 + red: the index
  // is the result, and the lowest clear bit is the first gap in the order blue
  // slowest, red fastest. 2^24 bits = 2 MiB a set.
  constexpr size_t kWords = size_t{1} << 18;
  const int32_t c =
      lowest_unmarked(pixels, kWords, kUnusedColourGrain, [rgba32](int64_t b, int64_t e, uint64_t* set) {
        uint32_t last = ~uint32_t{0};  // a run of one colour sets its bit once
        for (int64_t i = b; i < e; ++i) {
          const uint8_t* p = rgba32 + i * 4;
          const uint32_t key = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
          if (key == last) continue;
          last = key;
          set[key >> 6] |= uint64_t{1} << (key & 63);
        }
      });
  return c >= 0 ? c : kNoUnusedColor;
}

int32_t FindUnusedColor(const uint8_t* rgba32) {
  return find_unused_color(rgba32, pixel_count(g_page.width, g_page.height));
}

}  // namespace mrl
