// The import buffer: one engine-wide RGBA32 image (bytes R, G, B, A; rows top
// first, back to back) into which every import from outside lands. The
// application asks for its size, copies it out or loads it into a layer, and
// frees it. Freeing keeps the width and height of the last image created.
#pragma once

#include <cstdint>

#include "libraries/isl/isl.h"

namespace mrl {

struct NewRGBA {
  uint8_t* pixels = nullptr;  // width x height x 4 bytes, or null
  int32_t width = 0;
  int32_t height = 0;
};

extern NewRGBA g_new_rgba;

// Largest import image: the imaging layer's size rule, which is also the
// most the undo-reducing allocator hands out.
constexpr uint64_t kMaxImportBytes = IS_MAX_IMAGE_BYTES;
// Below this side (of the image or the target) a resize works with Bicubic:
// Lanczos3 needs room for its three-pixel lobes.
constexpr int32_t kLanczosMinSide = 5;

// True for a width and height the import buffer can hold (both above 0 and
// width x height x 4 bytes within kMaxImportBytes, in 64 bits).
bool import_size_ok(int64_t width, int64_t height);

// Frees the old image, stores width and height, then allocates width x height
// x 4 bytes (contents undefined) with the undo-reducing allocator. Returns the
// pixels, or null (the buffer then empty, the new size kept) for a refused
// size or a failed allocation.
uint8_t* CreateNewRGBA(int32_t width, int32_t height);
// Frees the image when there is one; width and height stay.
void free_new_rgba();
// Replaces the image with `pixels` (width x height RGBA32 from the engine's
// allocators), which the import buffer then owns.
void adopt_new_rgba(uint8_t* pixels, int32_t width, int32_t height);

// Copies out of the import buffer; each does nothing without an image or a
// destination.
bool new_rgba_transparent();
void set_in_new_rgba();
void get_new_rgba32(uint8_t* dst);
void get_new_rgba24(uint8_t* dst);
// Rows of B, G, R, each starting pitch bytes after the previous one.
void get_new_bgr24(uint8_t* dst, int64_t pitch);
// Resamples to w x h (Bicubic when any side is below 5, else Lanczos3) and
// writes R, G, B rows of w x 3 bytes. False when nothing was written.
bool get_resized_new_rgb24(uint8_t* dst, int32_t w, int32_t h);

}  // namespace mrl
