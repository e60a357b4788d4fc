// Bitmaps other programs put on the clipboard: an image file (PNG, BMP or any
// type the imaging layer reads) or a packed bitmap, made into the clipboard's
// packed bitmap and given out again as PNG and BMP files.
#include <vector>

#include "fuzz_target.h"
#include "seed_files.h"
#include "platform/clipboard/backend.h"

namespace fuzz {

std::vector<Bytes> seeds() {
  std::vector<Bytes> out = image_file_seeds();
  // Packed bitmaps as another program offers them.
  for (const Bytes& f : image_file_seeds())
    if (f.size() > 14 && f[0] == 'B' && f[1] == 'M') out.emplace_back(f.begin() + 14, f.end());
  return out;
}

void run_one(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png, bmp;
  for (const clip::Bitmap& b : {clip::image_file_to_bitmap(data, size), clip::copy_bitmap(data, size)}) {
    if (!b || !b->block) continue;
    clip::bitmap_to_png(*b->block, png);
    clip::bitmap_to_bmp_file(*b->block, bmp);
  }
}

}  // namespace fuzz
