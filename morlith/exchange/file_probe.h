// Small probes of image files: the resolution in dots per inch and the size
// of a PNG file.
#pragma once

#include <cstdint>

namespace mrl {

// dpi from a resolution as the imaging layer reports it (type, unit code,
// value), snapped to one of 72, 96, 150, 200, 300, 450, 600.
int32_t dpi_from_resolution(int32_t type, uint32_t unit, uint32_t value);
// The file's resolution, snapped; 72 when it gives none or cannot be read.
int32_t dpi_from_file(const char* path);
// Width or height of a PNG file; 0 for any other type or an unreadable file.
int32_t png_width(const char* path);
int32_t png_height(const char* path);

}  // namespace mrl
