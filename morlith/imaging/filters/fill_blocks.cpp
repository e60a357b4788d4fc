#include "morlith/imaging/filters/fill_blocks.h"

#include <algorithm>
#include <cstring>

#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/layers.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/clipboard_session.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/imaging/filters/patternizer_blocks.h"
#include "morlith/imaging/shapes/page_images.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"

namespace mrl {

PatternExplorerCache g_pattern_explorer;

void free_pattern_explorer_cache() {
  g_pattern_explorer.image.reset();
  g_pattern_explorer.path.clear();
  g_pattern_explorer.width = g_pattern_explorer.height = 0;
}

namespace {

void reset_pattern_explorer() {
  free_pattern_explorer_cache();
  g_pattern_explorer = PatternExplorerCache{};
}

const bool g_pattern_explorer_registered = own_state("pattern explorer", StateLayer::imaging, 11,
                                                     reset_pattern_explorer, {held(g_pattern_explorer)});

// Renders a newly named script into the cache. A file that does not load
// leaves the cache as it was; once it has loaded the old picture goes, and
// the new one (with its path) is kept when its size is allowed and it could
// be allocated.
void load_pattern_explorer_cache(FilterRun& run) {
  PatternExplorerCache& cache = g_pattern_explorer;
  if (cache.path == run.s.path || !VXL_Initialize()) return;
  struct Finish {
    ~Finish() { VXL_Finish(); }
  } finish;
  if (!VXL_LoadScriptFromFile(run.s.path)) {
    run.note_failure("script not loaded");
    return;
  }
  VXL_InitBuffers();
  VxlScriptHeader header{};
  const bool sized = VXL_ReadScriptHeaderFromFile(run.s.path, &header) != 0;
  free_pattern_explorer_cache();
  const int64_t w = header.width, h = header.height;
  if (!sized || w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxAllocationBytes / 4) {
    run.note_failure("script image size refused");
    return;
  }
  cache.image.reset(x_NewCharUndoReduce(w * h * 4));
  if (!cache.image) {
    run.note_failure("script image not allocated");
    return;
  }
  VXL_ExecuteScript(cache.image.get());
  swap_red_blue(cache.image.get(), static_cast<int32_t>(w), static_cast<int32_t>(h));
  cache.width = static_cast<int32_t>(w);
  cache.height = static_cast<int32_t>(h);
  cache.path = run.s.path;
}

}  // namespace

// The cached picture (rendered again only for another path) copied into a
// tile, through the tile transforms of "Patternizer", then scaled to pct6
// percent (below 100; each side at least 5; bicubic), tiled over the source
// as the application left it from the top left, made opaque and loaded.
// Without memory for the scaled copy the tile stays at full size; a failed
// resize ends the block.
void BlockPatternExplorer(FilterRun& run) {
  uint8_t* src = filter_src32();
  if (!src) return;
  load_pattern_explorer_cache(run);
  const PatternExplorerCache& cache = g_pattern_explorer;
  if (!cache.image) return;
  int32_t tw = cache.width, th = cache.height;
  const uint64_t bytes = static_cast<uint64_t>(tw) * static_cast<uint64_t>(th) * 4;
  HeapBytes tile(static_cast<uint8_t*>(heap_alloc(bytes)));
  if (!tile) {
    run.note_failure("tile not allocated");
    return;
  }
  std::memcpy(tile.get(), cache.image.get(), bytes);
  run_pattern_tile_effects(run, tile.get(), tw, th);

  const float p6 = run.s.slider_pct(6);
  if (p6 < 100) {
    const int32_t sw = std::max(trunc_i32(static_cast<float>(tw) * p6 * 0.01), 5);
    const int32_t sh = std::max(trunc_i32(static_cast<float>(th) * p6 * 0.01), 5);
    HeapBytes scaled(x_NewCharUndoReduce(static_cast<int64_t>(sw) * sh * 4));
    if (!scaled) {
      run.note_failure("scaled tile not allocated");
    } else if (!IS3ResizeImageBicubic(tile.get(), tw, th, tw * 4, scaled.get(), sw, sh, sw * 4, 4)) {
      run.note_failure("IS3ResizeImageBicubic failed");
      return;
    } else {
      tile = std::move(scaled);
      tw = sw;
      th = sh;
    }
  }
  const PageSize p = page_size();
  if (!overlay_tiles(src, p.w, p.h, tile.get(), tw, th)) {
    run.note_failure("IS3OverlayImage failed");
    return;
  }
  tile.reset();
  SetAlphaRGBA32(src, p.w, p.h, 255);
  load_rgba32_page(src);
}

// The clipboard's image (or, when it holds none, an image an earlier import
// left in the import buffer) scaled to pct1 percent (unless exactly 100;
// each side at least 4; premultiplied through Bicubic when a side is below 5,
// else Lanczos3), tiled over the source as the application left it from the
// top left and merged with mode style1 and opacity pct2 x 2.559. Without
// memory for the scaled image the image is tiled unscaled; a failed resample
// ends the block. The import buffer is this block's scratch: it is freed on
// every way out.
void BlockClipFill(FilterRun& run) {
  uint8_t* src = filter_src32();
  if (!src) return;
  read_clipboard();
  NewRGBA& img = g_new_rgba;
  if (!img.pixels) return;
  const ImportRelease release;
  const double scale = static_cast<double>(run.s.slider_pct(1)) * 0.01;
  if (scale != 1.0) {
    const int32_t w = std::max(4, trunc_i32(scale * img.width)), h = std::max(4, trunc_i32(scale * img.height));
    const bool small = img.width < 5 || img.height < 5 || w < 5 || h < 5;
    const ImportResize r = resize_import(w, h, true, small ? IS_RESIZE_BICUBIC : IS_RESIZE_LANCZOS3);
    if (r == ImportResize::no_memory) run.note_failure("scaled image not allocated");
    if (r == ImportResize::failed) {
      run.note_failure("is5_ResizeImage failed");
      return;
    }
  }
  const PageSize p = page_size();
  if (!overlay_tiles(src, p.w, p.h, img.pixels, img.width, img.height)) {
    run.note_failure("IS3OverlayImage failed");
    return;
  }
  composite_ending(src, run.s.style1, trunc_i32(static_cast<double>(run.s.slider_pct(2)) * 2.559));
}

}  // namespace mrl
