// File destinations and the writer calls: each call turns its arguments into
// the settings of its format's encoder (the format table's write column) and
// feeds it the rows, whole or one per call.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "libraries/isl/codecs/encoder.h"
#include "libraries/isl/codecs/formats.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"
#include "platform/system/file_beside.h"

// State of one row-at-a-time write: rows_left counts down from the image height, start marks where
// this writer's bytes begin so IS40_DestroyLineWriter can report only them, and failed is sticky.
// The writer does not own dest; the caller still closes it.
struct ISLineWriter {
  ISDest* dest = nullptr;
  std::unique_ptr<isl::Encoder> encoder;
  int64_t rows_left = 0;
  uint64_t start = 0;  // the destination's byte count when the writer began
  bool failed = false;
};

namespace isl {

// A destination that has failed refuses every later put, so one short write spoils the whole file.
// written counts only bytes fwrite accepted, and an empty put succeeds without touching the
// stream.
bool dest_put(ISDest& d, const void* data, size_t len) {
  if (d.failed) return false;
  if (len && std::fwrite(data, 1, len, d.f) != len) {
    d.failed = true;
    return false;
  }
  d.written += len;
  return true;
}

// An ftello error reads as position 0, which callers cannot tell apart from the true start.
uint64_t dest_tell(ISDest& d) {
  const off_t at = ftello(d.f);
  return at < 0 ? 0 : uint64_t(at);
}

bool dest_seek(ISDest& d, uint64_t pos) {
  if (d.failed) return false;
  // Positions above INT64_MAX are refused before the cast, since off_t is signed and the
  // conversion would wrap.
  if (pos > uint64_t(INT64_MAX) || fseeko(d.f, off_t(pos), SEEK_SET) != 0) {
    d.failed = true;
    return false;
  }
  return true;
}

size_t dest_read(ISDest& d, void* data, size_t len) {
  // Reading back does not mark the destination failed; a short count is left for the caller to
  // judge.
  return d.failed ? 0 : std::fread(data, 1, len, d.f);
}

namespace {

// Coder settings of the version-4 JPEG writers.
JpegCoder g_v4_jpeg;

// Directories are refused up front. Append mode opens the target itself for read and write without
// truncating it, seeks to its end and records that length as base so a failed write can be cut
// back off. Otherwise the bytes go to a temporary file beside the target, opened w+b so an encoder
// can reread them, and the target stays untouched until close. A throw while the paths are being
// stored closes the stream and discards the temporary file.
ISDest* open_dest(const char* path, int32_t append) {
  if (!path || !*path) return nullptr;
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  std::unique_ptr<ISDest> d(new (std::nothrow) ISDest);
  if (!d) return nullptr;
  try {
    if (append) {
      const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) return nullptr;
      d->f = fdopen(fd, "r+b");
      if (!d->f) {
        close(fd);
        return nullptr;
      }
      if (fseeko(d->f, 0, SEEK_END) != 0) {
        std::fclose(d->f);
        return nullptr;
      }
      d->base = dest_tell(*d);
    } else {
      sysfile::TempBeside temp = sysfile::create_beside(path);
      if (temp.fd < 0) return nullptr;
      d->f = fdopen(temp.fd, "w+b");
      if (!d->f) {
        close(temp.fd);
        sysfile::discard(temp.path);
        return nullptr;
      }
      d->target = path;
      d->temp = std::move(temp.path);
    }
  } catch (...) {
    if (d->f) std::fclose(d->f);
    sysfile::discard(d->temp);
    return nullptr;
  }
  return d.release();
}

// open_memstream keeps mem and mem_len up to date at each fflush and at fclose, so both are read
// only after one of them.
ISDest* open_memory_dest() {
  std::unique_ptr<ISDest> d(new (std::nothrow) ISDest);
  if (!d) return nullptr;
  d->in_memory = true;
  d->f = open_memstream(&d->mem, &d->mem_len);
  return d->f ? d.release() : nullptr;
}

// Closes a memory destination: its bytes when the write was good (the caller
// then owns them), else null with the bytes freed.
char* close_memory_dest(ISDest* d, size_t& len) {
  // A write that put no bytes counts as failed. The flush comes first so mem_len is current, and
  // fclose runs whatever the result, because the buffer pointer is final only after it.
  const bool ok = std::fflush(d->f) == 0 && !d->failed && d->written > 0;
  const bool closed = std::fclose(d->f) == 0;
  char* mem = d->mem;
  len = d->mem_len;
  delete d;
  if (ok && closed && mem) return mem;
  std::free(mem);
  return nullptr;
}

// A memory destination closed here loses its bytes; only the success flag survives. For files,
// failure in append mode truncates back to base and removes the partial append. With a temporary
// file, only a good write is moved over the target; otherwise the temporary file is deleted and
// the old target remains as it was.
int32_t close_dest(ISDest* d) {
  if (!d) return 0;
  if (d->in_memory) {
    size_t len = 0;
    char* mem = close_memory_dest(d, len);
    std::free(mem);
    return mem ? 1 : 0;
  }
  bool ok = std::fflush(d->f) == 0 && !d->failed && d->written > 0;
  if (!ok && d->temp.empty() && ftruncate(fileno(d->f), off_t(d->base)) != 0) ok = false;
  if (std::fclose(d->f) != 0) ok = false;
  if (!d->temp.empty()) {
    if (ok)
      ok = sysfile::put_in_place(d->temp, d->target.c_str());
    else
      sysfile::discard(d->temp);
  }
  delete d;
  return ok ? 1 : 0;
}

// Byte counts above 32 bits are reported as 0xFFFFFFFF rather than wrapped; a 5 GiB write reports
// 4294967295.
uint32_t byte_count(uint64_t n) { return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n); }

