#include "morlith/exchange/magick_read.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/outside/magick.h"

namespace mrl {

namespace {

// ImageMagick reads a leading "|" as a command to run and a leading "name:"
// as a coder to force. Only an existing regular file is read, and a relative
// path is handed over as "./path" so that it always names that file.
bool file_name_for_magick(const char* path, std::string& out) {
  if (!path || !*path) return false;
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = path[0] == '/' ? std::string(path) : std::string("./") + path;
  return true;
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
  std::string name;
  if (!file_name_for_magick(path, name)) return false;
  WandHolder holder;
  MagickWand* wand = holder.wand;
  if (!wand) return false;
  // The header alone first: a size the import buffer cannot hold is refused
  // before the whole image is decoded.
  int32_t w = 0, h = 0;
  if (MagickPingImage(wand, name.c_str()) == MagickFalse || !image_size(wand, w, h)) return false;
  ClearMagickWand(wand);
  if (MagickReadImage(wand, name.c_str()) == MagickFalse || !read_clean(wand) ||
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
