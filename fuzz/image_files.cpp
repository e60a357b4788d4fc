// Every image file reader over the same bytes: the type from the content, the
// header, the pixels under the size rule, and a metafile at a small asked size.
#include <cstring>

#include "fuzz_target.h"
#include "seed_files.h"
#include "libraries/isl/codecs/codec.h"
#include "libraries/isl/codecs/formats.h"
#include "libraries/isl/codecs/metafile.h"

namespace fuzz {

std::vector<Bytes> seeds() { return image_file_seeds(); }

void run_one(const uint8_t* data, size_t size) {
  const isl::Format* format = isl::detect_format(data, size);
  if (!format) return;
  isl::ImageInfo info;
  isl::Block px;
  if (isl::read_image(*format, data, size, info, px)) {
    // Every byte of the result is read: a short block shows under the sanitizer.
    uint32_t sum = 0;
    for (uint64_t i = 0; i < uint64_t(info.w) * info.h * 4; ++i) sum += px.get()[i];
    if (sum == 0xFFFFFFFFu) std::memset(px.get(), 0, 4);
  }
  if (format->type == IS_TYPE_WMF || format->type == IS_TYPE_EMF) {
    isl::Block rgb;
    isl::render_metafile(data, size, 31, 17, 0x123456, info, &rgb);
  }
}

}  // namespace fuzz
