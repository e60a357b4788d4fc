// Alpha operations on layers and on packed RGBA32 buffers (bytes R, G, B, A).
#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/caller_buffers.h"

namespace mrl {

namespace {

// Calls f(pixel) for every RGBA64 pixel of the record's own plane.
template <class F>
void each_pixel(LayerRecord& rec, F f) {
  const uint64_t n = pixel_count(rec.width, rec.height);
  uint16_t* p = rec.pixels;
  for (uint64_t i = 0; i < n; ++i) f(p + i * 4);
}

// Calls f(pixel) for every RGBA32 pixel of a packed w x h buffer.
template <class F>
void each_pixel32(uint8_t* buf, int64_t w, int64_t h, F f) {
  if (!caller_block_ok(buf, w, h, 4)) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) f(buf + i * 4);
}

}  // namespace

void invert_alpha(int32_t slot) {
  LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return;
  each_pixel(*rec, [](uint16_t* p) { p[3] = static_cast<uint16_t>(0xFFFF - p[3]); });
}

void invert_alpha_rgba32(uint8_t* page_buffer) {
  each_pixel32(page_buffer, g_page.width, g_page.height,
               [](uint8_t* p) { p[3] = static_cast<uint8_t>(255 - p[3]); });
}

void set_layer_alpha(int32_t slot, uint16_t alpha) {
  LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return;
  each_pixel(*rec, [alpha](uint16_t* p) { p[3] = alpha; });
}

void normalize_layer_alpha(int32_t slot) {
  LayerRecord* rec = slot_with_plane(slot);
  if (!rec || is_alpha_mode(rec->mode)) return;
  const uint32_t opacity = rec->opacity;
  each_pixel(*rec, [opacity](uint16_t* p) { p[3] = static_cast<uint16_t>((opacity * p[3]) >> 8); });
  rec->opacity = 256;
}

void set_color_alpha(uint8_t r, uint8_t g, uint8_t b) {
  LayerRecord* rec = current_layer();
  if (!rec) return;
  const uint16_t c[3] = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                         static_cast<uint16_t>(b * 257)};
  each_pixel(*rec, [&c](uint16_t* p) {
    if (p[3] >= 256) return;
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    p[3] = 0;
  });
}

void set_color_alpha_rgba_buf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g,
                              uint8_t b) {
  each_pixel32(buf, width, height, [=](uint8_t* p) {
    if (p[3] != 0) return;
    p[0] = r;
    p[1] = g;
    p[2] = b;
  });
}

void set_color_rgba_buf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  each_pixel32(buf, width, height, [=](uint8_t* p) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
  });
}

void set_alpha_from_rgba_image_color(uint8_t* page_buffer, uint8_t r, uint8_t g, uint8_t b) {
  each_pixel32(page_buffer, g_page.width, g_page.height, [=](uint8_t* p) {
    if (p[0] == r && p[1] == g && p[2] == b) p[3] = 0;
  });
}

void SetAlphaRGBA32(uint8_t* buf, int32_t width, int32_t height, uint8_t alpha) {
  each_pixel32(buf, width, height, [alpha](uint8_t* p) { p[3] = alpha; });
}

// A blob layer is a softened relief of the layer's own luminance: mode 1 pulls
// every colour towards mid grey by how far its luminance is from it, any other
// mode makes the colour mid grey; visible pixels get an alpha from the luminance.
void create_blob_from_image(int32_t slot, int32_t mode) {
  LayerRecord* rec = slot_with_plane(slot);
  if (!rec) return;
  each_pixel(*rec, [mode](uint16_t* p) {
    const int32_t l = (int32_t{p[0]} + p[1] + p[2]) / 3;
    if (mode == 1) {
      if (l < 32767) {
        const float t = static_cast<float>(32767 - l) / 65534.0f;  // dark pixels are lightened
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<uint16_t>(static_cast<float>(p[c]) + static_cast<float>(65535 - p[c]) * t);
      } else {
        const float t = static_cast<float>(l - 32767) / 65534.0f;  // light pixels are darkened
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<uint16_t>(static_cast<float>(p[c]) - static_cast<float>(p[c]) * t);
      }
    } else {
      p[0] = p[1] = p[2] = 0x7FFF;
    }
    if (p[3] > 8191) p[3] = static_cast<uint16_t>(static_cast<float>(l) * 0.843f + 10239.0f);
  });
}

}  // namespace mrl

using namespace mrl;

namespace {

// Colour values cross the interface as 32-bit integers; the low byte counts.
uint8_t byte_of(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

extern "C" {

void MRL_InvertAlpha(int32_t slot) {
  guarded_void("InvertAlpha Excpt", [&] { invert_alpha(slot); });
}

void MRL_InvertAlpha_RGBA32(uint8_t* page_buffer) {
  guarded_void("InvertAlpha_RGBA32 Excpt", [&] { invert_alpha_rgba32(page_buffer); });
}

void MRL_SetLayerAlpha(int32_t slot, int32_t alpha) {
  guarded_void("SetLayerAlpha Excpt", [&] { set_layer_alpha(slot, static_cast<uint16_t>(alpha)); });
}

void MRL_NormalizeLayerAlpha(int32_t slot) {
  guarded_void("NormalizeLayerAlpha Excpt", [&] { normalize_layer_alpha(slot); });
}

void MRL_SetColorAlpha(int32_t r, int32_t g, int32_t b) {
  guarded_void("SetColorAlpha Excpt", [&] { set_color_alpha(byte_of(r), byte_of(g), byte_of(b)); });
}

void MRL_SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, int32_t r, int32_t g,
                              int32_t b) {
  guarded_void("SetColorAlphaRGBABuf Excpt", [&] {
    set_color_alpha_rgba_buf(buf, width, height, byte_of(r), byte_of(g), byte_of(b));
  });
}

void MRL_SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b) {
  guarded_void("SetColorRGBABuf Excpt", [&] {
    set_color_rgba_buf(buf, width, height, byte_of(r), byte_of(g), byte_of(b));
  });
}

void MRL_SetAlphaFromRGBAImageColor(uint8_t* page_buffer, int32_t r, int32_t g, int32_t b) {
  guarded_void("SetAlphaFromRGBAImageColor Excpt", [&] {
    set_alpha_from_rgba_image_color(page_buffer, byte_of(r), byte_of(g), byte_of(b));
  });
}

void MRL_CreateBlobFromImage(int32_t slot, int32_t mode) {
  guarded_void("CreateBlobFromImage Excpt", [&] { create_blob_from_image(slot, mode); });
}

}  // extern "C"
