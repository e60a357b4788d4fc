// Image files of any type ImageMagick knows, read into the import buffer.
#pragma once

namespace mrl {

// Reads the file's bytes through MagickWand into the import buffer, with a
// raster coder chosen from the content's signature. False when it is not a
// regular file, cannot be read, is of no raster coder, of a size the size
// rule refuses, or its pixels could not be exported (the buffer is then left
// empty).
bool read_through_magick(const char* path);

}  // namespace mrl
