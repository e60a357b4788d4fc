// Histograms of brightness, of single channels and of HSL lightness, and the
// equalisation and stretch tables built from them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/tone_effects.h"
#include "libraries/isl/tones/tone_pixels.h"

namespace {

using Histogram = uint64_t[256];

// Counts `value(pixel)` over the image; large images in bands of rows, one
// histogram a thread, summed at the end.
template <class F>
void count(const uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row, F&& value,
           Histogram out) {
  std::memset(out, 0, sizeof(Histogram));
  const int32_t threads = par::threads_for(h, w * bpp, isl::kByteGrain);
  std::vector<uint64_t> local(size_t(threads) * 256, 0);
  par::for_ranges(h, threads, [&](int64_t y0, int64_t y1, int32_t slot) {
    uint64_t* mine = local.data() + size_t(slot) * 256;
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* p = img + y * row;
      for (int64_t x = 0; x < w; ++x, p += bpp) ++mine[value(p)];
    }
  });
  for (int32_t t = 0; t < threads; ++t)
    for (int v = 0; v < 256; ++v) out[v] += local[size_t(t) * 256 + size_t(v)];
}

// Equalisation of the band lo..hi: a value v inside it goes to
// lo + (cdf(v) - cdf(first)) (hi - lo) / (n - cdf(first)), rounded, where the
// counts run over the band only and `first` is its lowest occupied value.
// Values outside the band, and bands holding one value, stay.
void equalise_table(const Histogram hist, int32_t lo, int32_t hi, uint8_t t[256]) {
  if (lo > hi) std::swap(lo, hi);
  lo = std::clamp(lo, 0, 255);
  hi = std::clamp(hi, 0, 255);
  for (int v = 0; v < 256; ++v) t[v] = uint8_t(v);
  uint64_t n = 0, first = 0;
  for (int v = lo; v <= hi; ++v) {
    if (n == 0) first = hist[v];
    n += hist[v];
  }
  const uint64_t span = n - first;
  if (span == 0) return;
  uint64_t cdf = 0;
  const uint64_t range = uint64_t(hi - lo);
  for (int v = lo; v <= hi; ++v) {
    cdf += hist[v];
    if (cdf == 0) continue;
    const uint64_t num = (cdf - first) * range * 2 + span;
    t[v] = uint8_t(lo + int32_t(num / (2 * span)));
  }
}

// The values at two percentiles: lo is the first value whose cumulative count
// exceeds low% of n, hi the first whose cumulative count reaches high% of n.
// Fills a linear stretch of lo..hi onto 0..255; false (table untouched) when
// the values are not rising.
bool stretch_table(const Histogram hist, double low, double high, uint8_t t[256]) {
  low = std::isnan(low) ? 0.0 : std::clamp(low, 0.0, 100.0);
  high = std::isnan(high) ? 100.0 : std::clamp(high, 0.0, 100.0);
  uint64_t n = 0;
  for (int v = 0; v < 256; ++v) n += hist[v];
  const double low_count = double(n) * low / 100.0, high_count = double(n) * high / 100.0;
  int32_t lo = -1, hi = -1;
  uint64_t cum = 0;
  for (int v = 0; v < 256; ++v) {
    cum += hist[v];
    if (lo < 0 && double(cum) > low_count) lo = v;
    if (hi < 0 && double(cum) >= high_count && cum > 0) hi = v;
  }
  if (lo < 0 || hi <= lo) return false;
  for (int v = 0; v < 256; ++v) {
    const int32_t d = std::clamp(v - lo, 0, hi - lo);
    t[v] = uint8_t((d * 255 * 2 + (hi - lo)) / (2 * (hi - lo)));
  }
  return true;
}

bool identity(const uint8_t t[256]) {
  for (int v = 0; v < 256; ++v)
    if (t[v] != v) return false;
  return true;
}

// Colour channels of channel_mask move by table[Y] - Y of their pixel's
// brightness Y.
void shift_by_brightness(uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                         const uint8_t t[256], uint32_t channel_mask) {
  const int32_t colours = isl::colour_channels(bpp);
  isl::for_rows(img, h, row, w * bpp, [&](uint8_t* p, int64_t) {
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const int32_t y = isl::brightness_of(p, bpp);
      const int32_t d = t[y] - y;
      if (d == 0) continue;
      for (int32_t c = 0; c < colours; ++c)
        if (channel_mask & (1u << c)) p[c] = isl::clamp_byte(p[c] + d);
    }
  });
}

