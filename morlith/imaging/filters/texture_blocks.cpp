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
#include "morlith/core/page/layers.h"
#include "morlith/core/page/random.h"
#include "morlith/imaging/filters/patternizer_blocks.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/imaging/fn_ref.h"
#include "standins/effectscript/effectscript.h"
#include "standins/imaging/imaging.h"
#include "standins/imaging/tone_effects.h"

namespace mrl {

namespace {

// The largest image the undo-reducing allocator gives.
constexpr uint64_t kMaxImageBytes = 0xFFFFFFFFull;

// w x h x 4 bytes, or -1 when a side is not positive or the image is too large.
int64_t rgba_bytes(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImageBytes / 4) return -1;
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

}  // namespace mrl
