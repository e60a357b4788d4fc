/*
 * Writes packed caller buffers of 3 or 4 bytes a pixel to image files. Each public writer hands
 * its own table to write_file. write_file checks the buffer, size and path, then finds the format
 * whose extension matches, case ignored. Only then does it open the destination and run that
 * format's call with a Picture. A failed close turns any result into 0. BMP and PNG store the
 * resolution as pixels per metre, JPEG and TIFF store the dots per inch as given, and the other
 * formats store none.
 */
#include "morlith/exchange/file_write.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "libraries/isl/isl.h"
#include "libraries/isl/quantize.h"
#include "libraries/isl/size_rule.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

namespace {

// 1 m / 0.0254 m; e.g. 300 dpi gives 11811.02 pixels per metre.
constexpr double kInchesPerMetre = 39.3700787;

// The pixels, size and dots per inch of one write, passed to every format call alike; each call
// works out its own row stride (w x 3 or w x 4).
struct Picture {
  const uint8_t* px;
  int32_t w, h;
  int32_t dpi;
};

// One format of a buffer writer: its extension and the imaging-layer call
// with the settings of that format.
struct FileFormat {
  const char* ext;
  uint32_t (*write)(ISDest* d, const Picture& p);
};

// JPEG and TIFF take dots per inch directly; 0 or less becomes 0.
uint32_t dpi_field(int32_t dpi) { return dpi > 0 ? uint32_t(dpi) : 0; }

uint32_t rgb_bmp(ISDest* d, const Picture& p) {
  const uint32_t ppm = pixels_per_metre_field(p.dpi);
  const IS3Resolution res{ppm, ppm, 0};
  return IS3WriteBMP(d, p.px, p.w, p.h, p.w * 3, 24, nullptr, 0, &res, 0);
}

uint32_t rgb_png(ISDest* d, const Picture& p) {
  const uint32_t ppm = pixels_per_metre_field(p.dpi);
  const IS3Resolution res{ppm, ppm, 1};
  // 8 bits a channel, PNG colour type 2 (RGB, no alpha).
  return IS3WritePNG(d, p.px, p.w, p.h, p.w * 3, 8, 2, nullptr, 0, 0.0, &res, 0);
}

// ".emf" and ".wmf" alike: an enhanced metafile.
uint32_t rgb_emf(ISDest* d, const Picture& p) { return IS3WriteEMF(d, p.px, p.w, p.h, p.w * 3, 0); }

// 256 colours through the quantiser into a byte image of the page allocator.
uint32_t rgb_gif(ISDest* d, const Picture& p) {
  // One palette index a pixel; the product is formed in 64 bits, and HeapBytes frees the buffer on
  // every path out.
  HeapBytes idx(x_NewCharUndoReduce(int64_t(p.w) * p.h));
  if (!idx) return 0;
  uint8_t palette[256 * 4];
  // On a failed quantisation nothing goes to the GIF writer and the result is 0.
  if (!is5_QuantizeRGBTo8Bit(p.px, p.w, p.h, p.w * 3, idx.get(), palette, 1, 20, 0)) return 0;
  return IS3Write8BitToGIF(d, idx.get(), p.w, p.h, p.w, 0, 0, -1, 8, palette);
}

uint32_t rgb_jpg(ISDest* d, const Picture& p) {
  const IS3Resolution res{dpi_field(p.dpi), dpi_field(p.dpi), 1};
  // JPEG quality 97.
  return IS3WriteJPG(d, p.px, p.w, p.h, p.w * 3, 97, 24, &res, 0);
}

uint32_t rgb_pcx(ISDest* d, const Picture& p) { return IS3WritePCX(d, p.px, p.w, p.h, p.w * 3, 24, nullptr, 0); }
uint32_t rgb_psd(ISDest* d, const Picture& p) { return IS3WritePSD(d, p.px, p.w, p.h, p.w * 3, 24, nullptr, 0); }

uint32_t rgba_png(ISDest* d, const Picture& p) {
  const uint32_t ppm = pixels_per_metre_field(p.dpi);
  const IS3Resolution res{ppm, ppm, 1};
  return IS3WritePNG(d, p.px, p.w, p.h, p.w * 4, 8, 6, nullptr, 0, 0.0, &res, 0);
}

uint32_t rgba_tga(ISDest* d, const Picture& p) { return IS3WriteTGA(d, p.px, p.w, p.h, p.w * 4, 32, nullptr, 0); }

uint32_t rgba_tif(ISDest* d, const Picture& p) {
  const IS3Resolution res{dpi_field(p.dpi), dpi_field(p.dpi), 2};
  return IS3WriteTIFF(d, p.px, p.w, p.h, p.w * 4, 32, nullptr, 0, &res, 0);
}

// ".wmf" maps to the same enhanced-metafile writer as ".emf".
constexpr FileFormat kRgb24Formats[] = {
    {".bmp", rgb_bmp}, {".png", rgb_png}, {".emf", rgb_emf}, {".gif", rgb_gif},
    {".jpg", rgb_jpg}, {".pcx", rgb_pcx}, {".psd", rgb_psd}, {".wmf", rgb_emf},
};

// ".png" is in both tables with different writers: colour type 2 here is colour type 6 (RGBA)
// there.
constexpr FileFormat kRgba32Formats[] = {{".png", rgba_png}, {".tga", rgba_tga}, {".tif", rgba_tif}};

template <size_t N>
const FileFormat* format_for(const FileFormat (&table)[N], const char* ext) {
  // First match wins; a null ext matches nothing, so the write is refused.
  for (const FileFormat& f : table)
    if (extension_is(ext, f.ext)) return &f;
  return nullptr;
}

template <size_t N>
int32_t write_file(const FileFormat (&table)[N], const uint8_t* px, int32_t w, int32_t h,
                   const char* path, const char* ext, int32_t dpi) {
  // Sizes beyond the imaging layer's size rule are refused here, so that no
  // row stride of 3 or 4 bytes a pixel leaves 32 bits.
  if (!px || !isl::image_size_ok(uint64_t(w > 0 ? w : 0), uint64_t(h > 0 ? h : 0)) || !path) return 0;
  // The extension is checked before the destination is opened, so an unlisted one never creates or
  // truncates a file.
  const FileFormat* format = format_for(table, ext);
  if (!format) return 0;
  // The deleter closes the destination if the format call throws.
  struct Close {
    void operator()(ISDest* d) const { IS3CloseDest(d); }
  };
  std::unique_ptr<ISDest, Close> d(IS3OpenFileDest(path, 0));
  if (!d) return 0;
  // Only the engine's own steps before the imaging call can throw: nothing was
  // written then, so the closing on the way out leaves the path as it was.
  const uint32_t n = format->write(d.get(), Picture{px, w, h, dpi});
  // The destination is released and closed by hand so that a failed close can be seen; it then
  // yields 0 even when the format call reported bytes.
  if (IS3CloseDest(d.release()) != 1) return 0;
  // Keeps a large uint32_t result from turning negative as an int32_t.
  return n > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(n);
}

}  // namespace

