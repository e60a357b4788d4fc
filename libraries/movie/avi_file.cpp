// The AVI writer: a RIFF file of a fixed-size header area (the main header,
// the stream's header and format, padding), the 'movi' list of '00db' frame
// chunks as they are written, and the idx1 index, whose entries count from the
// 'movi' four-character code. The header area is filled in when the file is
// completed, once the frame count and sizes are known.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "libraries/movie/movie.h"
#include "platform/system/file_beside.h"

namespace {

// Bytes before the 'movi' list: room for every header with a full colour
// table, the rest a JUNK chunk.
constexpr uint32_t kHeaderArea = 2048;
constexpr uint32_t kMoviData = kHeaderArea + 12;  // first frame chunk
constexpr uint32_t kMaxFormat = 40 + 256 * 4;
constexpr uint64_t kDefaultLimit = 0xFFFFFFFFull;
constexpr uint32_t kAviHasIndex = 0x10;

uint64_t g_size_limit = kDefaultLimit;
int32_t g_last_close = MOVIE_OK;
int32_t g_users = 0;
MovieOptionsChooser g_chooser = nullptr;

struct IndexEntry {
  uint32_t flags, offset, size;
};

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put_fourcc(std::vector<uint8_t>& b, const char* s) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i]));
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

struct MovieFile {
  FILE* f = nullptr;
  std::string temp, target;  // written at temp, renamed to target when complete
  uint32_t refs = 1;
  bool failed = false;
  uint64_t end = kMoviData;  // where the next chunk goes
  bool has_stream = false;
  MovieStreamInfo info{};
  std::vector<uint8_t> format;  // the stream's bitmap header and colour table
  std::vector<IndexEntry> index;
  uint32_t largest = 0;

  bool write_at(uint64_t at, const void* data, size_t n) {
    if (failed) return false;
    if (fseeko(f, off_t(at), SEEK_SET) != 0 || (n && std::fwrite(data, 1, n, f) != n)) failed = true;
    return !failed;
  }

  // The header area: RIFF, hdrl with avih and the stream's strl, JUNK
  // padding, and the head of the 'movi' list.
  std::vector<uint8_t> headers(uint64_t riff_end, uint32_t movi_bytes) const {
    std::vector<uint8_t> b;
    int32_t width = 0, height = 0;
    if (format.size() >= 12) {
      width = int32_t(le32(&format[4]));
      height = int32_t(le32(&format[8]));
      if (height < 0) height = -height;
    } else if (has_stream) {
      width = info.right - info.left;
      height = info.bottom - info.top;
    }
    put_fourcc(b, "RIFF");
    put32(b, uint32_t(riff_end - 8));
    put_fourcc(b, "AVI ");
    put_fourcc(b, "LIST");
    const size_t hdrl_size_at = b.size();
    put32(b, 0);
    put_fourcc(b, "hdrl");
    put_fourcc(b, "avih");
    put32(b, 56);
    const uint64_t usec = has_stream && info.rate ? uint64_t(info.scale) * 1000000 / info.rate : 0;
    put32(b, uint32_t(usec > 0xFFFFFFFFu ? 0xFFFFFFFFu : usec));  // microseconds a frame
    put32(b, 0);                                                 // largest data rate: unknown
    put32(b, 0);                                                 // padding granularity
    put32(b, kAviHasIndex);
    put32(b, uint32_t(index.size()));  // frames
    put32(b, 0);                       // initial frames
    put32(b, has_stream ? 1 : 0);      // streams
    put32(b, largest);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    for (int i = 0; i < 4; ++i) put32(b, 0);
    if (has_stream) {
      put_fourcc(b, "LIST");
      const size_t strl_size_at = b.size();
      put32(b, 0);
      put_fourcc(b, "strl");
      put_fourcc(b, "strh");
      put32(b, 56);
      put32(b, info.type);
      put32(b, info.handler);
      put32(b, 0);  // flags
      put16(b, 0);  // priority
      put16(b, 0);  // language
      put32(b, 0);  // initial frames
      put32(b, info.scale);
      put32(b, info.rate);
      put32(b, 0);  // start
      put32(b, uint32_t(index.size()));
      put32(b, largest > info.suggested_buffer_size ? largest : info.suggested_buffer_size);
      put32(b, 0xFFFFFFFFu);  // quality: default
      put32(b, 0);            // sample size: varies
      put16(b, uint32_t(info.left));
      put16(b, uint32_t(info.top));
      put16(b, uint32_t(info.right));
      put16(b, uint32_t(info.bottom));
      put_fourcc(b, "strf");
      std::vector<uint8_t> fmt = format;
      if (fmt.empty()) {
        // A stream whose format was never set: the header of 24-bit frames of
        // its rectangle, so that readers still find a bitmap format.
        put32(fmt, 40);
        put32(fmt, uint32_t(width));
        put32(fmt, uint32_t(height));
        put16(fmt, 1);
        put16(fmt, 24);
        for (int i = 0; i < 6; ++i) put32(fmt, 0);
      }
      put32(b, uint32_t(fmt.size()));
      b.insert(b.end(), fmt.begin(), fmt.end());
      const uint32_t strl = uint32_t(b.size() - strl_size_at - 4);
      std::memcpy(&b[strl_size_at], &strl, 4);
    }
    const uint32_t hdrl = uint32_t(b.size() - hdrl_size_at - 4);
    std::memcpy(&b[hdrl_size_at], &hdrl, 4);
    put_fourcc(b, "JUNK");
    const uint32_t junk = uint32_t(kHeaderArea - b.size() - 4);
    put32(b, junk);
    b.resize(kHeaderArea, 0);
    put_fourcc(b, "LIST");
    put32(b, movi_bytes + 4);
    put_fourcc(b, "movi");
    return b;
  }

