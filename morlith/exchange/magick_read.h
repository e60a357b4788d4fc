// Image files of any type ImageMagick knows, read into the import buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace mrl {

// Reads the file's bytes through ImageMagick into the import buffer: its
// first frame, with a raster coder chosen from the content's signature, the
// header's size checked against the size rule and the file's bytes before
// any pixel is read, and the read bounded in time. False when it is not a
// regular file, cannot be read, is of no allowed coder, of a size refused,
// past its deadline, or its pixels could not be exported (the buffer is then
// left empty).
bool read_through_magick(const char* path);
// The same for bytes already read.
bool import_magick_bytes(const std::vector<uint8_t>& bytes);

}  // namespace mrl
