#include "morlith/outside/magick.h"

namespace mrl {

namespace {

bool usable(const MagickWand* wand, const void* pixels, int32_t width, int32_t height) {
  return wand != nullptr && pixels != nullptr && width > 0 && height > 0;
}

}  // namespace

void magick_start() {
  MagickWandGenesis();
  // ImageMagick runs the rows of its operators on OpenMP threads, which spin
  // after every region (for good under OMP_WAIT_POLICY=active) and stall when
  // the machine is busy: the engine has them run on the calling thread.
  MagickSetResourceLimit(ThreadResource, 1);
}
void magick_stop() { MagickWandTerminus(); }

bool MagickConstituteRGBA32(MagickWand* wand, const uint8_t* pixels, int32_t width, int32_t height) {
  if (!usable(wand, pixels, width, height)) return false;
  return MagickConstituteImage(wand, static_cast<size_t>(width), static_cast<size_t>(height),
                               "RGBA", CharPixel, pixels) != MagickFalse;
}

bool MagickExportRGBA32(MagickWand* wand, uint8_t* pixels, int32_t width, int32_t height) {
  if (!usable(wand, pixels, width, height)) return false;
  return MagickExportImagePixels(wand, 0, 0, static_cast<size_t>(width),
                                 static_cast<size_t>(height), "RGBA", CharPixel, pixels) != MagickFalse;
}

bool magick_gaussian_blur_rgba64(uint16_t* pixels, int32_t width, int32_t height, double radius,
                                 double sigma) {
  WandHolder holder;
  if (!usable(holder.wand, pixels, width, height)) return false;
  const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  if (MagickConstituteImage(holder.wand, w, h, "RGBA", ShortPixel, pixels) == MagickFalse) return false;
  if (MagickGaussianBlurImage(holder.wand, radius, sigma) == MagickFalse) return false;
  return MagickExportImagePixels(holder.wand, 0, 0, w, h, "RGBA", ShortPixel, pixels) != MagickFalse;
}

}  // namespace mrl
