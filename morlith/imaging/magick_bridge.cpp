/*
 * Moves images between MagickWand wands and pixel buffers, and blurs the current layer's 16-bit
 * plane through a wand. The two RGBA32 functions check their arguments with usable, then load or
 * export 8-bit "RGBA" bytes. The blur makes its own wand in a WandHolder, loads the layer's
 * pixels, blurs them and writes them back over the same buffer.
 */
#include "morlith/imaging/magick_bridge.h"

#include "morlith/core/frame.h"
#include "morlith/core/layers.h"

namespace mrl {

namespace {

bool usable(const MagickWand* wand, const void* pixels, int32_t width, int32_t height) {
  return wand != nullptr && pixels != nullptr && width > 0 && height > 0;
}

// Destroys the wand on every way out of the scope.
struct WandHolder {
  MagickWand* wand = NewMagickWand();
  WandHolder() = default;
  // Copying is deleted so that one wand is never destroyed twice.
  WandHolder(const WandHolder&) = delete;
  WandHolder& operator=(const WandHolder&) = delete;
  ~WandHolder() {
    if (wand) DestroyMagickWand(wand);
  }
};

}  // namespace

bool MagickConstituteRGBA32(MagickWand* wand, const uint8_t* pixels, int32_t width, int32_t height) {
  if (!usable(wand, pixels, width, height)) return false;
  // usable has already refused sizes of zero or less, so the casts to size_t cannot wrap.
  return MagickConstituteImage(wand, static_cast<size_t>(width), static_cast<size_t>(height),
                               "RGBA", CharPixel, pixels) != MagickFalse;
}

bool MagickExportRGBA32(MagickWand* wand, uint8_t* pixels, int32_t width, int32_t height) {
  if (!usable(wand, pixels, width, height)) return false;
  return MagickExportImagePixels(wand, 0, 0, static_cast<size_t>(width),
                                 static_cast<size_t>(height), "RGBA", CharPixel, pixels) != MagickFalse;
}

void GaussianBlurLayerMagick() {
  LayerRecord* rec = current_layer();
  // The plane is handed over as one packed page image, so only a page-sized
  // plane qualifies.
  if (!rec || !is_page_sized(rec)) return;
  const auto w = static_cast<size_t>(g_page.width), h = static_cast<size_t>(g_page.height);
  WandHolder holder;
  // NewMagickWand can give null; the holder then has nothing to destroy.
  if (!holder.wand) return;
  // A failed load returns before the blur, so the layer's pixels stay as they were.
  if (MagickConstituteImage(holder.wand, w, h, "RGBA", ShortPixel, rec->pixels) == MagickFalse) return;
  MagickGaussianBlurImage(holder.wand, 5.0, 5.0);
  MagickExportImagePixels(holder.wand, 0, 0, w, h, "RGBA", ShortPixel, rec->pixels);
}

}  // namespace mrl
