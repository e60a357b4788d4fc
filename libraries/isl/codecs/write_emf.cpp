// Enhanced-metafile encoder: a header, one stretch-DIB record drawing a
// 24-bit bottom-up bitmap of the pixels over the whole frame, and the end
// record. The frame is the image's size at 96 dots per inch.
#include <algorithm>
#include <vector>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

constexpr uint32_t kEmfHeaderBytes = 108;
constexpr uint32_t kStretchBytes = 80;  // the record before its bitmap
constexpr uint32_t kBitmapHeaderBytes = 40;
constexpr uint32_t kEofBytes = 20;
constexpr uint32_t kRecordHeader = 1, kRecordStretchDIBits = 81, kRecordEof = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;

// Hundredths of a millimetre spanned by n pixels at 96 dots per inch.
uint32_t hundredths_mm(int64_t n) { return uint32_t(n * 2540 / 96); }

class EmfEncoder final : public Encoder {
 public:
  EmfEncoder(ISDest& d, int32_t w, uint32_t line) : d_(d), w_(w), line_(line, 0) {}

  bool row(const uint8_t* px) override {
    to_bgr(px, w_, line_.data());
    return dest_put(d_, line_.data(), line_.size());
  }

  bool finish() override {
    uint8_t eof[kEofBytes] = {};
    put_le32(eof, kRecordEof);
    put_le32(eof + 4, kEofBytes);
    put_le32(eof + 12, 16);  // where a palette would start
    put_le32(eof + 16, kEofBytes);
    return dest_put(d_, eof, sizeof eof);
  }

 private:
  ISDest& d_;
  int64_t w_;
  std::vector<uint8_t> line_;  // padded to 4 bytes
};

}  // namespace

std::unique_ptr<Encoder> encode_emf(ISDest& d, const WriteSettings& s) {
  if (s.bits != 24) return nullptr;
  const uint64_t line = ((uint64_t(s.w) * 3 + 3) / 4) * 4;
  const uint64_t bits = line * uint64_t(s.h);
  const uint64_t record = kStretchBytes + kBitmapHeaderBytes + bits;
  const uint64_t total = kEmfHeaderBytes + record + kEofBytes;
  if (total > 0xFFFFFFFFull) return nullptr;
  const uint32_t right = uint32_t(s.w - 1), bottom = uint32_t(s.h - 1);

  uint8_t h[kEmfHeaderBytes] = {};
  put_le32(h, kRecordHeader);
  put_le32(h + 4, kEmfHeaderBytes);
  put_le32(h + 16, right);  // bounds in device pixels, inclusive
  put_le32(h + 20, bottom);
  put_le32(h + 32, hundredths_mm(s.w));  // frame
  put_le32(h + 36, hundredths_mm(s.h));
  put_le32(h + 40, 0x464D4520);  // " EMF"
  put_le32(h + 44, 0x10000);     // version
  put_le32(h + 48, uint32_t(total));
  put_le32(h + 52, 3);  // records
  put_le16(h + 56, 1);  // handles (the reserved one)
  // The reference device: the image itself at 96 dots per inch.
  put_le32(h + 72, uint32_t(s.w));
  put_le32(h + 76, uint32_t(s.h));
  put_le32(h + 80, uint32_t(std::max<int64_t>(1, int64_t(s.w) * 254 / 960)));
  put_le32(h + 84, uint32_t(std::max<int64_t>(1, int64_t(s.h) * 254 / 960)));
  put_le32(h + 100, uint32_t(int64_t(s.w) * 254000 / 960));
  put_le32(h + 104, uint32_t(int64_t(s.h) * 254000 / 960));

  uint8_t r[kStretchBytes + kBitmapHeaderBytes] = {};
  put_le32(r, kRecordStretchDIBits);
  put_le32(r + 4, uint32_t(record));
  put_le32(r + 16, right);
  put_le32(r + 20, bottom);
  put_le32(r + 40, uint32_t(s.w));  // source width and height
  put_le32(r + 44, uint32_t(s.h));
  put_le32(r + 48, kStretchBytes);  // bitmap header
  put_le32(r + 52, kBitmapHeaderBytes);
  put_le32(r + 56, kStretchBytes + kBitmapHeaderBytes);  // bits
  put_le32(r + 60, uint32_t(bits));
  put_le32(r + 68, kSrcCopy);
  put_le32(r + 72, uint32_t(s.w));  // destination width and height
  put_le32(r + 76, uint32_t(s.h));
  uint8_t* bmi = r + kStretchBytes;
  put_le32(bmi, kBitmapHeaderBytes);
  put_le32(bmi + 4, uint32_t(s.w));
  put_le32(bmi + 8, uint32_t(s.h));  // positive: bottom row first
  put_le16(bmi + 12, 1);
  put_le16(bmi + 14, 24);
  put_le32(bmi + 20, uint32_t(bits));

  if (!dest_put(d, h, sizeof h) || !dest_put(d, r, sizeof r)) return nullptr;
  return std::make_unique<EmfEncoder>(d, s.w, uint32_t(line));
}

}  // namespace isl
