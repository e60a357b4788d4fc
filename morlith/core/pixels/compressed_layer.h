// Layers stored as one zlib stream of their RGBA32 image (rows top to bottom,
// width x 4 bytes a row, high bytes of the 16-bit channels), as older page
// files hold them. The stream has no header, size or checksum of our own.
#pragma once

#include <cstdint>

namespace mrl {

// Compresses a page-sized slot into dst (capacity bytes) at the given zlib
// level. Returns the stream's length; 0 for an empty slot, a plane not of the
// page size, a null destination, or a stream that does not fit.
int32_t get_rgba32_layer_compressed(uint8_t* dst, int32_t capacity, int32_t slot,
                                    int32_t level);

// Inflates length bytes into the slot's plane (its own size), as an RGBA32
// load without coverage. The slot is left unchanged unless the stream
// inflates to exactly width x height x 4 bytes.
void load_rgba32_layer_compressed(const uint8_t* data, int32_t length, int32_t slot);

}  // namespace mrl
