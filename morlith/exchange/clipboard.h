// Clipboard exchange: copies of the current layer, a rectangle of it or a
// caller's image onto the system clipboard as a 32-bit packed bitmap, and
// pastes of the clipboard image through the import buffer into the current
// layer or the paint layer (scaled, rotated or stretched), into files, the
// image brush and brush-shape pictures.
//
// Alpha conventions, so that opaque and fully transparent images survive
// programs that leave a bitmap's alpha at 0: a copy sends an opaque image
// with alpha 0 everywhere and a fully transparent one with the first alpha
// raised to 1; a paste in which no alpha is above 0 is opaque.
#pragma once

#include <cstdint>

namespace mrl {

// The copy convention on w x h packed RGBA32 pixels: an image whose alphas
// are all 255 gets alpha 0 everywhere, one whose alphas are all 0 gets alpha
// 1 in its first pixel; any other image (and an empty one) keeps its alpha.
void PrepareClipboardAlpha(uint8_t* rgba, uint64_t pixels);
// The paste convention: when no alpha is above 0, every alpha becomes 255.
void FixPastedAlpha(uint8_t* rgba, uint64_t pixels);

// Puts a w x h packed RGBA32 image on the clipboard as it is; false when the
// clipboard did not take it (busy, out of memory, refused).
bool put_on_clipboard(const uint8_t* rgba, int32_t w, int32_t h);
// The clipboard image into the import buffer with the paste convention;
// false when there is none (or it is not a bitmap that decodes), with the
// import buffer then empty only when it was already replaced.
bool read_clipboard();

// The transformed-paste cache: the last scaled and rotated clipboard image
// with the values it was made with. It survives page creation and deletion.
struct ClipEX2Cache {
  uint8_t* pixels = nullptr;  // width x height RGBA32, or null
  int32_t width = 0, height = 0;
  int32_t size = 0, angle = 0;
  uint8_t filter = 0;
};
extern ClipEX2Cache g_clip_ex2_cache;
void clear_clip_ex2_cache();

// ---- steps shared by the pastes and the square fits (clipboard_paste.cpp)
// The import image resampled to w x h: with `filter`, premultiplied through
// the library's resampler with `method`; without, its simple resampler. The
// image stays as it was when the buffer cannot be had (no_memory, also for a
// size the import buffer cannot hold) or the resampler fails (failed, also
// without an image or for a side below 1).
enum class ImportResize : uint8_t { resized, no_memory, failed };
ImportResize resize_import(int32_t w, int32_t h, bool filter, int32_t method);
// The size of the import image scaled so that its longer side is `size`
// (each side at least 1); false when that is its size already.
bool fitted_size(int32_t size, int32_t& w, int32_t& h);
// The import image turned by `angle` hundredths of a degree (nothing for 0
// and 36000) into its bounding box, premultiplied when asked.
void rotate_import(int32_t angle, uint32_t flags, bool premultiplied);

}  // namespace mrl
