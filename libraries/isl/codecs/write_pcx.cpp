// PCX encoder: version 5, 8 bits in three planes (red, green, blue lines of an
// even number of bytes per scan line), each plane line run-length coded.
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

constexpr size_t kPcxHeaderBytes = 128;
constexpr uint8_t kMaxRun = 63;

class PcxEncoder final : public Encoder {
 public:
  PcxEncoder(ISDest& d, int32_t w) : d_(d), w_(w), bpl_(uint32_t(w + (w & 1))), plane_(bpl_, 0) {
    out_.reserve(size_t(bpl_) * 2 * 3);
  }

  bool row(const uint8_t* px) override {
    out_.clear();
    for (int c = 0; c < 3; ++c) {
      for (int64_t x = 0; x < w_; ++x) plane_[size_t(x)] = px[x * 3 + c];
      pack(plane_);
    }
    return dest_put(d_, out_.data(), out_.size());
  }

  bool finish() override { return !d_.failed; }

 private:
  // Runs of up to 63 equal bytes become a count byte (0xC0 | n) and the value;
  // a single byte below 0xC0 stands for itself. Runs end with the line.
  void pack(const std::vector<uint8_t>& line) {
    for (size_t i = 0; i < line.size();) {
      const uint8_t v = line[i];
      size_t n = 1;
      while (i + n < line.size() && n < kMaxRun && line[i + n] == v) ++n;
      if (n > 1 || v >= 0xC0) out_.push_back(uint8_t(0xC0 | n));
      out_.push_back(v);
      i += n;
    }
  }

  ISDest& d_;
  int64_t w_;
  uint32_t bpl_;
  std::vector<uint8_t> plane_;
  std::vector<uint8_t> out_;
};

}  // namespace

// Bytes per plane line (even) and the last row's number are 16-bit fields.
std::unique_ptr<Encoder> encode_pcx(ISDest& d, const WriteSettings& s) {
  if (s.bits != 24 || s.compression != 0 || s.w > 65534 || s.h > 65535) return nullptr;
  uint8_t h[kPcxHeaderBytes] = {0x0A, 5, 1, 8};
  put_le16(h + 8, uint32_t(s.w - 1));   // x max
  put_le16(h + 10, uint32_t(s.h - 1));  // y max
  h[65] = 3;                            // planes
  put_le16(h + 66, uint32_t(s.w + (s.w & 1)));
  put_le16(h + 68, 1);                  // colour
  if (!dest_put(d, h, sizeof h)) return nullptr;
  return std::make_unique<PcxEncoder>(d, s.w);
}

}  // namespace isl
