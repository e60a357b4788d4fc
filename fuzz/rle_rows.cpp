// Run-length rows of the page files. The first byte picks layer or mask rows,
// the next two the row width (1..4096); the rest are the runs. Decoding reads
// only the runs given, and a row encoded again decodes to the same high bytes.
#include <vector>

#include "fuzz_target.h"
#include "morlith/core/pixels/rle_codec.h"

namespace fuzz {

namespace {

Bytes row_input(bool mask, uint32_t width, const Bytes& runs) {
  Bytes b = {uint8_t(mask ? 1 : 0), uint8_t(width - 1), uint8_t((width - 1) >> 8)};
  b.insert(b.end(), runs.begin(), runs.end());
  return b;
}

}  // namespace

std::vector<Bytes> seeds() {
  std::vector<Bytes> out;
  out.push_back(row_input(false, 7, {3, 10, 20, 30, 255, 4, 1, 2, 3, 4}));
  out.push_back(row_input(true, 9, {5, 0x80, 4, 0xFF}));
  out.push_back(row_input(false, 300, {255, 1, 1, 1, 1, 45, 9, 9, 9, 9}));
  out.push_back(row_input(true, 4096, {0, 7, 255, 1, 255, 2}));
  return out;
}

void run_one(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const bool mask = data[0] & 1;
  const int32_t width = 1 + int32_t(data[1] | (data[2] & 0x0F) << 8);
  const uint8_t* runs = data + 3;
  const int64_t n = int64_t(size - 3);
  const int32_t channels = mask ? 1 : 4;
  std::vector<uint16_t> row(size_t(width) * size_t(channels), 0x1234);
  const int32_t got = mask ? mrl::rle_decode_g8_row(runs, n, row.data(), width)
                           : mrl::rle_decode_rgba32_row(runs, n, row.data(), width);
  if (got < 0 || got > width) __builtin_trap();
  // Encode what came out and decode it again: the high bytes must survive.
  std::vector<uint8_t> enc(size_t(mask ? mrl::mask_row_capacity(width) : mrl::layer_row_capacity(width)));
  const int32_t len = mask ? mrl::rle_encode_g16_row(row.data(), enc.data(), width)
                           : mrl::rle_encode_rgba64_row(row.data(), enc.data(), width);
  if (len <= 0 || size_t(len) > enc.size()) __builtin_trap();
  std::vector<uint16_t> back(row.size(), 0);
  const int32_t again = mask ? mrl::rle_decode_g8_row(enc.data(), len, back.data(), width)
                             : mrl::rle_decode_rgba32_row(enc.data(), len, back.data(), width);
  if (again != width) __builtin_trap();
  for (size_t i = 0; i < row.size(); ++i)
    if ((row[i] & 0xFF00) != back[i]) __builtin_trap();
}

}  // namespace fuzz
