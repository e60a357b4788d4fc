// File sources: the whole file is read into memory when the source opens, so
// every reader parses a byte range of the file's real length. The type comes
// from the content only.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "libraries/isl/codecs/codec.h"
#include "libraries/isl/codecs/formats.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/codecs/metafile.h"

// Holds the whole file in memory plus a read position; rest(), IS3Seek and the readers all measure
// against data.size(), so pos never needs to be checked against the disk.
struct ISSource {
  std::vector<uint8_t> data;
  uint64_t pos = 0;
};

namespace isl {
namespace {

// Largest file a source reads.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;

// Only regular files up to kMaxFileBytes are read, because fstat's st_size gives a trustworthy
// length only for them. A failed allocation (caught bad_alloc) or a short fread discards the
// source, so callers never see a partly filled buffer. The FILE is closed on every path.
ISSource* open_source(const char* path) {
  if (!path || !*path) return nullptr;
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  struct stat st;
  ISSource* src = nullptr;
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFileBytes) {
    src = new (std::nothrow) ISSource;
    if (src) {
      try {
        src->data.resize(size_t(st.st_size));
      } catch (...) {
        delete src;
        src = nullptr;
      }
    }
    // A zero-length regular file skips the read and still yields a source, one whose rest() has n
    // == 0, which every reader then refuses.
    if (src && !src->data.empty() && std::fread(src->data.data(), 1, src->data.size(), f) != src->data.size()) {
      delete src;
      src = nullptr;
    }
  }
  std::fclose(f);
  return src;
}

}  // namespace

// Clamps the position to the end, so a source whose pos equals its size gives n = 0 and a pointer
// one past the last byte rather than beyond it.
const uint8_t* rest(const ISSource* s, uint64_t& n) {
  n = s->pos < s->data.size() ? s->data.size() - s->pos : 0;
  return s->data.data() + (s->pos < s->data.size() ? s->pos : s->data.size());
}

}  // namespace isl

namespace {

// Detects the format from the content at the current position, decodes to RGBA and hands the block
// to the caller (allocated with block_alloc, freed with free). With keep_alpha false every fourth
// byte is forced to 255. Any exception, such as a failed allocation inside a reader, becomes a
// null result.
void* read_rgba(ISSource* src, uint32_t* w, uint32_t* h, bool keep_alpha) {
  if (!src || !w || !h) return nullptr;
  try {
    uint64_t n;
    const uint8_t* d = isl::rest(src, n);
    const isl::Format* format = isl::detect_format(d, n);
    if (!format) return nullptr;
    isl::ImageInfo info;
    isl::Block px;
    if (!isl::read_image(*format, d, n, info, px)) return nullptr;
    if (!keep_alpha)
      for (uint64_t i = 0; i < uint64_t(info.w) * info.h; ++i) px.get()[i * 4 + 3] = 255;
    *w = info.w;
    *h = info.h;
    return px.release();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

ISSource* IS3OpenFileSource(const char* path) { return isl::open_source(path); }
ISSource* IS40_OpenFileSource(const char* path) { return isl::open_source(path); }
ISSource* is5_OpenFileSource(const char* path) { return isl::open_source(path); }

ISSource* IS3OpenMemorySource(const void* data, uint32_t size) {
  if (!data || size == 0) return nullptr;
  ISSource* src = new (std::nothrow) ISSource;
  if (!src) return nullptr;
  try {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    src->data.assign(p, p + size);
  } catch (...) {
    delete src;
    return nullptr;
  }
  return src;
}

// Deleting null does nothing; the return value only tells whether a source was given.
int32_t IS3CloseSource(ISSource* src) {
  delete src;
  return src ? 1 : 0;
}
int32_t IS40_CloseSource(ISSource* src) { return IS3CloseSource(src); }
int32_t is5_CloseSource(ISSource* src) { return IS3CloseSource(src); }

// Origin 0 counts from the start, 1 from the current position and 2 from the end; the target may
// equal the size but not pass it. With size 100 and pos 40, origin 1 and offset -50 give -10, so
// the call returns 0 and pos stays at 40.
int32_t IS3Seek(ISSource* src, int64_t offset, int32_t origin) {
  if (!src) return 0;
  const int64_t base = origin == 1 ? int64_t(src->pos) : origin == 2 ? int64_t(src->data.size()) : 0;
  const int64_t to = base + offset;
  if (origin < 0 || origin > 2 || to < 0 || uint64_t(to) > src->data.size()) return 0;
  src->pos = uint64_t(to);
  return 1;
}
int32_t IS40_Seek(ISSource* src, int64_t offset, int32_t origin) { return IS3Seek(src, offset, origin); }

// Looks only at the bytes from the current position on, so a seek before this call changes what is
// detected. Null gives 0 and no match gives IS_TYPE_UNKNOWN.
int32_t IS3GuessFileType(ISSource* src) {
  if (!src) return 0;
  uint64_t n;
  const uint8_t* d = isl::rest(src, n);
  const isl::Format* format = isl::detect_format(d, n);
  return format ? format->type : IS_TYPE_UNKNOWN;
}
int32_t IS40_GuessFileType(ISSource* src) { return IS3GuessFileType(src); }

int32_t IS3GetImageDims(ISSource* src, int32_t type, uint32_t* w, uint32_t* h, IS3Resolution* res) {
  if (!src) return 0;
  try {
    uint64_t n;
    const uint8_t* d = isl::rest(src, n);
    const isl::Format* format = isl::detect_format(d, n);
    isl::ImageInfo info;
    // The caller's type must match the detected format; a null output block makes the reader fill
    // only the size and resolution.
    if (!format || format->type != type || !format->read(d, n, info, nullptr)) return 0;
    if (w) *w = info.w;
    if (h) *h = info.h;
    if (res) *res = info.res;
    return 1;
  } catch (...) {
    return 0;
  }
}

void* IS3ReadImageToRGBA(ISSource* src, uint32_t* w, uint32_t* h) { return read_rgba(src, w, h, true); }

void* IS40_ReadImageToRGBA(ISSource* src, uint32_t* w, uint32_t* h, int32_t keep_alpha, int32_t) {
  return read_rgba(src, w, h, keep_alpha != 0);
}

// Opens a private source on the path and renders the metafile at the asked size over the
// background colour. The source is deleted on every path once opened, and exceptions are
// swallowed, leaving a null result.
void* IS40_ReadMetafileToRGB(const char* path, uint32_t w, uint32_t h, uint32_t background,
                             uint32_t* out_w, uint32_t* out_h, int32_t) {
  if (!out_w || !out_h) return nullptr;
  ISSource* src = isl::open_source(path);
  if (!src) return nullptr;
  void* result = nullptr;
  try {
    isl::ImageInfo info;
    isl::Block rgb;
    if (isl::render_metafile(src->data.data(), src->data.size(), w, h, background, info, &rgb)) {
      *out_w = info.w;
      *out_h = info.h;
      result = rgb.release();
    }
  } catch (...) {
  }
  delete src;
  return result;
}

}  // extern "C"
