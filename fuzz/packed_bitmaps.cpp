// Packed bitmaps as the clipboard and the metafile records hand them over: a
// bitmap header, masks, palette and rows (plain or run-length) in one block.
#include <vector>

#include "fuzz_target.h"
#include "seed_files.h"
#include "libraries/isl/isl.h"

namespace fuzz {

std::vector<Bytes> seeds() {
  std::vector<Bytes> out;
  // The files' bitmaps without their 14-byte file header.
  for (const Bytes& f : image_file_seeds())
    if (f.size() > 14 && f[0] == 'B' && f[1] == 'M') out.emplace_back(f.begin() + 14, f.end());
  const Bytes rgba = image_fixtures::picture(5, 4, true);
  Bytes dib(40 + 5 * 4 * 4 + 4000);
  const uint32_t n = IS3RGBAToDIB(rgba.data(), 5, 4, 20, dib.data(), uint32_t(dib.size()));
  dib.resize(n);
  out.push_back(dib);
  out.push_back(image_fixtures::make_dib24(image_fixtures::picture(3, 2, false), 3, 2));
  return out;
}

void run_one(const uint8_t* data, size_t size) {
  const uint32_t n = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
  const uint32_t w = IS3DIBWidth(data, n), h = IS3DIBHeight(data, n);
  if (w == 0 || h == 0) return;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  IS3DIBToRGBA(data, n, 255, px.data());
}

}  // namespace fuzz