void brightness_histogram(const uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                          Histogram hist) {
  count(img, w, h, bpp, row, [bpp](const uint8_t* p) { return isl::brightness_of(p, bpp); },
        hist);
}

// ---- HSL lightness, in double on unit values ----

inline int32_t lightness_of(const uint8_t* p) {
  const int32_t mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
  return (mx + mn) / 2;
}

double hue_channel(double m1, double m2, double hue) {
  if (hue < 0) hue += 1;
  if (hue > 1) hue -= 1;
  if (hue * 6 < 1) return m1 + (m2 - m1) * hue * 6;
  if (hue * 2 < 1) return m2;
  if (hue * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6;
  return m1;
}

// Gives the pixel HSL lightness l (0..1), keeping its hue and saturation.
void set_lightness(uint8_t* p, double l) {
  const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double d = mx - mn;
  if (d == 0.0) {
    p[0] = p[1] = p[2] = isl::round_byte(l * 255.0);
    return;
  }
  const double l0 = (mx + mn) / 2;
  const double s = l0 < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  double hue = mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d;
  hue /= 6;
  if (hue < 0) hue += 1;
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  p[0] = isl::round_byte(hue_channel(m1, m2, hue + 1.0 / 3.0) * 255.0);
  p[1] = isl::round_byte(hue_channel(m1, m2, hue) * 255.0);
  p[2] = isl::round_byte(hue_channel(m1, m2, hue - 1.0 / 3.0) * 255.0);
}

}  // namespace

extern "C" {

int32_t is5_GetBrightnessHistogram(const uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                   int32_t row, uint64_t* hist, int32_t mode) {
  if (!hist || mode != 2 || !isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  brightness_histogram(img, w, h, bpp, row, hist);
  return 1;
}

int32_t IS40_HistogramEqualizeImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    int32_t lo, int32_t hi, uint32_t channel_mask) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  uint8_t tables[4][256];
  const uint8_t* use[4] = {};
  for (int32_t c = 0; c < bpp; ++c) {
    if (!(channel_mask & (1u << c))) continue;
    Histogram hist;
    count(img + c, w, h, bpp, row, [](const uint8_t* p) { return *p; }, hist);
    equalise_table(hist, lo, hi, tables[c]);
    if (!identity(tables[c])) use[c] = tables[c];
  }
  isl::apply_tables(img, w, h, bpp, row, use);
  return 1;
}

int32_t IS40_BrightnessHistogramEqualizeImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                              int32_t row, int32_t lo, int32_t hi,
                                              uint32_t channel_mask) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  Histogram hist;
  brightness_histogram(img, w, h, bpp, row, hist);
  uint8_t t[256];
  equalise_table(hist, lo, hi, t);
  if (!identity(t)) shift_by_brightness(img, w, h, bpp, row, t, channel_mask);
  return 1;
}

int32_t IS40_HistogramStretchImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                   double low, double high, uint32_t, uint32_t channel_mask) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  uint8_t tables[4][256];
  const uint8_t* use[4] = {};
  for (int32_t c = 0; c < bpp; ++c) {
    if (!(channel_mask & (1u << c))) continue;
    Histogram hist;
    count(img + c, w, h, bpp, row, [](const uint8_t* p) { return *p; }, hist);
    if (stretch_table(hist, low, high, tables[c]) && !identity(tables[c])) use[c] = tables[c];
  }
  isl::apply_tables(img, w, h, bpp, row, use);
  return 1;
}

int32_t IS40_BrightnessHistogramStretchImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                             int32_t row, double low, double high, uint32_t,
                                             uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  Histogram hist;
  brightness_histogram(img, w, h, bpp, row, hist);
  uint8_t t[256];
  if (stretch_table(hist, low, high, t) && !identity(t))
    shift_by_brightness(img, w, h, bpp, row, t, 7);
  return 1;
}

int32_t IS3BrightnessHistogramStretchImageInHSL(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                                int32_t row, double low, double high, uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, false)) return 0;
  Histogram hist;
  count(img, w, h, bpp, row, lightness_of, hist);
  uint8_t t[256];
  if (!stretch_table(hist, low, high, t) || identity(t)) return 1;
  isl::for_rows(img, h, row, int64_t(w) * bpp, [&](uint8_t* p, int64_t) {
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const int32_t l = lightness_of(p);
      if (t[l] != l) set_lightness(p, t[l] / 255.0);
    }
  });
  return 1;
}

}  // extern "C"
