// Compressed layers of the page files: a zlib stream inflated by the imaging
// layer into a buffer of a layer's exact size (as the engine's load does,
// which takes only a stream that fills it) and into a larger one.
#include <vector>

#include "fuzz_target.h"
#include "libraries/isl/isl.h"
#include "support/image_fixtures.h"

namespace fuzz {

namespace {

constexpr int32_t kW = 16, kH = 8;

Bytes deflated(const Bytes& raw, int32_t level) {
  Bytes out(raw.size() + 1024);
  out.resize(IS3ZDeflateBuffer(raw.data(), uint32_t(raw.size()), out.data(), uint32_t(out.size()), level));
  return out;
}

}  // namespace

std::vector<Bytes> seeds() {
  const Bytes px = image_fixtures::picture(kW, kH, true);
  return {deflated(px, 9), deflated(px, 1), deflated(Bytes(kW * kH * 4, 0), 6),
          deflated(image_fixtures::picture(3, 3, false), 6)};
}

void run_one(const uint8_t* data, size_t size) {
  for (size_t cap : {size_t(kW) * kH * 4, size_t(kW) * kH * 4 * 3}) {
    std::vector<uint8_t> out(cap, 0x5A);
    const uint32_t n = IS3ZInflateBuffer(data, uint32_t(size), out.data(), uint32_t(cap), 0);
    if (n > cap) __builtin_trap();
    if (n == 0)
      for (uint8_t v : out)
        if (v != 0x5A) __builtin_trap();  // a failed stream leaves the buffer as it was
  }
}

}  // namespace fuzz