// The settings with a resolution record (none for null).
WriteSettings with_res(WriteSettings s, const IS3Resolution* r) {
  if (r) {
    s.has_res = true;
    s.res_x = r->x;
    s.res_y = r->y;
    s.res_unit = int32_t(r->unit);
  }
  return s;
}

// Same mapping for the version-4 resolution record, whose unit is already a signed integer.
WriteSettings with_res(WriteSettings s, const IS40_Resolution* r) {
  if (r) {
    s.has_res = true;
    s.res_x = r->x;
    s.res_y = r->y;
    s.res_unit = r->unit;
  }
  return s;
}

// The shared fields of most writers: palette and compression default to none and 0, and the
// format-specific fields keep their WriteSettings defaults.
WriteSettings settings(int32_t w, int32_t h, int32_t bits, const uint8_t* palette = nullptr,
                       int32_t compression = 0) {
  WriteSettings s;
  s.w = w;
  s.h = h;
  s.bits = bits;
  s.palette = palette;
  s.compression = compression;
  return s;
}

WriteSettings png_settings(int32_t w, int32_t h, int32_t bit_depth, int32_t color_type,
                           const uint8_t* palette, int32_t palette_colors, double gamma) {
  WriteSettings s = settings(w, h, bit_depth, palette);
  s.color_type = color_type;
  s.palette_colors = palette_colors;
  s.gamma = gamma;
  return s;
}

// Bytes a pixel of a PNG colour type (grey and palette 1).
int32_t png_bpp(int32_t color_type) { return color_type == 2 ? 3 : color_type == 6 ? 4 : 1; }

