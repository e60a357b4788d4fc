// The engine's calls into MagickWand: the environment's start and stop with
// the resource limits of the engine's size rule, one holder that destroys its
// wand on every way out, the pixel exchanges of 8-bit RGBA32 and 16-bit
// RGBA64 images, and the bounded read of a picture from bytes. The wand is
// MagickWand's own type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <wand/MagickWand.h>

namespace mrl {

// MagickWandGenesis and the resource limits / MagickWandTerminus.
void magick_start();
void magick_stop();

// ImageMagick's resource limits from the engine's size rule: each side up to
// 2^20, as many pixels as w x h x 4 bytes within the largest image, and the
// memory, map and disk of such an image in ImageMagick's own pixels; a list
// of a few frames. They only lower what the system's policy allows. And its
// operators run on the calling thread. Set once per start of the
// environment; the reads below make sure they are set.
void magick_set_limits();

// A new wand, or one adopted, destroyed with the holder; `wand` is null when
// none could be made.
class WandHolder {
 public:
  WandHolder() : wand(NewMagickWand()) {}
  explicit WandHolder(MagickWand* adopted) : wand(adopted) {}
  WandHolder(const WandHolder&) = delete;
  WandHolder& operator=(const WandHolder&) = delete;
  ~WandHolder() {
    if (wand) DestroyMagickWand(wand);
  }
  MagickWand* const wand;
};

// Loads a width x height RGBA32 image (bytes R, G, B, A) into the wand; true
// when MagickWand reports success. Null arguments and empty sizes fail.
bool MagickConstituteRGBA32(MagickWand* wand, const uint8_t* pixels, int32_t width, int32_t height);
// Writes the wand's image from (0, 0) into a width x height RGBA32 buffer; true on success.
bool MagickExportRGBA32(MagickWand* wand, uint8_t* pixels, int32_t width, int32_t height);

// Gaussian blur of a packed width x height RGBA64 image in place (map "RGBA",
// 16-bit channels). True when the image was constituted, blurred and exported.
bool magick_gaussian_blur_rgba64(uint16_t* pixels, int32_t width, int32_t height, double radius,
                                 double sigma);

// The coder ImageMagick's signatures name for the bytes; null for content
// without a signature it knows.
const char* magick_coder_of(std::span<const uint8_t> bytes);

// Bounded reads of a picture from bytes with the one coder named: the first
// frame only, on the calling thread alone, and given up once the calling
// thread has spent `cpu_seconds` (the coder is stopped at its next progress
// report). A read whose coder reported a corrupt or cut file fails too.
// The header's width and height, without any pixel; false when refused.
bool magick_ping_blob(std::span<const uint8_t> bytes, const char* coder, double cpu_seconds, size_t& width,
                      size_t& height);
// The first frame in a wand of its own (null on failure).
MagickWand* magick_read_blob(std::span<const uint8_t> bytes, const char* coder, double cpu_seconds);

// Test seam: the read deadlines are multiplied by `scale` (1 restores them).
void magick_set_deadline_scale(double scale);

}  // namespace mrl
