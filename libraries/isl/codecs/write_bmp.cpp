// BMP encoder: 24-bit uncompressed rows, bottom row first as the file stores
// them, with the resolution in pixels per metre.
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

constexpr uint32_t kBmpHeaderBytes = 14 + 40;

class BmpEncoder final : public Encoder {
 public:
  BmpEncoder(ISDest& d, int32_t w) : d_(d), line_(((uint64_t(w) * 3 + 3) / 4) * 4, 0), w_(w) {}

  bool row(const uint8_t* px) override {
    to_bgr(px, w_, line_.data());
    return dest_put(d_, line_.data(), line_.size());
  }

  bool finish() override { return !d_.failed; }

 private:
  ISDest& d_;
  std::vector<uint8_t> line_;  // padded to 4 bytes
  int64_t w_;
};

}  // namespace

std::unique_ptr<Encoder> encode_bmp(ISDest& d, const WriteSettings& s) {
  if (s.bits != 24 || s.compression != 0) return nullptr;
  const uint64_t line = ((uint64_t(s.w) * 3 + 3) / 4) * 4;
  const uint64_t image = line * uint64_t(s.h);
  // The file's size field is 32 bits wide.
  if (image > 0xFFFFFFFFull - kBmpHeaderBytes) return nullptr;
  uint8_t h[kBmpHeaderBytes] = {'B', 'M'};
  put_le32(h + 2, uint32_t(kBmpHeaderBytes + image));
  put_le32(h + 10, kBmpHeaderBytes);
  put_le32(h + 14, 40);
  put_le32(h + 18, uint32_t(s.w));
  put_le32(h + 22, uint32_t(s.h));  // positive: bottom row first
  put_le16(h + 26, 1);
  put_le16(h + 28, 24);
  put_le32(h + 34, uint32_t(image));
  if (s.has_res) {
    put_le32(h + 38, res_field(s.res_x, 0x7FFFFFFF));
    put_le32(h + 42, res_field(s.res_y, 0x7FFFFFFF));
  }
  if (!dest_put(d, h, sizeof h)) return nullptr;
  return std::make_unique<BmpEncoder>(d, s.w);
}

}  // namespace isl
