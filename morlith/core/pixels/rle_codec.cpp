#include "morlith/core/pixels/rle_codec.h"

#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/pixels/caller_buffers.h"

namespace mrl {

namespace {

// One codec over pixels of N 16-bit channels (4 for layers, 1 for the mask): a
// run is a count byte followed by the high byte of each channel.

// The pixel's high bytes as one value, so a run test is one compare.
template <int N>
uint64_t high_bytes(const uint16_t* px) noexcept {
  if constexpr (N == 1) {
    return px[0] & 0xFF00u;
  } else {
    static_assert(N == 4);
    uint64_t v = 0;
    std::memcpy(&v, px, sizeof v);
    return v & 0xFF00FF00FF00FF00ull;  // the high byte of each channel, in any byte order
  }
}

template <int N>
int32_t encode_runs(const uint16_t* row, uint8_t* dst, int32_t width) noexcept {
  const uint16_t* first = row;  // first pixel of the current run
  uint64_t value = high_bytes<N>(row);
  int32_t count = 1;
  int64_t out = 0;
  auto emit = [&] {
    dst[out++] = static_cast<uint8_t>(count);
    for (int c = 0; c < N; ++c) dst[out++] = static_cast<uint8_t>(first[c] >> 8);
  };
  for (int64_t x = 1; x < width; ++x) {
    const uint16_t* px = row + x * N;
    const uint64_t v = high_bytes<N>(px);
    if (v == value && count < kMaxRunCount) {
      ++count;
      continue;
    }
    emit();
    first = px;
    value = v;
    count = 1;
  }
  emit();
  return static_cast<int32_t>(out);
}

template <int N>
int32_t decode_runs(const uint8_t* src, int64_t src_len, uint16_t* row, int32_t width) noexcept {
  if (!src || !row || width <= 0 || src_len <= 0) return 0;
  constexpr int64_t kRun = N + 1;
  int64_t x = 0;
  for (int64_t in = 0; x < width && in + kRun <= src_len; in += kRun) {
    const uint8_t* run = src + in;
    const int64_t n = std::min<int64_t>(run[0], width - x);
    uint16_t v[N];
    for (int c = 0; c < N; ++c) v[c] = static_cast<uint16_t>(run[1 + c] << 8);
    uint16_t* px = row + x * N;
    for (int64_t i = 0; i < n; ++i)
      for (int c = 0; c < N; ++c) px[i * N + c] = v[c];
    x += n;
  }
  return static_cast<int32_t>(x);
}

}  // namespace

int32_t rle_encode_rgba64_row(const uint16_t* row, uint8_t* dst, int32_t width) noexcept {
  if (!row || !dst || width <= 0 || width > kMaxLayerRowWidth) return 0;
  return encode_runs<4>(row, dst, width);
}

int32_t rle_decode_rgba32_row(const uint8_t* src, int64_t src_len, uint16_t* row,
                              int32_t width) noexcept {
  return decode_runs<4>(src, src_len, row, width);
}

int32_t rle_encode_g16_row(const uint16_t* row, uint8_t* dst, int32_t width) noexcept {
  if (!row || !dst || width <= 0 || width > kMaxMaskRowWidth) return 0;
  return encode_runs<1>(row, dst, width);
}

int32_t rle_decode_g8_row(const uint8_t* src, int64_t src_len, uint16_t* row,
                          int32_t width) noexcept {
  return decode_runs<1>(src, src_len, row, width);
}

}  // namespace mrl

// The codec exports carry no input length: a decoder reads at most the largest
// row the width can need, which is also the buffer the caller keeps for a row.
namespace {

// A row of the page files is at most as wide as the widest side an image can
// have; its 16-bit pixels sit at an even address.
constexpr int32_t kMaxFileRowWidth = 1 << 20;

bool row_ok(const uint16_t* row, int32_t width, int64_t channels) {
  return width > 0 && width <= kMaxFileRowWidth && mrl::caller_block_ok(row, width, 1, channels * 2, 2);
}

}  // namespace

extern "C" {

MRL_API int32_t MRL_RLECompressRGBA64ToRGBA32(const uint16_t* row, uint8_t* dst, int32_t width) {
  if (!row_ok(row, width, 4)) return 0;
  return mrl::rle_encode_rgba64_row(row, dst, width);
}

MRL_API void MRL_RLEUncompressRGBA32ToRGBA64(const uint8_t* runs, uint16_t* row, int32_t width) {
  if (!row_ok(row, width, 4)) return;
  mrl::rle_decode_rgba32_row(runs, mrl::layer_row_capacity(width), row, width);
}

MRL_API int32_t MRL_RLECompressG16ToG8(const uint16_t* row, uint8_t* dst, int32_t width) {
  if (!row_ok(row, width, 1)) return 0;
  return mrl::rle_encode_g16_row(row, dst, width);
}

MRL_API void MRL_RLEUncompressG8ToG16(const uint8_t* runs, uint16_t* row, int32_t width) {
  if (!row_ok(row, width, 1)) return;
  mrl::rle_decode_g8_row(runs, mrl::mask_row_capacity(width), row, width);
}

}  // extern "C"
