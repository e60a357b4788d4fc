// The text brush's clips: each character of a text drawn alone in
// TextBrushFont into a picture of its own, written as folder/clip<i>.png for
// the application to read back and stamp.
#include <algorithm>
#include <cstring>
#include <string>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/tools/text_tools.h"
#include "morlith/imaging/tools/tool_values.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/text.h"

namespace mrl {

namespace {

// About 100 dots per inch.
constexpr uint32_t kClipPixelsPerMetre = 3937;
constexpr size_t kMaxClipPath = 255;

void write_clip(const std::string& path, const uint8_t* rgba, int32_t w, int32_t h) {
  if (path.size() > kMaxClipPath) return;
  const IS3Resolution res{kClipPixelsPerMetre, kClipPixelsPerMetre, 1};
  ISDest* d = IS3OpenFileDest(path.c_str(), 0);
  if (!d) return;
  IS3WritePNG(d, rgba, w, h, w * 4, 8, 6, nullptr, 0, 0.0, &res, 0);
  IS3CloseDest(d);
}

}  // namespace

void build_text_brush_clips(int32_t r, int32_t g, int32_t b, const char* text, const char* folder) {
  if (!text || !*text || !folder) return;
  const SfFont& font = g_text_fonts.brush;
  ISRect line{};
  if (!is5_GetTextLineSize2("W", &font, 0, 0, &line)) return;
  const int32_t h = std::max(1, line.bottom - line.top);
  const uint32_t colour = pack_rgba(r, g, b, 255);
  int32_t i = 0;
  for (const char* s = text; *s; ++i) {
    size_t n = 0;
    sf_next_char(s, &n);
    const std::string one(s, n);
    s += n;
    ISRect box{};
    const int32_t measured = is5_GetTextLineSize2(one.c_str(), &font, 0, 0, &box) ? box.right - box.left : 0;
    // A character without width still gets its (transparent) clip, so that
    // clip i stays character i.
    const int32_t w = std::max(1, measured);
    const int64_t bytes = int64_t(w) * h * 4;
    HeapBytes img(x_NewCharUndoReduce(bytes));
    if (!img) continue;
    std::memset(img.get(), 0, size_t(bytes));
    if (measured > 0) {
      adjust_rgba32_pre_filter(img.get(), w, h);
      const ISRect clip{0, 0, w, h};
      is5_DrawSmoothTextOnRGBA2(img.get(), w, h, w * 4, one.c_str(), &font, &clip, kSmoothText, 0, 0, colour);
      adjust_rgba32_post_filter(img.get(), w, h);
    }
    write_clip(std::string(folder) + "/clip" + std::to_string(i) + ".png", img.get(), w, h);
  }
}

}  // namespace mrl

extern "C" {

void MRL_BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* text, const char* folder) {
  mrl::guarded_void("BuildTextBrushClips Excpt", [&] { mrl::build_text_brush_clips(r, g, b, text, folder); });
}

}  // extern "C"
