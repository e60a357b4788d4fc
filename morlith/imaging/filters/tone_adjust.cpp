#include "morlith/imaging/filters/tone_adjust.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "platform/threads/parallel.h"

namespace mrl {

float saturation_factor(double pct) {
  const double s = pct;
  return static_cast<float>(s > 50.0 ? 1.0 + (s - 50.0) * 0.04 : s * 0.06 - 2.0);
}

float hyper_saturation_factor(double pct) {
  const double s = pct;
  return static_cast<float>(s > 50.0 ? 1.0 + (s - 50.0) * 0.18 : s * 0.22 - 10.0);
}

namespace {

// A pixel through a colour model in double costs 20-50 ns: rows run in
// parallel from 16384 pixels on, at least 4096 pixels a thread
// (bench/threads_bench.cpp).
constexpr par::Grain kAdjustGrain{1 << 14, 1 << 12};

double wrap_hue(double h) {
  h = std::fmod(h, 360.0);
  return h < 0.0 ? h + 360.0 : h;
}

// One shift through a colour model: to_model(r, g, b, h, s, x) gives the hue
// (-1 or 0 for grey), saturation and lightness / value; from_model goes back.
template <class To, class From>
void adjust_buffer(uint8_t* px, int32_t w, int32_t h, int32_t dh, int32_t ds, int32_t dx,
                   To to_model, From from_model) {
  if (!caller_block_ok(px, w, h, 4)) return;
  const double sat_shift = ds * 0.01, x_shift = dx * 0.01;
  const int64_t rows = h, cols = w;
  par::for_each(rows, cols, kAdjustGrain, [&](int64_t y) {
    uint8_t* p = px + y * cols * 4;
    // Neighbouring pixels often share a colour: keep the last result.
    uint8_t last_in[3] = {0, 0, 0}, last_out[3] = {0, 0, 0};
    bool have_last = false;
    for (int64_t x = 0; x < cols; ++x, p += 4) {
      if (have_last && std::memcmp(p, last_in, 3) == 0) {
        std::memcpy(p, last_out, 3);
        continue;
      }
      std::memcpy(last_in, p, 3);
      double hue, s, v;
      to_model(p[0], p[1], p[2], hue, s, v);
      if (p[0] == p[1] && p[1] == p[2]) {
        hue = 0.0;
        s = 0.0;
      } else {
        hue = wrap_hue(hue + dh);
        s = std::clamp(s + sat_shift, 0.0, 1.0);
      }
      v = std::clamp(v + x_shift, 0.0, 1.0);
      from_model(hue, s, v, p[0], p[1], p[2]);
      std::memcpy(last_out, p, 3);
      have_last = true;
    }
  });
}

}  // namespace

void hsl_adjust_buffer(uint8_t* rgba32, int32_t w, int32_t h, int32_t hue_shift,
                       int32_t saturation_shift, int32_t lightness_shift) {
  adjust_buffer(rgba32, w, h, hue_shift, saturation_shift, lightness_shift, RGBToHSL, HSLToRGB);
}

void hsv_adjust_buffer(uint8_t* rgba32, int32_t w, int32_t h, int32_t hue_shift,
                       int32_t saturation_shift, int32_t value_shift) {
  adjust_buffer(rgba32, w, h, hue_shift, saturation_shift, value_shift, RGBToHSV, HSVToRGB);
}

void levels_auto_range(const uint64_t hist[256], uint64_t pixels, int32_t& lo, int32_t& hi) {
  const uint64_t t = pixels / 100;
  lo = 0;
  hi = 255;
  uint64_t sum = 0;
  for (int32_t v = 0; v <= 254; ++v) {
    sum += hist[v];
    if (sum > t) {
      lo = v;
      break;
    }
  }
  sum = 0;
  for (int32_t v = 254; v >= 0; --v) {
    sum += hist[v];
    if (sum > t) {
      hi = v;
      break;
    }
  }
}

void levels_input_table(int32_t lo, int32_t hi, uint8_t table[256]) {
  lo = std::clamp(lo, 0, 255);
  hi = std::clamp(hi, 0, 255);
  if (hi < lo) {
    for (int32_t v = 0; v < 256; ++v) table[v] = v < lo ? 0 : 255;
    return;
  }
  const int32_t mid = lo + (hi - lo) / 2;
  for (int32_t v = 0; v < lo; ++v) table[v] = 0;
  for (int32_t v = lo; v < mid; ++v) table[v] = static_cast<uint8_t>((v - lo) * 127 / (mid - lo));
  // Where the first ramp left off: 127 after a ramp of any length, 0 after none.
  const int32_t base = mid > lo ? 127 : 0;
  for (int32_t v = mid; v < hi; ++v)
    table[v] = static_cast<uint8_t>(std::min(255, base + (v - mid) * 127 / (hi - mid)));
  for (int32_t v = hi; v < 256; ++v) table[v] = 255;
}

void levels_output_table(int32_t ol, int32_t oh, uint8_t table[256]) {
  ol = std::clamp(ol, 0, 255);
  oh = std::clamp(oh, 0, 255);
  const int32_t span = oh - ol;
  for (int32_t v = 0; v < 256; ++v) {
    // floor(v x span / 255): the ramp's value truncated, also when it falls.
    const int32_t num = v * span;
    const int32_t step = num >= 0 ? num / 255 : -((-num + 254) / 255);
    table[v] = static_cast<uint8_t>(std::clamp(ol + step, 0, 255));
  }
}

}  // namespace mrl
