// Image files written from caller buffers and from the page: the extension
// argument picks the format from a table per writer; the resolution comes as
// dots per inch.
#pragma once

#include <cstdint>

namespace mrl {

// Whether the extension argument names `want` (ASCII, without regard to case).
bool extension_is(const char* ext, const char* want);
// Pixels per metre of a resolution in dots per inch (dpi x 39.3700787); 0 for
// dpi of 0 or less.
double pixels_per_metre(int32_t dpi);
// The same truncated toward zero, for the writers that take integers.
uint32_t pixels_per_metre_field(int32_t dpi);

// The buffer writers: rows of w pixels of 3 (R, G, B) or 4 (R, G, B, A) bytes,
// back to back. The writer's result (bytes written, at most INT32_MAX), or 0
// for a null buffer or path, a size of 0 or less or beyond the size rule
// (a side above 2^20, more than 2^30 pixels), an extension outside the
// writer's list or a failed write; the destination is opened only for a
// listed extension.
int32_t write_rgb24_file(const uint8_t* rgb, int32_t w, int32_t h, const char* path,
                         const char* ext, int32_t dpi);
int32_t write_rgba32_file(const uint8_t* rgba, int32_t w, int32_t h, const char* path,
                          const char* ext, int32_t dpi);

}  // namespace mrl