// Line writers get no pixel plane up front, so only the dimensions can be checked when they start.
bool size_ok(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

// A failure once bytes reached the destination spoils the file.
void fail_if_written(ISDest& d, uint64_t before) {
  // When an encoder refuses its settings before writing a byte, the destination stays usable for
  // another call. Once header bytes have landed, it is marked failed so closing discards or
  // truncates the file.
  if (d.written != before) d.failed = true;
}

// One whole image of bpp bytes a pixel through the type's encoder.
uint32_t write_whole(ISDest* d, int32_t type, const WriteSettings& s, const uint8_t* px,
                     int32_t row, int32_t bpp) {
  // plane_ok checks the buffer, the dimensions and the row stride against the bytes a pixel that
  // each caller passes.
  if (!d || d->failed || !plane_ok(px, s.w, s.h, bpp, row)) return 0;
  const Format* format = format_of(type);
  if (!format || !format->write) return 0;
  const uint64_t before = d->written;
  try {
    std::unique_ptr<Encoder> enc = format->write(*d, s);
    if (!enc) {
      fail_if_written(*d, before);
      return 0;
    }
    for (int64_t i = 0; i < s.h; ++i) {
      // Formats that store rows bottom up are fed the last row first; with h = 3 the rows go 2, 1,
      // 0.
      const int64_t y = format->bottom_up ? s.h - 1 - i : i;
      if (!enc->row(px + y * row)) {
        // A header is already out by now, so a failing row or finish always spoils the
        // destination.
        d->failed = true;
        return 0;
      }
    }
    if (!enc->finish()) {
      d->failed = true;
      return 0;
    }
  } catch (...) {
    fail_if_written(*d, before);
    return 0;
  }
  // Returns only the bytes this call added, so earlier writes to the same destination are not
  // counted.
  return byte_count(d->written - before);
}

ISLineWriter* start_lines(ISDest* d, int32_t type, const WriteSettings& s) {
  if (!d || d->failed || !size_ok(s.w, s.h)) return nullptr;
  const Format* format = format_of(type);
  if (!format || !format->write) return nullptr;
  const uint64_t before = d->written;
  try {
    // new may throw bad_alloc here; the catch below turns that into a null writer.
    std::unique_ptr<ISLineWriter> lw(new ISLineWriter);
    lw->encoder = format->write(*d, s);
    if (!lw->encoder) {
      fail_if_written(*d, before);
      return nullptr;
    }
    lw->dest = d;
    lw->rows_left = s.h;
    lw->start = before;
    return lw.release();
  } catch (...) {
    fail_if_written(*d, before);
    return nullptr;
  }
}

}  // namespace

void reset_v4_jpeg_coder() { g_v4_jpeg = JpegCoder{}; }

}  // namespace isl

using isl::WriteSettings;

