// PSD encoder: one merged RGB image of 8-bit raw channels and no layers. The
// channels are stored one after the other, so each row's red, green and blue
// go to their own places in the file as the row comes in.
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

constexpr size_t kPsdHeaderBytes = 26 + 4 + 4 + 4 + 2;

class PsdEncoder final : public Encoder {
 public:
  PsdEncoder(ISDest& d, int32_t w, int32_t h, uint64_t data_start)
      : d_(d), w_(w), h_(h), data_(data_start), line_(size_t(w)) {}

  bool row(const uint8_t* px) override {
    if (y_ >= h_) return false;
    const uint64_t plane = uint64_t(w_) * uint64_t(h_);
    for (int c = 0; c < 3; ++c) {
      for (int64_t x = 0; x < w_; ++x) line_[size_t(x)] = px[x * 3 + c];
      if (!dest_seek(d_, data_ + plane * uint64_t(c) + uint64_t(y_) * uint64_t(w_)) ||
          !dest_put(d_, line_.data(), line_.size()))
        return false;
    }
    ++y_;
    return true;
  }

  // Leaves the file position at its end.
  bool finish() override {
    return y_ == h_ && dest_seek(d_, data_ + uint64_t(w_) * uint64_t(h_) * 3);
  }

 private:
  ISDest& d_;
  int64_t w_, h_;
  int64_t y_ = 0;
  uint64_t data_;  // where the red channel starts
  std::vector<uint8_t> line_;
};

}  // namespace

// The classic format holds sides up to 30000.
std::unique_ptr<Encoder> encode_psd(ISDest& d, const WriteSettings& s) {
  if (s.bits != 24 || s.compression != 0 || s.w > 30000 || s.h > 30000) return nullptr;
  uint8_t h[kPsdHeaderBytes] = {'8', 'B', 'P', 'S'};
  put_be16(h + 4, 1);
  put_be16(h + 12, 3);  // channels
  put_be32(h + 14, uint32_t(s.h));
  put_be32(h + 18, uint32_t(s.w));
  put_be16(h + 22, 8);  // bits a channel
  put_be16(h + 24, 3);  // RGB
  // Colour mode data, image resources and layers: all empty; raw image data.
  if (!dest_put(d, h, sizeof h)) return nullptr;
  return std::make_unique<PsdEncoder>(d, s.w, s.h, dest_tell(d));
}

}  // namespace isl
