// Brush values set between dabs: the exports of the one-value settings
// (stored through kBrushSettings), and the setters that take several values
// or depend on the page: colour and banks, size and scale map, rotation, the
// mix code and the one-shot flags.
#include <algorithm>
#include <cmath>

#include "morlith.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/brush_settings.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"

namespace mrl {

namespace {
// 8-bit channel to 16 bits, kept modulo 65536 (so 256 gives 0).
uint16_t shifted_channel(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) << 8); }
}  // namespace

void set_color(int32_t r, int32_t g, int32_t b) {
  g_brush.color[0] = shifted_channel(r);
  g_brush.color[1] = shifted_channel(g);
  g_brush.color[2] = shifted_channel(b);
  g_brush.color[3] = 0xFFFF;
}

void set_color16(int32_t r, int32_t g, int32_t b) {
  g_brush.color[0] = static_cast<uint16_t>(r);
  g_brush.color[1] = static_cast<uint16_t>(g);
  g_brush.color[2] = static_cast<uint16_t>(b);
  g_brush.color[3] = 0xFFFF;
}

void set_color_banks(const int32_t rgb[12]) {
  for (int i = 0; i < 4; ++i) {
    g_brush.banks.red[i] = shifted_channel(rgb[3 * i]);
    g_brush.banks.green[i] = shifted_channel(rgb[3 * i + 1]);
    g_brush.banks.blue[i] = shifted_channel(rgb[3 * i + 2]);
    g_brush.banks.alpha[i] = 0xFFFF;
  }
}

// The shape plane is N x N and the scale map has 999 entries.
int32_t max_brush_size() { return std::clamp(g_page.max_dab, 0, kScaleMapSize); }

void set_size(int32_t size) {
  size = std::clamp(size, 0, max_brush_size());
  g_brush.size = size;
  g_brush.scaled_size = size;
  for (int32_t i = 0; i < size; ++i) g_brush.scale_map[i] = i;
}

void set_scale_size(int32_t n) {
  const int32_t size = g_brush.size;
  if (n < 1) n = 1;
  if (n > size) n = size;
  if (n > kScaleMapSize) n = kScaleMapSize;
  g_brush.scaled_size = n;
  if (n <= 0) return;
  // Each stamped row samples the middle of its step through the shape.
  const float step = static_cast<float>(size) / static_cast<float>(n);
  float pos = step * 0.5f;
  for (int32_t i = 0; i < n; ++i) {
    g_brush.scale_map[i] = std::clamp(static_cast<int32_t>(pos), 0, size - 1);
    pos += step;
  }
}

void set_rotate_brush_mode(int32_t flag, int32_t degrees) {
  g_brush.rotate_mode = flag_byte(flag);
  g_brush.rotate_angle = degrees;
  const float rad = static_cast<float>(degrees) * (1.0f / 180.0f) * 3.14159f;
  g_brush.rotate_radians = rad;
  g_brush.rotate_sin = std::sin(rad);
  g_brush.rotate_cos = std::cos(rad);
}

void set_mix_mode(int32_t code, int32_t amount) {
  g_brush.mix.code = code;
  g_brush.mix.amount = amount;
  // 64-bit: any amount the caller passes has its complement.
  g_brush.mix.inverse = static_cast<int32_t>(std::clamp<int64_t>(256 - int64_t{amount}, INT32_MIN, INT32_MAX));
  const double x = (static_cast<double>(amount) - 127.0) / 127.0;
  g_brush.mix.shift = static_cast<int32_t>(x * 16.0);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_SetColor(int32_t r, int32_t g, int32_t b) { set_color(r, g, b); }
void MRL_SetColor16(int32_t r, int32_t g, int32_t b) { set_color16(r, g, b); }

void MRL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1,
                       int32_t r2, int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
  const int32_t rgb[12] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3};
  set_color_banks(rgb);
}

void MRL_SetSize(int32_t size) { set_size(size); }
void MRL_SetScaleSize(int32_t n) { set_scale_size(n); }
// A grain byte (0..255) above the threshold is skipped: thresholds below -1
// and above 255 act as -1 and 255.
void MRL_SetDensity(int32_t density) { set_brush_value(BrushValue::density, density); }
void MRL_SetAlpha(int32_t percent) { set_brush_value(BrushValue::alpha, percent); }
void MRL_SetColorVary(int32_t range) { set_brush_value(BrushValue::color_vary, range); }
void MRL_SetAlphaLocked(int32_t flag) { set_brush_value(BrushValue::alpha_locked, flag); }
void MRL_SetColorLocked(int32_t flag) { set_brush_value(BrushValue::color_locked, flag); }
void MRL_SetBlobLocked(int32_t flag) { set_brush_value(BrushValue::blob_locked, flag); }
void MRL_SetAlphaLevel(int32_t level) { set_brush_value(BrushValue::alpha_level, level); }
void MRL_SetImageBrushMode(int32_t flag) { set_brush_value(BrushValue::image_brush_mode, flag); }
void MRL_SetSolidBrushMode(int32_t flag) { set_brush_value(BrushValue::solid_brush_mode, flag); }
void MRL_SetRotateBrushMode(int32_t flag, int32_t degrees) { set_rotate_brush_mode(flag, degrees); }
void MRL_SetBlendStrength(int32_t strength) { set_brush_value(BrushValue::blend_strength, strength); }
void MRL_SetBlendPrimaryColorStrength(int32_t strength) {
  set_brush_value(BrushValue::primary_strength, strength);
}
void MRL_SetBlendRemix(int32_t flag) { set_brush_value(BrushValue::remix, flag); }
void MRL_SetMixMode(int32_t code, int32_t amount) { set_mix_mode(code, amount); }
void MRL_SetTracingMode(int32_t flag) { set_brush_value(BrushValue::tracing, flag); }
void MRL_TempDisableBlend(void) { g_brush.blend_disabled = 1; }
void MRL_SetEraseModeOn(void) { g_brush.erase = 1; }
void MRL_DecDrawingLength(void) {
  if (g_brush.grain_countdown > INT32_MIN) g_brush.grain_countdown -= 1;
}
void MRL_SetPixColorVary(int32_t amount) { set_brush_value(BrushValue::pix_color_vary, amount); }
void MRL_SetPixLumVary(int32_t amount) { set_brush_value(BrushValue::pix_lum_vary, amount); }
void MRL_SetShapeBlur(int32_t blur) { set_brush_value(BrushValue::shape_blur, blur); }

}  // extern "C"
