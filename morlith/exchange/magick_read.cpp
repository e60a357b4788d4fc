#include "morlith/exchange/magick_read.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "standins/imaging/size_rule.h"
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

// The coders an import may use: raster formats whose readers take the pixels
// from the bytes alone. Vector, page, text, font, cache, metafile and camera
// formats are left out: their coders run delegate programs or reach other
// files.
constexpr const char* kRasterCoders[] = {
    "BMP", "CIN", "DDS", "DIB", "DPX", "EXR", "FITS", "GIF", "HDR", "J2K", "JNG", "JP2", "JPC",
    "JPEG", "MIFF", "MNG", "PAM", "PBM", "PCX", "PFM", "PGM", "PGX", "PNG", "PPM", "PSB", "PSD",
    "RLE", "SGI", "SUN", "TIFF", "TIFF64", "VICAR", "VIFF", "WEBP", "XBM", "XCF", "XPM"};

// The coder ImageMagick's signatures name for the bytes, when it is one of
// the raster coders; null otherwise (also for content without a signature).
const char* raster_coder(const std::vector<uint8_t>& bytes) {
  ExceptionInfo* e = AcquireExceptionInfo();
  const MagicInfo* magic = GetMagicInfo(bytes.data(), bytes.size(), e);
  const char* name = magic ? GetMagicName(magic) : nullptr;
  DestroyExceptionInfo(e);
  if (!name) return nullptr;
  for (const char* coder : kRasterCoders)
    if (std::strcmp(coder, name) == 0) return coder;
  return nullptr;
}

// A coder that ran into a cut or corrupted file may still hand back an
// image, filled where the data ended, and note the fault only on the image
// (a premature end of JPEG data is a corrupt-image warning). Such a read does
// not count.
bool corrupt(ExceptionType severity) {
  return severity >= ErrorException || severity == CorruptImageWarning;
}

bool read_clean(MagickWand* wand) {
  if (corrupt(MagickGetExceptionType(wand))) return false;
  const Image* images = GetImageFromMagickWand(wand);
  for (const Image* p = images ? GetFirstImageInList(images) : nullptr; p; p = GetNextImageInList(p))
    if (corrupt(p->exception.severity)) return false;
  return true;
}

bool image_size(MagickWand* wand, int32_t& w, int32_t& h) {
  const size_t iw = MagickGetImageWidth(wand), ih = MagickGetImageHeight(wand);
  if (iw == 0 || ih == 0 || iw > size_t(INT32_MAX) || ih > size_t(INT32_MAX)) return false;
  if (!import_size_ok(int64_t(iw), int64_t(ih))) return false;
  w = int32_t(iw);
  h = int32_t(ih);
  return true;
}

}  // namespace

bool read_through_magick(const char* path) {
  std::vector<uint8_t> bytes;
  if (!read_whole_file(path, bytes)) return false;
  const char* coder = raster_coder(bytes);
  if (!coder) return false;
  WandHolder holder;
  MagickWand* wand = holder.wand;
  if (!wand) return false;
  // The header alone first: a size the import buffer cannot hold, or one the
  // file's bytes cannot carry, is refused before the image is decoded.
  int32_t w = 0, h = 0;
  MagickSetFormat(wand, coder);
  if (MagickPingImageBlob(wand, bytes.data(), bytes.size()) == MagickFalse || !image_size(wand, w, h) ||
      !isl::data_can_hold(uint64_t(w), uint64_t(h), bytes.size(), isl::kDeflateDensest))
    return false;
  ClearMagickWand(wand);
  MagickSetFormat(wand, coder);
  if (MagickReadImageBlob(wand, bytes.data(), bytes.size()) == MagickFalse || !read_clean(wand) ||
      !image_size(wand, w, h))
    return false;
  uint8_t* px = CreateNewRGBA(w, h);
  if (!px) return false;
  // Pixels that could not be exported are not an image: drop the buffer.
  if (!MagickExportRGBA32(wand, px, w, h)) {
    free_new_rgba();
    return false;
  }
  return true;
}

}  // namespace mrl

extern "C" {

int32_t MRL_ReadFromFileRAW(const char* path) {
  return mrl::guarded("ReadFromFileRAW Excpt", 0,
                      [&] { return mrl::read_through_magick(path) ? 1 : 0; });
}

int32_t MRL_ImportFromFile(const char* path) { return MRL_ReadFromFileRAW(path); }

}  // extern "C"
