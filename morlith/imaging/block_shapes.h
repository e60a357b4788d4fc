// The shapes the filter blocks share. Every shape works on the current layer
// through the two page-sized filter buffers IPLSrcBuffer32 / IPLDstBuffer32
// (RGBA32, rows of W x 4 bytes) and does nothing when one is missing; the
// operation that makes a block particular is handed in as a callable.
//
// "Load" writes a page image into the current layer with the apply flag set
// (the texture-and-mask coverage); "refill" reads the current layer into
// IPLSrcBuffer32 again; premultiply / un-premultiply are the pre- and
// post-filter alpha adjustments.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include <wand/MagickWand.h>

#include "morlith/imaging/filter_settings.h"

namespace mrl {

// A non-owning reference to a callable, for the operations the shapes run.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FnRef>>>
  FnRef(F&& f)  // NOLINT: implicit by design
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// trunc(v) toward zero, saturated to the 32-bit range (NaN gives 0). Sliders
// are not clamped by the dispatcher, so every value a block computes from them
// and hands on passes through here.
int32_t trunc_i32(double v);

// Channel masks the blocks pass to library effects; the version-5 and
// version-6 functions take the same sets with 256 added.
constexpr int32_t kChannelsRGBA = 15, kChannelsRGB = 7, kChannelsAlpha = 8;
constexpr int32_t kChannelsRGBA5 = 271, kChannelsRGB5 = 263, kChannelsAlpha5 = 264;

// ---- the page images and the steps the shapes are made of ----
struct PageSize {
  int32_t w = 0, h = 0;
  int64_t row32() const { return static_cast<int64_t>(w) * 4; }
  int64_t row24() const { return static_cast<int64_t>(w) * 3; }
};
PageSize page_size();

// The filter buffers when they exist at the page size, else null.
uint8_t* filter_src32();
uint8_t* filter_dst32();
bool filter_buffers_ready();

void refill_src32();
void premultiply(uint8_t* rgba32);
void unpremultiply(uint8_t* rgba32);
// Page image into the current layer with the apply flag set; nothing for a null image.
void load_rgba32_page(const uint8_t* rgba32);
// Colour of a page RGB24 image into the current layer, alpha kept, apply set.
void load_rgb24_page(const uint8_t* rgb24);
// Swaps bytes 0 and 2 of every pixel (RGBA <-> BGRA).
void swap_red_blue(uint8_t* rgba32, int32_t w, int32_t h);

// ---- composite ending ----
// The buffer's alpha is limited by the texture and mask coverage (the buffer
// keeps the change), then it is merged into the current layer's plane with a
// blend-mode code (0..75), opacity 0..255 (clamped) and the layer's alpha
// lock. An unknown mode code merges nothing.
void composite_ending(uint8_t* rgba32, int32_t mode, int32_t opacity);

// ---- library blocks ----
// Library call from a source to a destination page image; non-zero = success.
using PageCall = FnRef<int32_t(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h)>;
// Library call that rewrites a page image in place; non-zero = success.
using PageInPlaceCall = FnRef<int32_t(uint8_t* image, int32_t w, int32_t h)>;

// Refill; premultiply the source; call src -> dst; on success un-premultiply
// and load dst.
void library_block(PageCall call);
// Refill; call on the source in place; on success load it. No premultiply.
void inplace_library_block(PageInPlaceCall call);
// Both RGB24 buffers allocated (the source filled with the layer's colour);
// call src24 -> dst24; on success load dst24's colour; both freed.
void rgb24_block(PageCall call);
// The same with the call rewriting the RGB24 source, which is then loaded.
void rgb24_inplace_block(PageInPlaceCall call);

// ---- in-house kernels ----
// Refill; [premultiply the source]; the in-house kernel with all settings
// forwarded; [un-premultiply dst]; load dst.
void kernel_block(const FilterSettings& s, const char* kernel, bool pre_post);

// ---- effect runs ----
// One complete run of an effect on a W x H image of 4-byte pixels in place
// (for the effect-script library: initialise, add the effect, set its values,
// execute, finish); true when the image holds the result.
using EffectRun = FnRef<bool(uint8_t* image, int32_t w, int32_t h)>;
// Red and blue of the source swapped; the effect; swapped back; on success the
// source is loaded. No refill.
void effect_block(EffectRun effect);
// The alpha in a pass of its own through byte 0 of a refilled source, the
// colour in a second pass on a refilled (premultiplied when pre_post) source;
// on success the alpha is written back, [un-premultiplied], and loaded. The
// alpha plane is a temporary of the run.
void alpha_separated_block(FilterRun& run, EffectRun effect, bool pre_post);

// ---- MagickWand ----
// A new wand constituted from the refilled source; the operation; the wand's
// image exported into dst and loaded. The wand is destroyed in every case.
void magick_block(FnRef<void(MagickWand* wand)> operation);

// ---- transforms and warps ----
// Refill; premultiply; the library's transform list cleared and one transform
// added by `add` (W, H); on success processed src -> dst (process mode 2
// unless a block says otherwise, background `colour`); on success
// un-premultiplied and loaded.
void transform_block(const FilterSettings& s, FnRef<int32_t(int32_t w, int32_t h)> add,
                     int32_t process_mode = 2);
// Refill; premultiply; dst cleared to (red, green, blue, alpha 0); the warp
// src -> dst; on success un-premultiplied and loaded.
void polygon_warp_block(const FilterSettings& s, PageCall warp);

}  // namespace mrl
