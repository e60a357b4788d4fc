// Text in RGBA32 images: the font services render the coverage of the part
// of the text's box that lies inside the clip and the image, and the colour
// goes over the image by that coverage.
#include "libraries/isl/text.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "libraries/isl/common/internal.h"

namespace {

int32_t cut32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

uint8_t over(uint32_t colour, uint32_t old, uint32_t k) { return uint8_t((colour * k + old * (255 - k) + 127) / 255); }

}  // namespace

extern "C" {

int32_t is5_GetTextLineSize2(const char* text, const SfFont* font, int32_t x, int32_t y, ISRect* box) {
  int32_t tw = 0, th = 0;
  if (!box || !sf_measure_text(font, text, &tw, &th)) return 0;
  *box = ISRect{x, y, cut32(int64_t(x) + tw), cut32(int64_t(y) + th)};
  return 1;
}

int32_t is5_DrawSmoothTextOnRGBA2(uint8_t* img, int32_t w, int32_t h, int32_t row, const char* text,
                                  const SfFont* font, const ISRect* box, int32_t smoothing,
                                  uint32_t unused_format, uint32_t unused_value, uint32_t colour) {
  int32_t tw = 0, th = 0;
  if (!isl::plane_ok(img, w, h, 4, row) || !box || !sf_measure_text(font, text, &tw, &th)) return 0;
  // What is drawn: the text's box from the clip's corner, cut to the clip and the image.
  const int64_t x0 = std::max<int64_t>(box->left, 0), y0 = std::max<int64_t>(box->top, 0);
  const int64_t x1 = std::min<int64_t>({int64_t(box->left) + tw, box->right, w});
  const int64_t y1 = std::min<int64_t>({int64_t(box->top) + th, box->bottom, h});
  if (x0 >= x1 || y0 >= y1) return 1;
  const int32_t cw = int32_t(x1 - x0), ch = int32_t(y1 - y0);
  std::vector<uint8_t> cover;
  try {
    cover.assign(size_t(cw) * size_t(ch), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!sf_render_text(font, text, cut32(box->left - x0), cut32(box->top - y0), smoothing > 1, cover.data(), cw,
                      ch, cw))
    return 0;
  const uint32_t c[4] = {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24};
  for (int32_t y = 0; y < ch; ++y) {
    const uint8_t* k_row = cover.data() + size_t(y) * size_t(cw);
    uint8_t* p = img + (y0 + y) * int64_t(row) + x0 * 4;
    for (int32_t x = 0; x < cw; ++x, p += 4) {
      const uint32_t k = (uint32_t(k_row[x]) * c[3] + 127) / 255;
      if (k == 0) continue;
      p[0] = over(c[0], p[0], k);
      p[1] = over(c[1], p[1], k);
      p[2] = over(c[2], p[2], k);
      p[3] = over(255, p[3], k);
    }
  }
  return 1;
}

}  // extern "C"
