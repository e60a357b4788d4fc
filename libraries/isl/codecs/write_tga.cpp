// TGA encoder: uncompressed true colour of 32 bits (B, G, R, A in the file),
// top row first, with 8 bits of alpha.
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

class TgaEncoder final : public Encoder {
 public:
  TgaEncoder(ISDest& d, int32_t w) : d_(d), line_(size_t(w) * 4) {}

  bool row(const uint8_t* px) override {
    for (size_t i = 0; i < line_.size(); i += 4) {
      line_[i] = px[i + 2];
      line_[i + 1] = px[i + 1];
      line_[i + 2] = px[i];
      line_[i + 3] = px[i + 3];
    }
    return dest_put(d_, line_.data(), line_.size());
  }

  bool finish() override { return !d_.failed; }

 private:
  ISDest& d_;
  std::vector<uint8_t> line_;
};

}  // namespace

std::unique_ptr<Encoder> encode_tga(ISDest& d, const WriteSettings& s) {
  if (s.bits != 32 || s.compression != 0 || s.w > 65535 || s.h > 65535) return nullptr;
  uint8_t h[18] = {0, 0, 2};  // no id, no colour map, true colour
  put_le16(h + 12, uint32_t(s.w));
  put_le16(h + 14, uint32_t(s.h));
  h[16] = 32;
  h[17] = 0x20 | 8;  // top row first, 8 alpha bits
  if (!dest_put(d, h, sizeof h)) return nullptr;
  return std::make_unique<TgaEncoder>(d, s.w);
}

}  // namespace isl
