// Metafile rendering shared by the readers and the metafile call.
#pragma once

#include "libraries/isl/codecs/codec.h"

namespace isl {

// Whether the content is an enhanced metafile, or a Windows metafile (with
// or without the placeable header).
bool probe_emf(const uint8_t* data, uint64_t size);
bool probe_wmf(const uint8_t* data, uint64_t size);
// Renders the bitmap records at w x h (0 x 0: the metafile's own size) over
// bg (R | G << 8 | B << 16) into a new block of R, G, B pixels.
bool render_metafile(const uint8_t* data, uint64_t size, uint32_t w, uint32_t h, uint32_t bg,
                     ImageInfo& info, Block* rgb);

}  // namespace isl
