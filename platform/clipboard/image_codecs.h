// The image codecs behind the forms the clipboard offers other programs and
// takes from them (packed bitmaps, PNG and BMP files, any image file): they
// belong to the imaging layer, above this one, which hands them in when the
// engine loads (morlith/exchange/clipboard_codecs.cpp). Until then only the
// packed bitmap itself goes between programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace clip {

struct ImageCodecs {
  // A packed bitmap's width and height, 0 when it is not a valid bitmap.
  uint32_t (*dib_width)(const void* dib, uint32_t size);
  uint32_t (*dib_height)(const void* dib, uint32_t size);
  // Its width x height RGBA32 pixels into dst; a bitmap without alpha gets
  // default_alpha. 1 on success.
  int32_t (*dib_to_rgba)(const void* dib, uint32_t size, uint8_t default_alpha, uint8_t* dst);
  // A packed 32-bit bitmap of the rows into dst of dst_cap bytes; the bytes
  // written, 0 when they do not fit.
  uint32_t (*rgba_to_dib)(const uint8_t* rgba, int32_t w, int32_t h, int32_t row, uint8_t* dst,
                          uint32_t dst_cap);
  // A PNG file (RGBA, 8 bits a sample) of w x h RGBA32 rows; false on failure.
  bool (*rgba_to_png)(const uint8_t* rgba, int32_t w, int32_t h, std::vector<uint8_t>& out);
  // Any image file the codecs read, as RGBA32 rows with the file's alpha;
  // false when it does not decode.
  bool (*file_to_rgba)(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, uint32_t& w,
                       uint32_t& h);
};

// Hands the codecs in; every call of them must be set.
void set_image_codecs(const ImageCodecs& codecs);

}  // namespace clip
