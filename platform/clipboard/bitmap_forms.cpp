// The forms an image takes between programs: the packed bitmap the clipboard
// holds, PNG files and BMP files, converted by the codecs the imaging layer
// hands in.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/clipboard/backend.h"
#include "platform/clipboard/image_codecs.h"

namespace clip {
namespace {

// Written once, when the engine loads, before any clipboard call.
ImageCodecs g_codecs{};

bool have_codecs() { return g_codecs.dib_width && g_codecs.rgba_to_png && g_codecs.file_to_rgba; }

// Room a packed bitmap block keeps beyond its pixels for the header.
constexpr uint64_t kHeaderRoom = 4000;
constexpr uint32_t kFileHeaderBytes = 14;

// The bitmap's pixels as RGBA32, alpha fixed for other programs.
bool export_rgba(const ClipMemory& bitmap, std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) {
  if (!have_codecs() || !bitmap.data || bitmap.size > 0xFFFFFFFFu) return false;
  const uint32_t size = uint32_t(bitmap.size);
  const uint32_t bw = g_codecs.dib_width(bitmap.data, size), bh = g_codecs.dib_height(bitmap.data, size);
  if (bw == 0 || bh == 0) return false;
  rgba.assign(size_t(uint64_t(bw) * bh * 4), 0);
  if (!g_codecs.dib_to_rgba(bitmap.data, size, 255, rgba.data())) return false;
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

void set_image_codecs(const ImageCodecs& codecs) { g_codecs = codecs; }

bool bitmap_to_png(const ClipMemory& bitmap, std::vector<uint8_t>& out) {
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!export_rgba(bitmap, rgba, w, h) || int64_t(w) * 4 > INT32_MAX) return false;
  return g_codecs.rgba_to_png(rgba.data(), w, h, out);
}

bool bitmap_to_bmp_file(const ClipMemory& bitmap, std::vector<uint8_t>& out) {
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!export_rgba(bitmap, rgba, w, h) || int64_t(w) * 4 > INT32_MAX) return false;
  const uint64_t dib_cap = uint64_t(w) * uint64_t(h) * 4 + kHeaderRoom;
  if (dib_cap + kFileHeaderBytes > 0xFFFFFFFFu) return false;
  out.assign(size_t(dib_cap + kFileHeaderBytes), 0);
  const uint32_t dib = g_codecs.rgba_to_dib(rgba.data(), w, h, w * 4, out.data() + kFileHeaderBytes,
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
  if (!have_codecs() || !data || size == 0 || size > 0xFFFFFFFFu) return nullptr;
  std::vector<uint8_t> rgba;
  uint32_t w = 0, h = 0;
  if (!g_codecs.file_to_rgba(data, size, rgba, w, h) || w == 0 || h == 0 ||
      uint64_t(w) * 4 > INT32_MAX || rgba.size() < uint64_t(w) * h * 4)
    return nullptr;
  const uint64_t cap = uint64_t(w) * h * 4 + kHeaderRoom;
  if (cap > 0xFFFFFFFFu) return nullptr;
  ClipMemory* block = clip_alloc(cap);
  if (!block) return nullptr;
  if (!g_codecs.rgba_to_dib(rgba.data(), int32_t(w), int32_t(h), int32_t(w * 4), block->data,
                            uint32_t(cap))) {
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
