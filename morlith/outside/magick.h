// The engine's calls into MagickWand: the environment's start and stop with
// the resource limits of the engine's size rule, the bounded read of a
// picture from bytes, the resizes, the 16-bit blur and the filter operations.
// Only the engine's own types cross this header: MagickWand's header is seen
// by outside/ alone (morlith/outside/wand.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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
// The first frame as RGBA32 into the buffer `target` makes for its size:
// false when the read fails, its size is not expect_w x expect_h (target is
// then not called), target gives null, or the pixels cannot be exported
// (then `drop` is called to let go of the buffer).
bool magick_read_rgba32(std::span<const uint8_t> bytes, const char* coder, double cpu_seconds,
                        size_t expect_w, size_t expect_h, uint8_t* (*target)(int32_t width, int32_t height),
                        void (*drop)());

// A w x h RGBA32 image resized into nw x nh: MagickWand's adaptive resize or
// its resize with the Mitchell filter. True on success.
enum class WandResize : uint8_t { adaptive, mitchell };
bool magick_resize_rgba32(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t nw, int32_t nh,
                          WandResize how);

// One MagickWand filter operation with its arguments, made by the functions
// in namespace wand below.
enum class WandOp : uint8_t { shade, normalize, sigmoidal_contrast, blue_shift, quantize };
struct WandCall {
  WandOp op;
  double a = 0, b = 0;
  size_t count = 0;
  bool flag = false;
};

namespace wand {
// Grey shading (MagickShadeImage with gray on).
inline WandCall shade(double azimuth, double elevation) { return {WandOp::shade, azimuth, elevation}; }
inline WandCall normalize() { return {WandOp::normalize}; }
// About a midpoint of 10.0 in MagickWand's quantum units.
inline WandCall sigmoidal_contrast(bool sharpen, double contrast) {
  return {WandOp::sigmoidal_contrast, contrast, 0, 0, sharpen};
}
inline WandCall blue_shift(double factor) { return {WandOp::blue_shift, factor}; }
// In the RGB colourspace, tree depth 0, unmeasured.
inline WandCall quantize(size_t colours, bool dither) { return {WandOp::quantize, 0, 0, colours, dither}; }
}  // namespace wand

// What a failed call notes: "MagickShadeImage failed" and so on.
const char* wand_call_failure(const WandCall& call);

// A wand for filter operations, destroyed with the object; not ready when
// none could be made.
class WandImage {
 public:
  WandImage();
  WandImage(const WandImage&) = delete;
  WandImage& operator=(const WandImage&) = delete;
  ~WandImage();
  bool ready() const { return held_ != nullptr; }
  // The w x h RGBA32 source constituted into the wand, the call, the result
  // exported into dst; true when all three succeed.
  bool run(const WandCall& call, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h);

 private:
  struct Held;
  Held* held_;
};

// Test seam: the read deadlines are multiplied by `scale` (1 restores them).
void magick_set_deadline_scale(double scale);

}  // namespace mrl
