// Camera raw files read into the import buffer.
#pragma once

namespace mrl {

// Reads the file through the raw reader into the import buffer as R, G, B,
// 255; false when the reader returns no pixels (the buffer as it was).
bool read_camera_raw(const char* path);

}  // namespace mrl