extern "C" {

ISDest* IS3OpenFileDest(const char* path, int32_t append) { return isl::open_dest(path, append); }
ISDest* IS40_OpenFileDest(const char* path, int32_t append) { return isl::open_dest(path, append); }
ISDest* is5_OpenFileDest(const char* path, int32_t append) { return isl::open_dest(path, append); }
int32_t IS3CloseDest(ISDest* d) { return isl::close_dest(d); }

ISDest* IS3OpenMemoryDest(void) { return isl::open_memory_dest(); }

// A null size or a file destination still gets closed, so it does not leak, but gives null. Bytes
// longer than a 32-bit size are freed and reported as failure. size is set only when a buffer is
// returned.
void* IS3CloseMemoryDest(ISDest* d, uint32_t* size) {
  if (!d || !d->in_memory || !size) {
    isl::close_dest(d);
    return nullptr;
  }
  size_t len = 0;
  char* mem = isl::close_memory_dest(d, len);
  if (mem && len > 0xFFFFFFFFu) {
    std::free(mem);
    return nullptr;
  }
  if (mem) *size = uint32_t(len);
  return mem;
}
int32_t IS40_CloseDest(ISDest* d) { return isl::close_dest(d); }
int32_t is5_CloseDest(ISDest* d) { return isl::close_dest(d); }

uint32_t IS3WritePNG(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bit_depth, int32_t color_type, const uint8_t* palette,
                     int32_t palette_colors, double gamma, const IS3Resolution* res, uint32_t) {
  WriteSettings s = isl::png_settings(w, h, bit_depth, color_type, palette, palette_colors, gamma);
  s = isl::with_res(s, res);
  // The plane check uses png_bpp's bytes a pixel for the colour type: 3 for type 2, 4 for type 6,
  // otherwise 1.
  return isl::write_whole(d, IS_TYPE_PNG, s, px, row, isl::png_bpp(color_type));
}

uint32_t IS3WriteBMP(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row, int32_t bits,
                     const uint8_t* palette, int32_t compression, const IS3Resolution* res,
                     uint32_t) {
  const WriteSettings s = isl::with_res(isl::settings(w, h, bits, palette, compression), res);
  // BMP, JPEG, PCX, PSD and EMF callers pass 3 bytes a pixel, TGA and TIFF 4, and GIF 1 (a palette
  // index), whatever bits asks the file to store.
  return isl::write_whole(d, IS_TYPE_BMP, s, px, row, 3);
}

uint32_t IS3WriteJPG(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t quality, int32_t bits, const IS3Resolution* res, uint32_t) {
  WriteSettings s = isl::settings(w, h, bits);
  s.quality = quality;
  s = isl::with_res(s, res);
  return isl::write_whole(d, IS_TYPE_JPEG, s, px, row, 3);
}

uint32_t IS3Write8BitToGIF(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                           int32_t interlace, int32_t background, int32_t transparent,
                           int32_t bits, const uint8_t* palette) {
  WriteSettings s = isl::settings(w, h, bits);
  s.interlace = interlace;
  s.background = background;
  s.transparent = transparent;
  s.palette = palette;
  return isl::write_whole(d, IS_TYPE_GIF, s, px, row, 1);
}

uint32_t IS3WritePCX(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row, int32_t bits,
                     const uint8_t* palette, int32_t compression) {
  return isl::write_whole(d, IS_TYPE_PCX, isl::settings(w, h, bits, palette, compression), px, row, 3);
}

uint32_t IS3WritePSD(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row, int32_t bits,
                     const uint8_t* palette, int32_t compression) {
  return isl::write_whole(d, IS_TYPE_PSD, isl::settings(w, h, bits, palette, compression), px, row, 3);
}

uint32_t IS3WriteTGA(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row, int32_t bits,
                     const uint8_t* palette, int32_t compression) {
  return isl::write_whole(d, IS_TYPE_TGA, isl::settings(w, h, bits, palette, compression), px, row, 4);
}

uint32_t IS3WriteTIFF(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row, int32_t bits,
                      const uint8_t* palette, int32_t compression, const IS3Resolution* res,
                      uint32_t) {
  const WriteSettings s = isl::with_res(isl::settings(w, h, bits, palette, compression), res);
  return isl::write_whole(d, IS_TYPE_TIFF, s, px, row, 4);
}

uint32_t IS3WriteEMF(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row, uint32_t) {
  return isl::write_whole(d, IS_TYPE_EMF, isl::settings(w, h, 24), px, row, 3);
}

ISLineWriter* IS40_InitWriteBMPLines(ISDest* d, int32_t w, int32_t h, int32_t bits,
                                     const uint8_t* palette, int32_t compression,
                                     const IS40_Resolution* res, uint32_t) {
  return isl::start_lines(d, IS_TYPE_BMP,
                          isl::with_res(isl::settings(w, h, bits, palette, compression), res));
}

ISLineWriter* IS40_InitWritePNGLines(ISDest* d, int32_t w, int32_t h, int32_t row,
                                     int32_t bit_depth, int32_t color_type,
                                     const uint8_t* palette, int32_t palette_colors, double gamma,
                                     const IS40_Resolution* res, uint32_t) {
  // The row length is checked here because start_lines sees no plane; the product is taken in 64
  // bits so a large width cannot wrap it.
  if (row < int64_t(w) * isl::png_bpp(color_type)) return nullptr;
  WriteSettings s = isl::png_settings(w, h, bit_depth, color_type, palette, palette_colors, gamma);
  s = isl::with_res(s, res);
  return isl::start_lines(d, IS_TYPE_PNG, s);
}

ISLineWriter* IS40_InitWriteJPGLines(ISDest* d, int32_t w, int32_t h, int32_t quality,
                                     int32_t bits, const IS40_Resolution* res, uint32_t) {
  WriteSettings s = isl::settings(w, h, bits);
  s.quality = quality;
  // Only the line writer takes the coder settings stored by IS40_SetJPGOptions; IS3WriteJPG keeps
  // the default JpegCoder.
  s.jpeg = isl::g_v4_jpeg;
  s = isl::with_res(s, res);
  return isl::start_lines(d, IS_TYPE_JPEG, s);
}

ISLineWriter* IS40_InitWriteTGALines(ISDest* d, int32_t w, int32_t h, int32_t bits,
                                     const uint8_t* palette, int32_t compression) {
  return isl::start_lines(d, IS_TYPE_TGA, isl::settings(w, h, bits, palette, compression));
}

ISLineWriter* IS40_InitWriteTIFFLines(ISDest* d, int32_t w, int32_t h, int32_t bits,
                                      const uint8_t* palette, int32_t compression,
                                      const IS40_Resolution* res, uint32_t) {
  return isl::start_lines(d, IS_TYPE_TIFF,
                          isl::with_res(isl::settings(w, h, bits, palette, compression), res));
}

// Rows go straight to the encoder in the order the caller gives them; unlike write_whole, there is
// no bottom-up reordering. Rows past the height are refused. A false return or an exception from
// the encoder marks both the writer and its destination failed.
int32_t IS40_WriteNextLine(ISLineWriter* lw, const uint8_t* row) {
  if (!lw || lw->failed || !row || lw->rows_left <= 0) return 0;
  bool ok = false;
  try {
    ok = lw->encoder->row(row);
  } catch (...) {
  }
  if (!ok) {
    lw->failed = true;
    lw->dest->failed = true;
    return 0;
  }
  --lw->rows_left;
  return 1;
}

uint32_t IS40_DestroyLineWriter(ISLineWriter* lw) {
  if (!lw) return 0;
  // finish runs only when every row arrived and none failed, so a short image never gets a
  // trailer.
  bool ok = !lw->failed && lw->rows_left == 0;
  try {
    ok = ok && lw->encoder->finish();
    lw->encoder.reset();
  } catch (...) {
    ok = false;
  }
  ISDest* d = lw->dest;
  const uint64_t start = lw->start;
  delete lw;
  // The writer is freed either way, but the destination stays open for the caller. A failure marks
  // it so its close discards the file or truncates the append.
  if (!ok) {
    d->failed = true;
    return 0;
  }
  return isl::byte_count(d->written - start);
}

int32_t IS40_SetJPGOptions(int32_t dct_method, int32_t smoothing, const int32_t* h_factors,
                           const int32_t* v_factors) {
  // Every value is checked before anything is stored, so a single out-of-range factor rejects the
  // whole call and keeps the previous settings. A null array stands for ten zeros, the standard
  // factors; a non-null one is read for exactly ten entries.
  if (dct_method < 0 || dct_method > 3 || smoothing < 0 || smoothing > 100) return 0;
  isl::JpegCoder c;
  c.dct_method = dct_method;
  c.smoothing = smoothing;
  for (int i = 0; i < 10; ++i) {
    const int32_t hf = h_factors ? h_factors[i] : 0, vf = v_factors ? v_factors[i] : 0;
    if (hf < 0 || hf > 4 || vf < 0 || vf > 4) return 0;
    c.h_factors[i] = hf;
    c.v_factors[i] = vf;
  }
  isl::g_v4_jpeg = c;
  return 1;
}

}  // extern "C"