// The leading dot counts: ".PNG" matches ".png", but "png" and ".pn" do not, as both strings must
// end together.
bool extension_is(const char* ext, const char* want) {
  if (!ext || !want) return false;
  for (; *ext && *want; ++ext, ++want)
    if (std::tolower(static_cast<unsigned char>(*ext)) != std::tolower(static_cast<unsigned char>(*want)))
      return false;
  return *ext == 0 && *want == 0;
}

double pixels_per_metre(int32_t dpi) { return dpi > 0 ? dpi * kInchesPerMetre : 0.0; }

uint32_t pixels_per_metre_field(int32_t dpi) {
  const double ppm = pixels_per_metre(dpi);
  // Truncates, and caps any value at or above INT32_MAX; e.g. 300 dpi gives 11811.
  return ppm >= 2147483647.0 ? 2147483647u : uint32_t(ppm);
}

int32_t write_rgb24_file(const uint8_t* rgb, int32_t w, int32_t h, const char* path,
                         const char* ext, int32_t dpi) {
  return write_file(kRgb24Formats, rgb, w, h, path, ext, dpi);
}

int32_t write_rgba32_file(const uint8_t* rgba, int32_t w, int32_t h, const char* path,
                          const char* ext, int32_t dpi) {
  return write_file(kRgba32Formats, rgba, w, h, path, ext, dpi);
}

}  // namespace mrl

extern "C" {

int32_t MRL_WriteToFileRGB24(const uint8_t* rgb, int32_t w, int32_t h, const char* path,
                             const char* ext, int32_t dpi) {
  return mrl::guarded("WriteToFileRGB24 Excpt", 0,
                      [&] { return mrl::write_rgb24_file(rgb, w, h, path, ext, dpi); });
}

// No last-error text for this writer.
int32_t MRL_WriteToFileRGBA32(const uint8_t* rgba, int32_t w, int32_t h, const char* path,
                              const char* ext, int32_t dpi) {
  return mrl::guarded_quiet(0, [&] { return mrl::write_rgba32_file(rgba, w, h, path, ext, dpi); });
}

}  // extern "C"
