// The forms an image takes between programs: the packed bitmap the clipboard
// holds, PNG files and BMP files, converted through the imaging layer.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/clipboard/backend.h"
#include "libraries/isl/isl.h"

namespace clip {
namespace {

// Room a packed bitmap block keeps beyond its pixels for the header.
constexpr uint64_t kHeaderRoom = 4000;
constexpr uint32_t kFileHeaderBytes = 14;

struct GlobalBlock {
  void operator()(void* p) const { GlobalFree(p); }
};

// The bitmap's pixels as RGBA32, alpha fixed for other programs.
bool export_rgba(const ClipMemory& bitmap, std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) {
  if (!bitmap.data || bitmap.size > 0xFFFFFFFFu) return false;
  const uint32_t size = uint32_t(bitmap.size);
  const uint32_t bw = IS3DIBWidth(bitmap.data, size), bh = IS3DIBHeight(bitmap.data, size);
  if (bw == 0 || bh == 0) return false;
  rgba.assign(size_t(uint64_t(bw) * bh * 4), 0);
  if (!IS3DIBToRGBA(bitmap.data, size, 255, rgba.data())) return false;
  // A bitmap whose alpha is 0 everywhere carries none: other programs must
  // not receive it as a fully transparent image.
  bool any = false;
  for (size_t i = 3; i < rgba.size() && !any; i += 4) any = rgba[i] != 0;
  if (!any)
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  w = int32_t(bw);
  h = int32_t(bh);
  return true;
}

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool bitmap_to_png(const ClipMemory& bitmap, std::vector<uint8_t>& out) {
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!export_rgba(bitmap, rgba, w, h) || int64_t(w) * 4 > INT32_MAX) return false;
  ISDest* dst = IS3OpenMemoryDest();
  if (!dst) return false;
  if (!IS3WritePNG(dst, rgba.data(), w, h, w * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0)) {
    IS3CloseDest(dst);
    return false;
  }
  uint32_t n = 0;
  std::unique_ptr<void, GlobalBlock> bytes(IS3CloseMemoryDest(dst, &n));
  if (!bytes) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes.get());
  out.assign(p, p + n);
  return true;
}

bool bitmap_to_bmp_file(const ClipMemory& bitmap, std::vector<uint8_t>& out) {
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!export_rgba(bitmap, rgba, w, h) || int64_t(w) * 4 > INT32_MAX) return false;
  const uint64_t dib_cap = uint64_t(w) * uint64_t(h) * 4 + kHeaderRoom;
  if (dib_cap + kFileHeaderBytes > 0xFFFFFFFFu) return false;
  out.assign(size_t(dib_cap + kFileHeaderBytes), 0);
  const uint32_t dib = IS3RGBAToDIB(rgba.data(), w, h, w * 4, out.data() + kFileHeaderBytes,
                                    uint32_t(dib_cap));
  if (dib == 0) return false;
  out.resize(size_t(kFileHeaderBytes + dib));
  // File header: "BM", file size, two reserved words, offset of the rows
  // (right after the 40-byte bitmap header).
  out[0] = 'B';
  out[1] = 'M';
  put_le32(out.data() + 2, uint32_t(out.size()));
  put_le32(out.data() + 10, kFileHeaderBytes + 40);
  return true;
}

Bitmap image_file_to_bitmap(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > 0xFFFFFFFFu) return nullptr;
  ISSource* src = IS3OpenMemorySource(data, uint32_t(size));
  if (!src) return nullptr;
  uint32_t w = 0, h = 0;
  std::unique_ptr<void, GlobalBlock> rgba(IS3ReadImageToRGBA(src, &w, &h));
  IS3CloseSource(src);
  if (!rgba || w == 0 || h == 0 || uint64_t(w) * 4 > INT32_MAX) return nullptr;
  const uint64_t cap = uint64_t(w) * h * 4 + kHeaderRoom;
  if (cap > 0xFFFFFFFFu) return nullptr;
  ClipMemory* block = clip_alloc(cap);
  if (!block) return nullptr;
  if (!IS3RGBAToDIB(static_cast<const uint8_t*>(rgba.get()), int32_t(w), int32_t(h),
                    int32_t(w * 4), block->data, uint32_t(cap))) {
    clip_free(block);
    return nullptr;
  }
  Bitmap held = adopt(block);
  if (!held) clip_free(block);
  return held;
}

Bitmap copy_bitmap(const uint8_t* data, size_t size) {
  if (!data || size == 0) return nullptr;
  ClipMemory* block = clip_alloc(size);
  if (!block) return nullptr;
  std::memcpy(block->data, data, size);
  Bitmap held = adopt(block);
  if (!held) clip_free(block);
  return held;
}

}  // namespace clip
