// Animated GIF writer (giflib): the screen with its global palette and the
// looping extension, then per frame a graphic control block (delay,
// transparent index) and the image with its own palette.
#include <gif_lib.h>

#include <cstring>
#include <new>
#include <vector>

#include "libraries/isl/codecs/encoder.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/multi_gif.h"

// State kept between the C calls: the destination, the giflib handle, the screen size every frame
// must fit within, and a failure flag that, once set, stays set.
struct ISMultiGIF {
  ISDest* dest = nullptr;
  GifFileType* gif = nullptr;
  int32_t w = 0, h = 0;
  bool failed = false;
};

namespace {

constexpr int32_t kGifMaxSide = 65535;
// Each frame stays on screen under the next (no disposal).
constexpr GifByteType kLeaveInPlace = 1 << 2;

// giflib's output callback finds the ISDest in UserData, which EGifOpen sets. Returning 0 on a
// failed put makes giflib see a write error.
int on_write(GifFileType* gif, const GifByteType* data, int len) {
  return isl::dest_put(*static_cast<ISDest*>(gif->UserData), data, size_t(len)) ? len : 0;
}

// A colour map of 2^bits entries from 4-byte palette entries; null on failure.
ColorMapObject* colour_map(const uint8_t* palette, int32_t bits) {
  const int n = 1 << bits;
  std::vector<GifColorType> cols(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) cols[size_t(i)] = {palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]};
  return GifMakeMapObject(n, cols.data());
}

struct MapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// Marks both the handle and the destination as failed, so later frames return 0 and
// DestroyMultiGIF reports failure.
void fail(ISMultiGIF* g) {
  g->failed = true;
  g->dest->failed = true;
}

}  // namespace

extern "C" {

// Calls go Init, then AddGIFFrame once per frame, then DestroyMultiGIF once, which closes the file
// and frees the handle.
ISMultiGIF* is5_InitWriteMultiframedGIF(ISDest* dst, int32_t w, int32_t h, int32_t bits,
                                        const uint8_t* palette, int32_t background,
                                        int32_t transparent, int32_t loops, uint32_t) {
  if (!dst || dst->failed || !palette || w < 1 || h < 1 || w > kGifMaxSide || h > kGifMaxSide) return nullptr;
  if (bits < 1 || bits > 8 || background < 0 || background >= (1 << bits)) return nullptr;
  // loops -1 leaves out the looping extension; 0 to 65535 is stored as a 16-bit little-endian
  // count.
  if (transparent < -1 || transparent >= (1 << bits) || loops < -1 || loops > 65535) return nullptr;
  ISMultiGIF* g = new (std::nothrow) ISMultiGIF;
  if (!g) return nullptr;
  g->dest = dst;
  g->w = w;
  g->h = h;
  std::unique_ptr<ColorMapObject, MapDeleter> map(colour_map(palette, bits));
  int err = 0;
  // On failure, the destination is marked failed only if giflib had already written bytes to it,
  // leaving an untouched destination usable.
  const uint64_t before = dst->written;
  g->gif = map ? EGifOpen(dst, on_write, &err) : nullptr;
  bool ok = g->gif != nullptr;
  if (ok) {
    // GIF89a is needed because frames carry graphic control blocks.
    EGifSetGifVersion(g->gif, true);
    ok = EGifPutScreenDesc(g->gif, w, h, bits, background, map.get()) == GIF_OK;
  }
  if (ok && loops >= 0) {
    static const GifByteType kApp[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // For example, loops 300 gives the sub-block 1, 44, 1.
    const GifByteType count[3] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8)};
    ok = EGifPutExtensionLeader(g->gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(g->gif, 11, kApp) == GIF_OK &&
         EGifPutExtensionBlock(g->gif, 3, count) == GIF_OK &&
         EGifPutExtensionTrailer(g->gif) == GIF_OK;
  }
  if (!ok) {
    if (g->gif) EGifCloseFile(g->gif, &err);
    if (dst->written != before) dst->failed = true;
    delete g;
    return nullptr;
  }
  return g;
}

// Places a w by h frame of 1-byte indexes at x, y on the screen; row is the source stride in
// bytes.
int32_t is5_AddGIFFrame(ISMultiGIF* g, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                        int32_t x, int32_t y, int32_t delay, int32_t transparent, int32_t bits,
                        const uint8_t* palette, int32_t interlace, uint32_t flags) {
  if (!g || g->failed || !isl::plane_ok(px, w, h, 1, row)) return 0;
  if (x < 0 || y < 0 || int64_t(x) + w > g->w || int64_t(y) + h > g->h) return 0;
  if (delay < 0 || delay > 65535 || bits < 1 || bits > 8 || interlace != 0) return 0;
  if (transparent < -1 || transparent >= (1 << bits)) return 0;
  const bool local = (flags & IS_GIF_LOCAL_PALETTE) != 0;
  if (local && !palette) return 0;
  std::unique_ptr<ColorMapObject, MapDeleter> map(local ? colour_map(palette, bits) : nullptr);
  if (local && !map) return 0;
  // The packed byte holds disposal 1 in bits 2-4 and the transparency flag in bit 0. The delay is
  // a little-endian count of hundredths of a second: 300 gives 44, 1.
  const GifByteType gce[4] = {GifByteType(kLeaveInPlace | (transparent >= 0 ? 1 : 0)),
                              GifByteType(delay & 0xFF), GifByteType(delay >> 8),
                              GifByteType(transparent >= 0 ? transparent : 0)};
  bool ok = EGifPutExtension(g->gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK &&
            EGifPutImageDesc(g->gif, x, y, w, h, false, map.get()) == GIF_OK;
  // giflib masks the indexes in place: it gets a copy of each row.
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  // Indexes keep only their low bits bits: with bits 4 the mask is 15, and index 0x1F is written
  // as 15.
  const GifPixelType mask = GifPixelType((1 << bits) - 1);
  for (int64_t r = 0; ok && r < h; ++r) {
    const uint8_t* s = px + r * row;
    for (int32_t i = 0; i < w; ++i) line[size_t(i)] = s[i] & mask;
    ok = EGifPutLine(g->gif, line.data(), w) == GIF_OK;
  }
  // A failed frame makes every later call on this handle fail.
  if (!ok) fail(g);
  return ok ? 1 : 0;
}

// Frees g whatever the outcome, so g must not be used afterwards. It returns 1 only if the close
// succeeded and no frame had failed.
int32_t is5_DestroyMultiGIF(ISMultiGIF* g) {
  if (!g) return 0;
  int err = 0;
  const bool closed = EGifCloseFile(g->gif, &err) == GIF_OK;
  const bool ok = closed && !g->failed;
  if (!ok) g->dest->failed = true;
  delete g;
  return ok ? 1 : 0;
}

}  // extern "C"
