// The effect-script families. The script file's header gives the picture's
// size; both the rendered picture and its copy at the block's scale are
// temporaries of the run, sized and checked in 64 bits before anything is
// allocated. A script that does not load, a size the allocator cannot give, a
// failed allocation or a failed resize ends the block with the layer as it
// was.
#include "morlith/imaging/filters/texture_blocks.h"

#include <algorithm>
#include <ctime>

#include "morlith.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/random.h"
#include "morlith/core/pixels/pixel_formats.h"
#include "morlith/imaging/filters/patternizer_blocks.h"
#include "morlith/imaging/fn_ref.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/outside/library_calls.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/relief_effects.h"
#include "libraries/isl/tone_effects.h"

namespace mrl {

namespace {

// w x h x 4 bytes, or -1 when a side is not positive or the image is too large.
int64_t rgba_bytes(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxAllocationBytes / 4) return -1;
  return w * h * 4;
}

// One run of the effect-script layer: initialised on construction, finished
// on destruction when it started.
class VxlRun {
 public:
  VxlRun() : ready_(VXL_Initialize() != 0) {}
  ~VxlRun() {
    if (ready_) VXL_Finish();
  }
  VxlRun(const VxlRun&) = delete;
  VxlRun& operator=(const VxlRun&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

struct Tile {
  uint8_t* px = nullptr;
  int32_t w = 0, h = 0;
};

// What to do with the rendered picture before and after its resize.
struct TileMaking {
  FnRef<double(int32_t side)> scaled;  // a side at the block's scale, before truncation
  bool invert = false;                 // invert the picture's colours first
  bool to_rgba = false;                // swap the scaled copy from the library's B, G, R, A
};

// With a script loaded in the current run: reads the header, allocates the
// picture and its scaled copy (each side max(4, trunc(scaled(side)))),
// renders, inverts when asked, resamples (Lanczos3 when the copy is not
// smaller, area average when it is) and swaps to RGBA when asked. A null tile
// (and a note on the run) when a step fails.
Tile make_scaled_tile(FilterRun& run, const TileMaking& how) {
  VxlScriptHeader header{};
  if (!VXL_ReadScriptHeaderFromFile(run.s.path, &header)) {
    run.note_failure("script header not read");
    return {};
  }
  const int32_t sw = header.width, sh = header.height;
  const int32_t tw = std::max(4, trunc_i32(how.scaled(sw))), th = std::max(4, trunc_i32(how.scaled(sh)));
  const int64_t script_bytes = rgba_bytes(sw, sh), tile_bytes = rgba_bytes(tw, th);
  if (script_bytes < 0 || tile_bytes < 0) {
    run.note_failure("script image size refused");
    return {};
  }
  uint8_t* script = run.temps.make(script_bytes, true);
  uint8_t* tile = script ? run.temps.make(tile_bytes, true) : nullptr;
  if (!tile) {
    run.note_failure("script image not allocated");
    return {};
  }
  VXL_ExecuteScript(script);
  if (how.invert) ISE40_InvertImage(script, sw, sh, 4, sw * 4, 1);
  const int32_t method = tw >= sw ? IS_RESIZE_LANCZOS3 : IS_RESIZE_AREA_AVERAGE;
  if (!is5_ResizeImage(script, sw, sh, sw * 4, tile, tw, th, tw * 4, 4, method, 0)) {
    run.note_failure("is5_ResizeImage failed");
    return {};
  }
  if (how.to_rgba) swap_red_blue(tile, tw, th);
  return {tile, tw, th};
}

// Sets the current layer's alpha lock for a merge and puts it back after.
class AlphaLockFor {
 public:
  explicit AlphaLockFor(bool lock) : rec_(lock ? current_layer() : nullptr) {
    if (rec_) {
      before_ = rec_->lock_alpha;
      rec_->lock_alpha = 1;
    }
  }
  ~AlphaLockFor() {
    if (rec_) rec_->lock_alpha = before_;
  }
  AlphaLockFor(const AlphaLockFor&) = delete;
  AlphaLockFor& operator=(const AlphaLockFor&) = delete;

 private:
  LayerRecord* rec_;
  uint8_t before_ = 0;
};

// The page texture of the texturizers: the script in `path` at its scale
// (with flag6, `pct` x 0.05 in single precision, else 1), inverted when asked,
// tiled from the top left over a page image (a temporary of the run) and, for
// the emboss, swapped to RGBA. Null when the texture could not be made.
uint8_t* page_texture(FilterRun& run, int32_t scale_pct, bool invert, bool to_rgba) {
  const PageSize p = page_size();
  const int64_t bytes = rgba_bytes(p.w, p.h);
  uint8_t* texture = bytes > 0 ? run.temps.make(bytes, true) : nullptr;
  if (!texture) {
    run.note_failure("texture not allocated");
    return nullptr;
  }
  const VxlRun vxl;
  if (!vxl.ready()) {
    run.note_failure("VXL_Initialize failed");
    return nullptr;
  }
  if (!VXL_LoadScriptFromFile(run.s.path)) {
    run.note_failure("script not loaded");
    return nullptr;
  }
  VXL_InitBuffers();
  const float scale = run.s.flag_set(6) ? run.s.slider_pct(scale_pct) * 0.05f : 1.0f;
  const Tile tile = make_scaled_tile(
      run, {.scaled = [&](int32_t side) { return static_cast<double>(scale * static_cast<float>(side)); },
            .invert = invert,
            .to_rgba = to_rgba});
  if (!tile.px) return nullptr;
  if (!overlay_tiles(texture, p.w, p.h, tile.px, tile.w, tile.h)) {
    run.note_failure("IS3OverlayImage failed");
    return nullptr;
  }
  return texture;
}

}  // namespace

// The script at pct1 percent tiled over the source (from a random offset
// within the tile with flag2, drawn from the generator seeded by the clock),
// made opaque and merged with mode style1 and opacity pct2 x 2.559; flag1
// locks the layer's alpha for the merge.
void BlockBackgrounds(FilterRun& run) {
  uint8_t* src = filter_src32();
  if (!src) return;
  const VxlRun vxl;
  if (!vxl.ready()) {
    run.note_failure("VXL_Initialize failed");
    return;
  }
  if (!VXL_LoadScriptFromFile(run.s.path)) {
    run.note_failure("script not loaded");
    return;
  }
  VXL_InitBuffers();
  const double scale = static_cast<double>(run.s.slider_pct(1)) * 0.01;
  const Tile tile =
      make_scaled_tile(run, {.scaled = [&](int32_t side) { return scale * side; }, .to_rgba = true});
  if (!tile.px) return;
  int32_t ox = 0, oy = 0;
  if (run.s.flag_set(2)) {
    engine_srand(static_cast<uint32_t>(std::time(nullptr)));
    ox = engine_rand() % tile.w;
    oy = engine_rand() % tile.h;
  }
  const PageSize p = page_size();
  if (!overlay_tiles(src, p.w, p.h, tile.px, tile.w, tile.h, ox, oy)) {
    run.note_failure("IS3OverlayImage failed");
    return;
  }
  const AlphaLockFor lock(run.s.flag_set(1));
  SetAlphaRGBA32(src, p.w, p.h, 255);
  composite_ending(src, run.s.style1, trunc_i32(static_cast<double>(run.s.slider_pct(2)) * 2.559));
}

// The source refilled and premultiplied, then displaced by the script's
// tiles with strength pct1 (from a random offset with flag1) into the layer.
void BlockDisplacementBump(FilterRun& run) {
  uint8_t* src = filter_src32();
  if (!src) return;
  refill_src32();
  premultiply(src);
  MRL_IPLDisplacementBumpVXLFile(run.s.path, static_cast<double>(run.s.slider_pct(1)), run.s.flag[0],
                                 run.s.colour);
}

// The layer's colour embossed by the grey of the page texture (flag1 inverts
// the script, flag6 scales it by pct4 x 0.05): light from the azimuth pct1 x
// 3.6 degrees and the elevation pct2 x 3.6 / 360 x 3.14 radians, depth pct3 x
// 0.5. The alpha stays.
void BlockTexturizeEmboss(FilterRun& run) {
  uint8_t* texture = page_texture(run, 4, run.s.flag_set(1), true);
  if (!texture) return;
  SetAlphaRGBA32(texture, page_size().w, page_size().h, 255);
  const double p1 = run.s.slider_pct(1), p2 = run.s.slider_pct(2);
  const float azimuth = static_cast<float>(p1 * 3.6 / 360 * 6.28);
  const float elevation = static_cast<float>(p2 * 3.6 / 360 * 3.14);
  const int32_t depth = trunc_i32(static_cast<double>(run.s.slider_pct(3)) * 0.5);
  const PageSize p = page_size();
  uint8_t* grey = run.temps.make(static_cast<int64_t>(p.w) * p.h, true);
  if (!grey) {
    run.note_failure("grey plane not allocated");
    return;
  }
  rgb24_block(run, "IS3EmbossRGB failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return IS3ImageToGrayScale8Bit(texture, w, h, 4, w * 4, grey, w, 0) &&
           IS3EmbossRGB(grey, w, h, w, azimuth, elevation, depth, src, w * 3, dst, w * 3);
  });
}

// The page texture in the library's byte order (flag2 inverts the script,
// flag6 scales it by pct5 x 0.05), bumped by effect 27 (brightness pct1 x
// 2.559 + 1, contrast pct2 x 0.5 + 1, depth pct3 x 0.5 - 25; its result not
// needed), made opaque, limited by the selection mask when it is on and merged
// into the layer with "Texturize" (or "Texturize2" with flag1) at opacity
// pct4 x 2.559.
void BlockTexturizeBump(FilterRun& run) {
  LayerRecord* rec = current_layer();
  if (!rec) return;
  const PageSize p = page_size();
  uint8_t* wide_bytes = run.temps.make(static_cast<int64_t>(p.w) * p.h * 8, true);
  if (!wide_bytes) {
    run.note_failure("16-bit texture not allocated");
    return;
  }
  uint8_t* texture = page_texture(run, 5, run.s.flag_set(2), false);
  if (!texture) return;
  const double p1 = run.s.slider_pct(1), p2 = run.s.slider_pct(2), p3 = run.s.slider_pct(3);
  if (!run_vxl_effect(VXL_EFFECT_BUMP, {{3, trunc_i32(p1 * 2.559 + 1)}, {4, trunc_i32(p2 * 0.5 + 1)},
                                        {5, trunc_i32(p3 * 0.5 - 25)}},
                      texture, p.w, p.h))
    run.note_failure("effect 27 failed");
  SetAlphaRGBA32(texture, p.w, p.h, 255);
  if (g_mask.enabled && mask_ready()) MRL_ApplyMaskToAlpha_RGBA32(texture);
  uint16_t* wide = reinterpret_cast<uint16_t*>(wide_bytes);
  RGBA32ToRGBA64Rows(texture, wide, p.w, p.h);
  // A layer of another size takes the part of the page it holds.
  const int32_t w = std::min(p.w, rec->width), h = std::min(p.h, rec->height);
  const int32_t mode = run.s.flag_any(1) ? 28 : 27;  // "Texturize2" : "Texturize"
  MergeRGBA64(wide, 0, 0, w, h, p.w * 4, nullptr, rec->pixels, 0, 0, rec->row_stride, mode, 0,
              std::clamp(trunc_i32(static_cast<double>(run.s.slider_pct(4)) * 2.559), 0, 255), 255, 1, 0);
}

}  // namespace mrl
