// Channel order, grey conversion, and channel split and combine.
#include <cstring>

#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"

extern "C" {

// Swaps bytes 0 and 2 of each 4-byte pixel in place and leaves bytes 1 and 3, so a second call
// restores the image.
int32_t IS3RGBAToBGRA(uint8_t* buf, int32_t w, int32_t h, int32_t row) {
  if (!isl::plane_ok(buf, w, h, 4, row)) return 0;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* p = buf + y * row;
    for (int64_t x = 0; x < w; ++x, p += 4) {
      const uint8_t t = p[0];
      p[0] = p[2];
      p[2] = t;
    }
  }
  return 1;
}

// A null dst means in place on src. Every check runs before the first write, so a failure leaves
// both planes untouched, and order may repeat a channel, as {0, 0, 0} does to spread red over
// three channels.
int32_t IS40_ReorderChannels(uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                             uint8_t* dst, int32_t dst_row, const int32_t* order,
                             int32_t channels) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!order || channels != bpp || !isl::plane_ok(src, w, h, bpp, src_row)) return 0;
  for (int32_t c = 0; c < channels; ++c)
    if (order[c] < 0 || order[c] >= bpp) return 0;
  if (!dst) {
    dst = src;
    dst_row = src_row;
  }
  if (!isl::plane_ok(dst, w, h, bpp, dst_row)) return 0;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * src_row;
    uint8_t* d = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x) {
      // Each pixel is copied out first because with dst == src the writes below would otherwise
      // overwrite bytes that order still reads.
      uint8_t px[4];
      std::memcpy(px, s + x * bpp, size_t(bpp));
      for (int32_t c = 0; c < channels; ++c) d[x * bpp + c] = px[order[c]];
    }
  }
  return 1;
}

// The weights add up to 256, so a white pixel stays 255: (255 x 256 + 128) >> 8 = 255. The last
// parameter is ignored.
int32_t IS3ImageToGrayScale8Bit(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                int32_t src_row, uint8_t* dst, int32_t dst_row, uint32_t) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row) || !isl::plane_ok(dst, w, h, 1, dst_row)) return 0;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * src_row;
    uint8_t* d = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x, s += bpp)
      d[x] = bpp == 1 ? s[0] : uint8_t((77u * s[0] + 150u * s[1] + 29u * s[2] + 128u) >> 8);
  }
  return 1;
}

// The planes get no plane_ok check; each non-null one must hold h rows plane_row bytes apart. A
// null plane skips its channel.
int32_t IS3SplitImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                      uint8_t* const* planes, int32_t plane_row) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!planes || !isl::plane_ok(src, w, h, bpp, src_row) || plane_row < w) return 0;
  for (int32_t c = 0; c < bpp; ++c) {
    uint8_t* p = planes[c];
    if (!p) continue;
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* s = src + y * src_row + c;
      uint8_t* d = p + y * plane_row;
      for (int64_t x = 0; x < w; ++x) d[x] = s[x * bpp];
    }
  }
  return 1;
}

// The reverse of IS3SplitImage: a null plane leaves that channel of dst as it was.
int32_t IS3CombineImageChannels(const uint8_t* const* planes, int32_t w, int32_t h,
                                int32_t channels, int32_t plane_row, uint8_t* dst,
                                int32_t dst_row) {
  if (channels != 1 && channels != 3 && channels != 4) return 0;
  if (!planes || !isl::plane_ok(dst, w, h, channels, dst_row) || plane_row < w) return 0;
  for (int32_t c = 0; c < channels; ++c) {
    const uint8_t* p = planes[c];
    if (!p) continue;
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* s = p + y * plane_row;
      uint8_t* d = dst + y * dst_row + c;
      for (int64_t x = 0; x < w; ++x) d[x * channels] = s[x];
    }
  }
  return 1;
}

}  // extern "C"
