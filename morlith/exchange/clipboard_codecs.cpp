// The imaging layer's codecs for the system clipboard's forms (packed
// bitmaps, PNG files, any image file), handed to the clipboard layer below
// when the engine loads.
#include <memory>
#include <vector>

#include "libraries/isl/isl.h"
#include "morlith/outside/library_calls.h"
#include "platform/clipboard/image_codecs.h"

namespace mrl {
namespace {

bool rgba_to_png(const uint8_t* rgba, int32_t w, int32_t h, std::vector<uint8_t>& out) {
  ISDest* dst = IS3OpenMemoryDest();
  if (!dst) return false;
  if (!IS3WritePNG(dst, rgba, w, h, w * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0)) {
    IS3CloseDest(dst);
    return false;
  }
  uint32_t n = 0;
  GlobalBlock bytes(IS3CloseMemoryDest(dst, &n));
  if (!bytes) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes.get());
  out.assign(p, p + n);
  return true;
}

bool file_to_rgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, uint32_t& w,
                  uint32_t& h) {
  if (size > 0xFFFFFFFFu) return false;
  ISSource* src = IS3OpenMemorySource(data, uint32_t(size));
  if (!src) return false;
  uint32_t iw = 0, ih = 0;
  GlobalBlock pixels(IS3ReadImageToRGBA(src, &iw, &ih));
  IS3CloseSource(src);
  if (!pixels) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pixels.get());
  rgba.assign(p, p + uint64_t(iw) * ih * 4);
  w = iw;
  h = ih;
  return true;
}

const bool g_clipboard_codecs_registered =
    (clip::set_image_codecs({IS3DIBWidth, IS3DIBHeight, IS3DIBToRGBA, IS3RGBAToDIB, rgba_to_png,
                             file_to_rgba}),
     true);

}  // namespace
}  // namespace mrl
