// The ImageMagick door with its limits on: the coder from the signature, the
// header checked against the size rule before any pixel, the bounded read of
// the first frame and its export into the import buffer, over any bytes.
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/exchange/magick_read.h"
#include "seed_files.h"

namespace fuzz {

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

std::vector<Bytes> seeds() {
  std::vector<Bytes> out = image_file_seeds();
  for (const auto& r : hostile_files::reproducers()) out.push_back(r.bytes);
  out.push_back(text("P6\n3 2\n255\n" + std::string(18, '\x7f')));
  out.push_back(text("P1\n5 2\n0 1 0 1 0\n1 0 1 0 1\n"));
  out.push_back(
      text("/* XPM */\nstatic char *x[] = {\n\"2 2 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n"
           "\"ab\",\n\"ba\"\n};\n"));
  return out;
}

void run_one(const uint8_t* data, size_t size) {
  if (!mrl::import_magick_bytes(Bytes(data, data + size))) return;
  // Every byte of the result is read: a short buffer shows under the sanitizer.
  const mrl::NewRGBA& img = mrl::g_new_rgba;
  uint32_t sum = 0;
  for (uint64_t i = 0; i < uint64_t(img.width) * uint64_t(img.height) * 4; ++i) sum += img.pixels[i];
  if (sum == 0xFFFFFFFFu) std::memset(img.pixels, 0, 4);
  mrl::free_new_rgba();
}

}  // namespace fuzz
