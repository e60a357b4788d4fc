// Image files of any type ImageMagick knows, read into the import buffer.
#pragma once

namespace mrl {

// Reads the file through MagickWand into the import buffer. False when it is
// not a regular file, cannot be read, is of a size the buffer cannot hold, or
// its pixels could not be exported (the buffer is then left empty).
bool read_through_magick(const char* path);

}  // namespace mrl
