// GIF reader (giflib, record by record): the first frame on a canvas of the
// logical screen size, transparent where the frame does not reach and where
// its transparent index is used.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "libraries/isl/codecs/codec.h"

namespace isl {
namespace {

int mem_read(GifFileType* gif, GifByteType* buf, int len) {
  return int(static_cast<MemoryFile*>(gif->UserData)->read_some(buf, len));
}

struct Closer {
  GifFileType* g;
  ~Closer() {
    int err = 0;
    if (g) DGifCloseFile(g, &err);
  }
};

}  // namespace

bool read_gif(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  if (size < 13 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
    return false;
  MemoryFile m{data, size, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&m, mem_read, &err);
  if (!gif) return false;
  Closer closer{gif};
  int transparent = -1;
  for (;;) {
    GifRecordType rec;
    if (DGifGetRecordType(gif, &rec) == GIF_ERROR) return false;
    if (rec == TERMINATE_RECORD_TYPE) return false;  // no frame
    if (rec == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
      bool first = true;
      while (ext) {
        if (first && code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1))
          transparent = ext[4];
        first = false;
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
      }
      continue;
    }
    if (rec != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return false;
    // The canvas is the logical screen; a screen of 0 or one smaller than the
    // frame grows to hold it.
    const uint64_t cw = std::max<uint64_t>(uint64_t(gif->SWidth), uint64_t(d.Left) + d.Width);
    const uint64_t ch = std::max<uint64_t>(uint64_t(gif->SHeight), uint64_t(d.Top) + d.Height);
    if (!image_size_ok(cw, ch)) return false;
    const ColorMapObject* cmap = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!cmap) return false;
    ImageInfo got;
    got.w = uint32_t(cw);
    got.h = uint32_t(ch);
    if (!out) {
      info = got;
      return true;
    }
    Block px = new_block(cw * ch * 4);
    if (!px) return false;
    std::memset(px.get(), 0, size_t(cw * ch * 4));
    std::vector<GifPixelType> line(size_t(d.Width));
    // Interlaced frames arrive in four passes of rows.
    std::vector<int> order;
    if (d.Interlace) {
      static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < d.Height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < d.Height; ++y) order.push_back(y);
    }
    for (int y : order) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
      uint8_t* row = px.get() + ((uint64_t(d.Top) + y) * cw + uint64_t(d.Left)) * 4;
      for (int x = 0; x < d.Width; ++x) {
        const int v = line[size_t(x)];
        uint8_t* p = row + uint64_t(x) * 4;
        if (v == transparent || v >= cmap->ColorCount) continue;  // stays transparent
        p[0] = cmap->Colors[v].Red;
        p[1] = cmap->Colors[v].Green;
        p[2] = cmap->Colors[v].Blue;
        p[3] = 255;
      }
    }
    info = got;
    *out = std::move(px);
    return true;
  }
}

}  // namespace isl