  // The index after the frames, then the header area; false on any failure.
  bool complete() {
    std::vector<uint8_t> idx;
    put_fourcc(idx, "idx1");
    put32(idx, uint32_t(index.size() * 16));
    for (const IndexEntry& e : index) {
      put_fourcc(idx, "00db");
      put32(idx, e.flags);
      put32(idx, e.offset);
      put32(idx, e.size);
    }
    const uint32_t movi_bytes = uint32_t(end - kMoviData);
    const uint64_t riff_end = end + idx.size();
    write_at(end, idx.data(), idx.size());
    const std::vector<uint8_t> head = headers(riff_end, movi_bytes);
    write_at(0, head.data(), head.size());
    if (std::fflush(f) != 0) failed = true;
    return !failed;
  }
};

struct MovieStream {
  MovieFile* file = nullptr;      // the file's own stream
  MovieStream* source = nullptr;  // a compressed stream's source
  uint32_t refs = 1;

  MovieFile* owner() { return source ? source->owner() : file; }
};

extern "C" {

int32_t AVIFileInit(void) {
  ++g_users;
  return MOVIE_OK;
}

void AVIFileExit(void) {
  if (g_users > 0) --g_users;
}

int32_t AVIFileOpenA(MovieFile** file, const char* path, uint32_t mode, const void*) {
  if (!file) return MOVIE_ERR_PARAM;
  *file = nullptr;
  if (!path || !*path) return MOVIE_ERR_PARAM;
  if (mode != (MOVIE_OF_CREATE | MOVIE_OF_WRITE)) return MOVIE_ERR_UNSUPPORTED;
  MovieFile* m = new (std::nothrow) MovieFile;
  if (!m) return MOVIE_ERR_MEMORY;
  try {
    m->target = path;
  } catch (...) {
    delete m;
    return MOVIE_ERR_MEMORY;
  }
  sysfile::TempBeside temp = sysfile::create_beside(path);
  m->f = temp.fd >= 0 ? fdopen(temp.fd, "w+b") : nullptr;
  if (!m->f) {
    if (temp.fd >= 0) close(temp.fd);
    sysfile::discard(temp.path);
    delete m;
    return MOVIE_ERR_FILE_OPEN;
  }
  m->temp = std::move(temp.path);
  // The header area stands empty until the file is completed.
  const std::vector<uint8_t> zeros(kMoviData, 0);
  if (!m->write_at(0, zeros.data(), zeros.size())) {
    std::fclose(m->f);
    sysfile::discard(m->temp);
    delete m;
    return MOVIE_ERR_FILE_WRITE;
  }
  *file = m;
  return MOVIE_OK;
}

int32_t AVIFileCreateStream(MovieFile* file, MovieStream** stream, const MovieStreamInfo* info) {
  if (!stream) return MOVIE_ERR_PARAM;
  *stream = nullptr;
  if (!file || !info || info->scale == 0 || info->rate == 0) return MOVIE_ERR_PARAM;
  if (info->type != MOVIE_STREAM_VIDEO || file->has_stream) return MOVIE_ERR_UNSUPPORTED;
  MovieStream* s = new (std::nothrow) MovieStream;
  if (!s) return MOVIE_ERR_MEMORY;
  s->file = file;
  ++file->refs;
  file->has_stream = true;
  file->info = *info;
  *stream = s;
  return MOVIE_OK;
}

int32_t AVISaveOptions(void* window, uint32_t flags, int32_t streams, MovieStream* const* list,
                       MovieCompressOptions* const* options) {
  if (streams < 1 || !list || !options) return 0;
  for (int32_t i = 0; i < streams; ++i)
    if (!list[i] || !options[i]) return 0;
  if (g_chooser) return g_chooser(window, flags, streams, list, options) ? 1 : 0;
  for (int32_t i = 0; i < streams; ++i) {
    options[i]->type = MOVIE_STREAM_VIDEO;
    options[i]->handler = MOVIE_HANDLER_DIB;
  }
  return 1;
}

void movie_set_options_chooser(MovieOptionsChooser chooser) { g_chooser = chooser; }

int32_t AVIMakeCompressedStream(MovieStream** out, MovieStream* source,
                                const MovieCompressOptions* options, const void*) {
  if (!out) return MOVIE_ERR_PARAM;
  *out = nullptr;
  if (!source || !options) return MOVIE_ERR_PARAM;
  if (options->handler != MOVIE_HANDLER_DIB && options->handler != 0) return MOVIE_ERR_NO_COMPRESSOR;
  MovieStream* s = new (std::nothrow) MovieStream;
  if (!s) return MOVIE_ERR_MEMORY;
  s->source = source;
  ++source->refs;
  MovieFile* f = source->owner();
  f->info.handler = MOVIE_HANDLER_DIB;
  *out = s;
  return MOVIE_OK;
}

int32_t AVIStreamSetFormat(MovieStream* stream, int32_t pos, const void* format, int32_t size) {
  if (!stream || !format || pos != 0 || size < 40 || uint32_t(size) > kMaxFormat) return MOVIE_ERR_PARAM;
  MovieFile* f = stream->owner();
  const uint8_t* p = static_cast<const uint8_t*>(format);
  const uint32_t header = le32(p), compression = le32(p + 16);
  const int32_t w = int32_t(le32(p + 4)), h = int32_t(le32(p + 8));
  const uint16_t bits = uint16_t(p[14] | p[15] << 8);
  if (header != 40 || compression != 0 || w <= 0 || h == 0 || h == INT32_MIN) return MOVIE_ERR_UNSUPPORTED;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return MOVIE_ERR_UNSUPPORTED;
  if ((size - 40) % 4 != 0) return MOVIE_ERR_PARAM;
  std::vector<uint8_t> fmt(p, p + size);
  if (!f->format.empty() && fmt != f->format) return MOVIE_ERR_UNSUPPORTED;  // set once
  if (!f->index.empty() && f->format.empty()) return MOVIE_ERR_UNSUPPORTED;
  f->format = std::move(fmt);
  return MOVIE_OK;
}

int32_t AVIStreamWrite(MovieStream* stream, int32_t start, int32_t samples, const void* data,
                       int32_t bytes, uint32_t flags, int32_t* samples_written,
                       int32_t* bytes_written) {
  if (samples_written) *samples_written = 0;
  if (bytes_written) *bytes_written = 0;
  if (!stream || !data || samples != 1 || bytes <= 0) return MOVIE_ERR_PARAM;
  MovieFile* f = stream->owner();
  if (f->format.empty() || start < 0 || uint64_t(start) != f->index.size()) return MOVIE_ERR_PARAM;
  if (f->failed) return MOVIE_ERR_FILE_WRITE;
  // The chunk, its index entry and the index's own header must keep the
  // whole file within the limit (and every RIFF size within 32 bits).
  const uint64_t chunk = 8 + uint64_t(bytes) + (bytes & 1);
  const uint64_t after = f->end + chunk + 8 + 16 * (uint64_t(f->index.size()) + 1);
  if (after > g_size_limit || after > kDefaultLimit) return MOVIE_ERR_FILE_WRITE;
  uint8_t head[8] = {'0', '0', 'd', 'b'};
  const uint32_t n = uint32_t(bytes);
  std::memcpy(head + 4, &n, 4);
  const uint8_t pad = 0;
  if (!f->write_at(f->end, head, 8) || std::fwrite(data, 1, n, f->f) != n ||
      ((bytes & 1) && std::fwrite(&pad, 1, 1, f->f) != 1)) {
    f->failed = true;
    return MOVIE_ERR_FILE_WRITE;
  }
  try {
    f->index.push_back({flags & MOVIE_KEYFRAME, uint32_t(f->end - (kMoviData - 4)), n});
  } catch (...) {
    f->failed = true;
    return MOVIE_ERR_MEMORY;
  }
  f->end += chunk;
  if (n > f->largest) f->largest = n;
  if (samples_written) *samples_written = 1;
  if (bytes_written) *bytes_written = bytes;
  return MOVIE_OK;
}

uint32_t AVIStreamRelease(MovieStream* stream) {
  if (!stream || stream->refs == 0) return 0;
  if (--stream->refs > 0) return stream->refs;
  if (stream->source)
    AVIStreamRelease(stream->source);
  else
    AVIFileRelease(stream->file);
  delete stream;
  return 0;
}

uint32_t AVIFileRelease(MovieFile* file) {
  if (!file || file->refs == 0) return 0;
  if (--file->refs > 0) return file->refs;
  // A movie that failed anywhere leaves the target as it was.
  bool ok = file->complete();
  if (std::fclose(file->f) != 0) ok = false;
  if (ok)
    ok = sysfile::put_in_place(file->temp, file->target.c_str());
  else
    sysfile::discard(file->temp);
  g_last_close = ok ? MOVIE_OK : MOVIE_ERR_FILE_WRITE;
  delete file;
  return 0;
}

int32_t movie_last_close_result(void) { return g_last_close; }

void movie_set_size_limit(uint64_t bytes) { g_size_limit = bytes ? bytes : kDefaultLimit; }

}  // extern "C"
