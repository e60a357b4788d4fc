// Image files read through the imaging layer: into the import buffer, or into
// a caller's buffer of a known size. Metafiles (WMF, EMF) are rendered at the
// page size over the current brush colour.
#pragma once

#include <cstdint>

namespace mrl {

// Reads any type the imaging layer reads into the import buffer. False (the
// buffer as it was) when the file cannot be opened or decoded; false with the
// buffer empty and the new size stored when it cannot be allocated.
bool read_from_file(const char* path);
// Reads the file and copies it into dst as packed rows (3 bytes a pixel R, G,
// B, or 4 bytes R, G, B, A) only when its size is exactly w x h; dst is
// untouched otherwise.
bool read_from_file_rgb24(uint8_t* dst, int32_t w, int32_t h, const char* path);
bool read_from_file_rgba32(uint8_t* dst, int32_t w, int32_t h, const char* path);

}  // namespace mrl
