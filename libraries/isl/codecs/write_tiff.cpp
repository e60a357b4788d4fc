// TIFF encoder (libtiff through the destination): RGB with an unassociated
// alpha sample, 8 bits a sample, in strips, uncompressed or deflated.
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

// libtiff's offsets count from where the encoder started in the destination.
struct Client {
  // Where this encoder began in the destination; libtiff's offset 0 maps to this position, so the
  // TIFF can follow other bytes in the destination.
  ISDest* d;
  uint64_t start;
  uint64_t end;  // the furthest byte written, from start
};

// Reads at the destination's current position; a size of zero or less reads nothing and reports 0
// bytes.
tmsize_t on_read(thandle_t h, void* buf, tmsize_t size) {
  auto* c = static_cast<Client*>(h);
  return size <= 0 ? 0 : tmsize_t(dest_read(*c->d, buf, size_t(size)));
}
// Writes at the current position and pushes end forward when the write reaches past it, so on_size
// and SEEK_END still see the whole file after libtiff seeks back to patch earlier bytes.
tmsize_t on_write(thandle_t h, void* buf, tmsize_t size) {
  auto* c = static_cast<Client*>(h);
  if (size < 0) return 0;
  const uint64_t at = dest_tell(*c->d);
  if (!dest_put(*c->d, buf, size_t(size))) return 0;
  // Example: start 100, position 150, size 20 gives 70, which replaces end only if end was
  // smaller.
  if (at + uint64_t(size) - c->start > c->end) c->end = at + uint64_t(size) - c->start;
  return size;
}
toff_t on_seek(thandle_t h, toff_t off, int whence) {
  auto* c = static_cast<Client*>(h);
  // SEEK_SET counts from start, SEEK_CUR from the current position, SEEK_END from end; the result
  // is relative to start, or -1 when the destination cannot seek.
  const uint64_t base = whence == SEEK_CUR ? dest_tell(*c->d) - c->start : whence == SEEK_END ? c->end : 0;
  const uint64_t to = base + off;
  if (!dest_seek(*c->d, c->start + to)) return toff_t(-1);
  return to;
}
// Closing does nothing here: the destination stays open for whatever writes to it next.
int on_close(thandle_t) { return 0; }
toff_t on_size(thandle_t h) { return static_cast<Client*>(h)->end; }
// Returning 0 means no mapping, so libtiff goes through the read and write callbacks.
int on_map(thandle_t, void**, toff_t*) { return 0; }
void on_unmap(thandle_t, void*, toff_t) {}

class TiffEncoder final : public Encoder {
 public:
  // Frees libtiff's state when finish was never reached, for example when start failed partway.
  ~TiffEncoder() override {
    if (tif_) TIFFCleanup(tif_);
  }

  bool start(ISDest& d, const WriteSettings& s) {
    // Null handlers keep libtiff from printing; these handlers are process-wide, not per file.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // client_ is a member, so the pointer libtiff keeps stays valid as long as the encoder does.
    client_ = {&d, dest_tell(d), 0};
    tif_ = TIFFClientOpen("destination", "w", &client_, on_read, on_write, on_seek, on_close, on_size,
                          on_map, on_unmap);
    if (!tif_) return false;
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    // Four interleaved 8-bit samples a pixel, top row first; any field that fails makes start
    // fail.
    bool ok = TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, uint32_t(s.w)) &&
              TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, uint32_t(s.h)) &&
              TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, 4) &&
              TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, extra) &&
              TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tif_, TIFFTAG_COMPRESSION,
                           s.compression == 8 ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE) &&
              TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
    // Resolution is written only when both values are positive and the unit is one of TIFF's three
    // units.
    const bool res = s.has_res && s.res_x > 0 && s.res_y > 0 && s.res_unit >= 1 && s.res_unit <= 3;
    if (ok && res)
      ok = TIFFSetField(tif_, TIFFTAG_XRESOLUTION, float(s.res_x)) &&
           TIFFSetField(tif_, TIFFTAG_YRESOLUTION, float(s.res_y)) &&
           TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, uint16_t(s.res_unit));
    // One row is w x 4 bytes, the amount row() copies from each caller row.
    line_.resize(size_t(s.w) * 4);
    return ok;
  }

  // libtiff may change the row it is handed: it gets a copy.
  bool row(const uint8_t* px) override {
    std::memcpy(line_.data(), px, line_.size());
    // y_ numbers the scanlines in the order the rows arrive, since libtiff writes strips in
    // sequence.
    return TIFFWriteScanline(tif_, line_.data(), y_++, 0) == 1;
  }

  bool finish() override {
    // The directory goes out before the flush; clearing tif_ keeps the destructor from cleaning up
    // twice.
    const bool ok = TIFFWriteDirectory(tif_) == 1 && TIFFFlush(tif_) == 1;
    TIFFCleanup(tif_);
    tif_ = nullptr;
    // The next bytes of the destination follow the whole file.
    return ok && dest_seek(*client_.d, client_.start + client_.end);
  }

 private:
  TIFF* tif_ = nullptr;
  Client client_{};
  std::vector<uint8_t> line_;
  uint32_t y_ = 0;
};

}  // namespace

// Only 32-bit pixels with compression 0, 1 or 8 are taken; deflate also needs libtiff built with
// it, and a failed start drops the encoder, whose destructor frees libtiff's state.
std::unique_ptr<Encoder> encode_tiff(ISDest& d, const WriteSettings& s) {
  const int32_t c = s.compression;
  if (s.bits != 32 || (c != 0 && c != 1 && c != 8)) return nullptr;
  if (c == 8 && !TIFFIsCODECConfigured(COMPRESSION_ADOBE_DEFLATE)) return nullptr;
  auto enc = std::make_unique<TiffEncoder>();
  if (!enc->start(d, s)) return nullptr;
  return enc;
}

}  // namespace isl
