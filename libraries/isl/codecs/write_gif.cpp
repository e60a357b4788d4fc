// GIF encoder (giflib): one image of palette indexes with its palette as the
// screen's colour table, and a transparent index when one is asked for.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

int on_write(GifFileType* gif, const GifByteType* data, int len) {
  return dest_put(*static_cast<ISDest*>(gif->UserData), data, size_t(len)) ? len : 0;
}

class GifEncoder final : public Encoder {
 public:
  explicit GifEncoder(int32_t w) : line_(size_t(w)) {}
  ~GifEncoder() override {
    if (gif_) {
      int err = 0;
      EGifCloseFile(gif_, &err);
    }
  }

  bool start(ISDest& d, const WriteSettings& s) {
    const int colours = 1 << s.bits;
    std::vector<GifColorType> cols(static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i)
      cols[size_t(i)] = {s.palette[i * 4], s.palette[i * 4 + 1], s.palette[i * 4 + 2]};
    ColorMapObject* map = GifMakeMapObject(colours, cols.data());
    if (!map) return false;
    int err = 0;
    gif_ = EGifOpen(&d, on_write, &err);
    bool ok = gif_ != nullptr;
    if (ok) {
      // A transparent index needs the graphic control block of GIF89a.
      EGifSetGifVersion(gif_, s.transparent >= 0);
      ok = EGifPutScreenDesc(gif_, s.w, s.h, s.bits, s.background, map) == GIF_OK;
    }
    if (ok && s.transparent >= 0) {
      const GifByteType gce[4] = {1, 0, 0, GifByteType(s.transparent)};
      ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif_, 0, 0, s.w, s.h, false, nullptr) == GIF_OK;
    GifFreeMapObject(map);
    return ok;
  }

  // giflib masks the indexes in place: it gets a copy.
  bool row(const uint8_t* px) override {
    std::memcpy(line_.data(), px, line_.size());
    return EGifPutLine(gif_, line_.data(), int(line_.size())) == GIF_OK;
  }

  bool finish() override {
    int err = 0;
    const int r = EGifCloseFile(gif_, &err);
    gif_ = nullptr;
    return r == GIF_OK;
  }

 private:
  GifFileType* gif_ = nullptr;
  std::vector<GifPixelType> line_;
};

}  // namespace

std::unique_ptr<Encoder> encode_gif(ISDest& d, const WriteSettings& s) {
  if (s.bits < 1 || s.bits > 8 || !s.palette || s.interlace != 0 || s.w > 65535 || s.h > 65535)
    return nullptr;
  const int32_t colours = 1 << s.bits;
  if (s.background < 0 || s.background >= colours || s.transparent < -1 || s.transparent >= colours)
    return nullptr;
  auto enc = std::make_unique<GifEncoder>(s.w);
  if (!enc->start(d, s)) return nullptr;
  return enc;
}

}  // namespace isl
