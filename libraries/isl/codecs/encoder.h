// Internal interface of the file encoders. An encoder takes one image row per
// call in the order its file stores them and writes through a destination;
// the whole-image writers and the line writers of every format both drive it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "libraries/isl/isl.h"

// A file being written: a temporary file beside the target, renamed over it
// when the destination closes after a good write (append mode writes the
// target itself, from its old end). A memory destination writes into a
// growing buffer instead (mem, mem_len), handed over when it closes.
struct ISDest {
  FILE* f = nullptr;
  std::string target;    // the path to put the temporary file at; empty when appending
  std::string temp;      // the temporary file; empty when appending
  uint64_t base = 0;     // append mode: the file's old length
  uint64_t written = 0;  // bytes put so far
  bool failed = false;
  bool in_memory = false;
  char* mem = nullptr;   // the memory destination's bytes (malloc'd by the stream)
  size_t mem_len = 0;
};

namespace isl {

// The coder settings of the JPEG encoder beyond its quality.
struct JpegCoder {
  int32_t dct_method = 0;  // 0 and 2 accurate integer, 1 fast integer, 3 floating point
  int32_t smoothing = 0;   // 0..100
  int32_t h_factors[10] = {};  // per component, 0: the standard factor
  int32_t v_factors[10] = {};
};

// What a writer call asks for; each encoder reads the fields of its format and
// refuses values it does not write.
struct WriteSettings {
  int32_t w = 0, h = 0;
  int32_t bits = 0;  // bits per pixel (PNG: per channel; GIF: of a palette index)
  int32_t color_type = 0;            // PNG
  const uint8_t* palette = nullptr;  // entries of 4 bytes R, G, B, unused
  int32_t palette_colors = 0;
  double gamma = 0.0;                // PNG
  int32_t quality = 0;               // JPEG
  int32_t compression = 0;
  int32_t interlace = 0, background = 0, transparent = -1;  // GIF
  bool has_res = false;
  double res_x = 0, res_y = 0;
  int32_t res_unit = 0;
  JpegCoder jpeg;
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  // The next row, in the file's order.
  virtual bool row(const uint8_t* px) = 0;
  // Completes the file after the last row.
  virtual bool finish() = 0;
};

// Makes an encoder and writes the file's header; null (nothing written) for
// settings the format's writer refuses, or when the header could not be
// written (the destination has then failed).
using EncoderFn = std::unique_ptr<Encoder> (*)(ISDest& d, const WriteSettings& s);

std::unique_ptr<Encoder> encode_png(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_bmp(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_jpeg(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_gif(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_pcx(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_psd(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_tga(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_tiff(ISDest& d, const WriteSettings& s);
std::unique_ptr<Encoder> encode_emf(ISDest& d, const WriteSettings& s);

// The most bytes a PNG encoder of a w x h image of a colour type holds at
// once on `threads` threads (its rows, blocks and coders), and the most that
// encoders have held since the last take (tests).
uint64_t png_encoder_bytes_bound(int32_t w, int32_t h, int32_t color_type, int32_t threads);
uint64_t take_png_encoder_peak();
// The rows of a PNG encoder's block (its batch: one block a thread).
int64_t png_rows_per_block(int32_t w, int32_t color_type);

// Restores the standard coder settings of the version-4 JPEG writers.
void reset_v4_jpeg_coder();

// Destination I/O. A failed put or seek marks the destination failed.
bool dest_put(ISDest& d, const void* data, size_t len);
// Positions are absolute in the file.
uint64_t dest_tell(ISDest& d);
bool dest_seek(ISDest& d, uint64_t pos);
// Reads back what was written (libtiff rereads its own directory).
size_t dest_read(ISDest& d, void* data, size_t len);

// Little- and big-endian fields of headers being built.
inline void put_le16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put_le32(uint8_t* p, uint32_t v) { put_le16(p, v & 0xFFFF); put_le16(p + 2, v >> 16); }
inline void put_be16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void put_be32(uint8_t* p, uint32_t v) { put_be16(p, v >> 16); put_be16(p + 2, v & 0xFFFF); }

// R, G, B pixels in the B, G, R order of bitmap rows.
inline void to_bgr(const uint8_t* px, int64_t w, uint8_t* out) {
  for (int64_t x = 0; x < w; ++x) {
    out[x * 3] = px[x * 3 + 2];
    out[x * 3 + 1] = px[x * 3 + 1];
    out[x * 3 + 2] = px[x * 3];
  }
}

// A resolution value as the integer field of a file: truncated toward zero,
// limited to 0..max.
inline uint32_t res_field(double v, uint32_t max) {
  if (!(v >= 1.0)) return 0;
  return v >= double(max) ? max : uint32_t(v);
}

}  // namespace isl
