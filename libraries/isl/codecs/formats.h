// The file formats of the imaging layer: one row per type with its content
// probe, its reader and its encoder. Rows are in probe order: strong signatures first, the
// weakest (PCX, TGA) last, so a file is claimed by the format it really is.
#pragma once

#include <cstdint>

#include "libraries/isl/codecs/codec.h"
#include "libraries/isl/codecs/encoder.h"

namespace isl {

// True when the bytes start like a file of the row's type.
using ProbeFn = bool (*)(const uint8_t* data, uint64_t size);

struct Format {
  int32_t type;  // IS_TYPE_*
  ProbeFn probe;
  ReadFn read;
  EncoderFn write;  // null: the layer writes no files of the type
  bool bottom_up;   // the file stores its bottom row first
  uint32_t densest; // most pixels one byte of the file's data can carry
};

// The row of a type; null for IS_TYPE_UNKNOWN and unknown codes.
const Format* format_of(int32_t type);
// The first row whose probe claims the bytes; null when none does.
const Format* detect_format(const uint8_t* data, uint64_t size);

// Decodes a file of the row's type under the size rule: the header first,
// then the pixels only when the file's bytes can hold the size it claims
// (data_can_hold with the row's densest coding).
bool read_image(const Format& format, const uint8_t* data, uint64_t size, ImageInfo& info, Block& out);

}  // namespace isl
