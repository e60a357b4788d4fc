#include "morlith/exchange/magick_read.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "libraries/isl/size_rule.h"
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/outside/magick.h"

namespace mrl {

namespace {

// Largest file handed to ImageMagick, as for the imaging layer's sources.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;

// The whole of an existing regular file. ImageMagick gets the bytes, never
// the name, so neither a name ("|command", "coder:name") nor the content can
// make it open another file.
bool read_whole_file(const char* path, std::vector<uint8_t>& out) {
  if (!path || !*path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            uint64_t(st.st_size) <= kMaxFileBytes;
  if (ok) {
    out.resize(size_t(st.st_size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

// The coders an import may use: raster formats people open in a painting
// program, whose readers take the pixels from the bytes alone: photographs
// and web pictures (JPEG, PNG, GIF, WebP, JPEG 2000, TIFF), other painting
// programs' and their exchange files (PSD, PSB, XCF, BMP, PCX, DDS), high
// dynamic range pictures (EXR, HDR) and the Netpbm and X pictures (PAM, PBM,
// PGM, PPM, XBM, XPM). Vector, page, text, font, cache, metafile and camera
// formats are left out: their coders run delegate programs or reach other
// files. So are the formats of other trades, whose coders few painting
// programs exercise: scientific data (FITS, an astronomer's arrays of
// samples, whose reader walks every claimed sample even for a header alone;
// VICAR, VIFF), film scans (CIN, DPX), ImageMagick's own MIFF (a dump of its
// pixel cache, which no painting program writes and whose bzip2 and LZMA
// codings carry far more pixels a byte than the size rule believes), and
// MNG, JNG, PFM, PGX, RLE, SGI and SUN.
constexpr const char* kRasterCoders[] = {"BMP", "DDS",  "DIB",  "EXR",    "GIF",  "HDR", "J2K", "JP2",
                                         "JPC", "JPEG", "PAM",  "PBM",    "PCX",  "PGM", "PNG", "PPM",
                                         "PSB", "PSD",  "TIFF", "TIFF64", "WEBP", "XBM", "XCF", "XPM"};

// The coder ImageMagick's signatures name for the bytes, when it is one of
// the raster coders; null otherwise (also for content without a signature).
const char* raster_coder(const std::vector<uint8_t>& bytes) {
  const char* name = magick_coder_of(bytes);
  if (!name) return nullptr;
  for (const char* coder : kRasterCoders)
    if (std::strcmp(coder, name) == 0) return coder;
  return nullptr;
}

// ImageMagick holds a picture at up to about 16 bytes a pixel while it is
// read (its 16-bit pixel cache and colour indexes, the coder's rows, our
// 8-bit copy), so through this door a header is believed for a million
// pixels and then only for 2048 pixels a byte of the file: a file under
// 1 KB stays near 50 MB. Denser files of the formats the imaging layer reads
// go through its own readers.
constexpr uint64_t kFreePixels = uint64_t(1) << 20;
constexpr uint64_t kDensest = 2048;

bool size_believed(size_t w, size_t h, size_t file_bytes) {
  return isl::image_size_ok(w, h) && uint64_t(w) * h <= kFreePixels + uint64_t(file_bytes) * kDensest;
}

// CPU time a read may take: a fixed allowance for the header and the coder's
// set-up, and about ten times what a decoder needs a pixel.
constexpr double kHeaderSeconds = 0.5;
constexpr double kSecondsPerPixel = 100e-9;

}  // namespace

bool import_magick_bytes(const std::vector<uint8_t>& bytes) {
  const char* coder = raster_coder(bytes);
  if (!coder) return false;
  // The header alone first: a size the import buffer cannot hold, or one the
  // file's bytes cannot carry, is refused before any pixel is read.
  size_t iw = 0, ih = 0;
  if (!magick_ping_blob(bytes, coder, kHeaderSeconds, iw, ih) || !size_believed(iw, ih, bytes.size()))
    return false;
  const double seconds = kHeaderSeconds + kSecondsPerPixel * double(iw) * double(ih);
  // The pixels must be those the header promised; pixels that could not be
  // exported are not an image: the buffer is dropped.
  return magick_read_rgba32(bytes, coder, seconds, iw, ih, CreateNewRGBA, free_new_rgba);
}

bool read_through_magick(const char* path) {
  std::vector<uint8_t> bytes;
  return read_whole_file(path, bytes) && import_magick_bytes(bytes);
}

}  // namespace mrl

extern "C" {

int32_t MRL_ReadFromFileRAW(const char* path) {
  return mrl::guarded("ReadFromFileRAW Excpt", 0,
                      [&] { return mrl::read_through_magick(path) ? 1 : 0; });
}

int32_t MRL_ImportFromFile(const char* path) { return MRL_ReadFromFileRAW(path); }

}  // extern "C"
