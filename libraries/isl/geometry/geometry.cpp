// Crop, mirrors, quarter turns and free rotation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/geometry/geometry_rows.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "platform/threads/parallel.h"

namespace isl {

// Threads of the copies and turns, in bytes: a 2000 x 1500 RGBA page is 12
// million and its mirror takes about 0.8 ms on one thread, so a million
// (about 70 us) earn a thread.
constexpr par::Grain kCopyGrain{1 << 20, 1 << 20};

// Swaps pixels from both ends toward the middle through an 8-byte buffer, so bpp must be at most
// 8. With w of 0 or 1 the loop never runs, and for an odd w the middle pixel stays put. The lane
// kernels hand their unpaired middle pixels to this routine.
void flip_row_plain(uint8_t* row, int64_t w, int64_t bpp) {
  uint8_t tmp[8];
  for (int64_t a = 0, b = w - 1; a < b; ++a, --b) {
    std::memcpy(tmp, row + a * bpp, size_t(bpp));
    std::memcpy(row + a * bpp, row + b * bpp, size_t(bpp));
    std::memcpy(row + b * bpp, tmp, size_t(bpp));
  }
}

// Row j of dst, pixel i, takes pixel j of source row i, or of source row 7 - i when upward; pixels
// are 4 bytes. For example, upward, dst (0, 0) takes source row 7, column 0: a clockwise turn
// moves the bottom-left pixel to the top-left.
void turn_block8_plain(const uint8_t* src, int64_t src_row, uint8_t* dst, int64_t dst_row, bool upward) {
  for (int64_t j = 0; j < 8; ++j)
    for (int64_t i = 0; i < 8; ++i)
      std::memcpy(dst + j * dst_row + i * 4, src + (upward ? 7 - i : i) * src_row + j * 4, 4);
}

namespace {

// Pixel (x, y) of the source to its place in the turned image: clockwise
// (dx = h - 1 - y, dy = x) or counter-clockwise (dx = y, dy = w - 1 - x).
template <int64_t B>
void turn_pixel(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst, int64_t dst_row,
                bool clockwise, int64_t x, int64_t y) {
  // Example: w = 3, h = 2. Clockwise, pixel (0, 0) lands at dx = 1, dy = 0, the top-right of the 2
  // x 3 result. Counter-clockwise it lands at dx = 0, dy = 2, the bottom-left.
  const int64_t dx = clockwise ? h - 1 - y : y, dy = clockwise ? x : w - 1 - x;
  std::memcpy(dst + dy * dst_row + dx * B, src + y * src_row + x * B, B);
}

// The source in tiles of kTile x kTile pixels, a band of tile rows a
// thread: each tile's reads and writes stay within a few pages. Four-byte
// pixels go 8 x 8 blocks at a time through the lanes.
constexpr int64_t kTile = 64;

// Each work item is one row of tiles, with w * kTile * B bytes as its cost for the thread split.
// Both source and dst keep their own row strides.
template <int64_t B>
void turn_tiles(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst, int64_t dst_row,
                bool clockwise) {
  const LaneKernels& k = lanes();
  const int64_t tile_rows = (h + kTile - 1) / kTile;
  par::for_each(tile_rows, w * kTile * B, kCopyGrain, [&](int64_t t) {
    const int64_t y0 = t * kTile, y1 = std::min(h, y0 + kTile);
    for (int64_t x0 = 0; x0 < w; x0 += kTile) {
      const int64_t x1 = std::min(w, x0 + kTile);
      int64_t yb = y0;
      // Only 4-byte pixels take the 8 x 8 block path. Any other B leaves yb at y0, so the loop
      // after it turns the whole tile pixel by pixel.
      if (B == 4)
        for (; yb + 8 <= y1; yb += 8) {
          int64_t xb = x0;
          for (; xb + 8 <= x1; xb += 8) {
            // Clockwise, the block at (xb, yb) fills dst rows xb..xb+7 at columns h-8-yb..h-1-yb.
            // Counter-clockwise it starts at dst row w-1-xb and steps up with a negative stride,
            // so row j of the block is dst row w-1-xb-j, the row of source column xb+j.
            if (clockwise)
              k.turn_block8(src + yb * src_row + xb * 4, src_row, dst + xb * dst_row + (h - 8 - yb) * 4, dst_row, true);
            else
              k.turn_block8(src + yb * src_row + xb * 4, src_row, dst + (w - 1 - xb) * dst_row + yb * 4, -dst_row,
                            false);
          }
          // Columns of this strip of eight rows beyond its last whole block, done pixel by pixel.
          for (int64_t y = yb; y < yb + 8; ++y)
            for (int64_t x = xb; x < x1; ++x) turn_pixel<B>(src, w, h, src_row, dst, dst_row, clockwise, x, y);
        }
      // Rows below the last whole strip of eight, or every row of the tile when B is not 4.
      for (int64_t y = yb; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) turn_pixel<B>(src, w, h, src_row, dst, dst_row, clockwise, x, y);
    }
  });
}

}  // namespace

// Any bpp other than 1 to 4 is turned as 8 bytes a pixel.
void quarter_turn(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                  int64_t dst_row, bool clockwise) {
  switch (bpp) {
    case 1: return turn_tiles<1>(src, w, h, src_row, dst, dst_row, clockwise);
    case 2: return turn_tiles<2>(src, w, h, src_row, dst, dst_row, clockwise);
    case 3: return turn_tiles<3>(src, w, h, src_row, dst, dst_row, clockwise);
    case 4: return turn_tiles<4>(src, w, h, src_row, dst, dst_row, clockwise);
    default: return turn_tiles<8>(src, w, h, src_row, dst, dst_row, clockwise);
  }
}

}  // namespace isl

extern "C" {

// right and bottom are exclusive, so left = 2, right = 5 gives 3 columns. The dst plane is checked
// at the cropped size only.
int32_t IS3CropImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
  if (!isl::plane_ok(src, w, h, bpp, src_row)) return 0;
  if (left < 0 || top < 0 || right > w || bottom > h || left >= right || top >= bottom) return 0;
  const int64_t cw = int64_t(right) - left, ch = int64_t(bottom) - top;
  if (!isl::plane_ok(dst, cw, ch, bpp, dst_row)) return 0;
  for (int64_t y = 0; y < ch; ++y)
    std::memmove(dst + y * dst_row, src + (top + y) * int64_t(src_row) + int64_t(left) * bpp, size_t(cw * bpp));
  return 1;
}

int32_t IS3HorizontalFlipImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row) {
  if (!isl::plane_ok(buf, w, h, bpp, row)) return 0;
  const isl::LaneKernels& k = isl::lanes();
  // Each row is reversed in place by the lane table's flip_row, and rows are spread over threads.
  par::for_each(h, int64_t(w) * bpp, isl::kCopyGrain, [&](int64_t y) { k.flip_row(buf + y * row, w, bpp); });
  return 1;
}

// Works on raw row bytes, so any pixel size fits. It swaps h / 2 row pairs: for h = 5 that is (0,
// 4) and (1, 3), and row 2 stays.
int32_t IS3VerticalFlipImage(uint8_t* buf, int32_t row_bytes, int32_t h) {
  if (!buf || row_bytes <= 0 || h <= 0 || h > isl::kMaxSide || row_bytes > isl::kMaxSide * 8) return 0;
  // Row pairs swap through a small buffer on the stack, a piece at a time.
  par::for_each(h / 2, row_bytes, isl::kCopyGrain, [&](int64_t a) {
    uint8_t tmp[4096];
    uint8_t* ra = buf + a * int64_t(row_bytes);
    uint8_t* rb = buf + (h - 1 - a) * int64_t(row_bytes);
    // A row longer than the buffer swaps in 4096-byte pieces; the last piece is shorter.
    for (int64_t at = 0; at < row_bytes; at += int64_t(sizeof tmp)) {
      const auto n = size_t(std::min<int64_t>(int64_t(sizeof tmp), row_bytes - at));
      std::memcpy(tmp, ra + at, n);
      std::memcpy(ra + at, rb + at, n);
      std::memcpy(rb + at, tmp, n);
    }
  });
  return 1;
}

int32_t IS3QuickRotateImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                            int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t turn) {
  // turn 0 is clockwise, 1 is half a turn and 2 is counter-clockwise.
  if (turn < 0 || turn > 2 || !isl::plane_ok(src, w, h, bpp, src_row)) return 0;
  // Only a half turn keeps w x h; quarter turns swap the sides.
  const int64_t dw = turn == 1 ? w : h, dh = turn == 1 ? h : w;
  if (!isl::plane_ok(dst, dw, dh, bpp, dst_row)) return 0;
  // Overlapping planes are refused because dst is written while src is still being read.
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst, isl::plane_span(dw, dh, bpp, dst_row)))
    return 0;
  if (turn == 1) {  // half a turn: every row reversed into the mirrored row
    const isl::LaneKernels& k = isl::lanes();
    par::for_each(h, int64_t(w) * bpp, isl::kCopyGrain, [&](int64_t y) {
      uint8_t* out = dst + (h - 1 - y) * int64_t(dst_row);
      // The row is copied first and then reversed in dst, so src is only read.
      std::memcpy(out, src + y * int64_t(src_row), size_t(w) * size_t(bpp));
      k.flip_row(out, w, bpp);
    });
    return 1;
  }
  isl::quarter_turn(src, w, h, bpp, src_row, dst, dst_row, turn == 0);
  return 1;
}

int32_t is5_GetRotatedImageSize(int32_t w, int32_t h, double radians, int32_t* out_w,
                                int32_t* out_h) {
  if (w <= 0 || h <= 0 || w > isl::kMaxSide || h > isl::kMaxSide || !std::isfinite(radians)) return 0;
  // The turned rectangle's bounding box is w|cos| + h|sin| by w|sin| + h|cos|.
  const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
  // A hair of tolerance keeps exact quarter turns from growing by a pixel.
  const double bw = w * c + h * s, bh = w * s + h * c;
  // Example: 100 x 50 at pi / 2 gives bw = 50 plus about 6e-15, and ceil(bw - 1e-6) = 50 rather
  // than 51.
  const int64_t rw = int64_t(std::ceil(bw - 1e-6)), rh = int64_t(std::ceil(bh - 1e-6));
  if (rw <= 0 || rh <= 0 || rw > isl::kMaxSide || rh > isl::kMaxSide) return 0;
  // Either output pointer may be null; the size is still checked.
  if (out_w) *out_w = int32_t(rw);
  if (out_h) *out_h = int32_t(rh);
  return 1;
}

// The unnamed uint32_t argument is never read. Bit 0 of flags picks bilinear sampling.
int32_t is5_RotateImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t dst_row,
                        uint32_t background, uint32_t, double radians, uint32_t flags) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row) || !isl::plane_ok(dst, dst_w, dst_h, bpp, dst_row)) return 0;
  if (!std::isfinite(radians)) return 0;
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst, isl::plane_span(dst_w, dst_h, bpp, dst_row)))
    return 0;
  uint8_t bg[4];
  // Byte c of the background is bits 8c..8c+7, so R sits lowest.
  for (int c = 0; c < 4; ++c) bg[c] = uint8_t(background >> (8 * c));
  const bool smooth = flags & 1;
  // Screen y points down: a counter-clockwise turn on screen maps a
  // destination offset (u, v) back to the source by the turn of -angle.
  const double cs = std::cos(radians), sn = std::sin(radians);
  const double scx = w / 2.0, scy = h / 2.0, dcx = dst_w / 2.0, dcy = dst_h / 2.0;
  auto pixel = [&](int64_t x, int64_t y, int c) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return bg[c];
    return src[y * src_row + x * bpp + c];
  };
  for (int64_t y = 0; y < dst_h; ++y) {
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < dst_w; ++x) {
      // The offset of this pixel's centre from the dst centre. It is turned back and added to the
      // source centre, so both images turn about their middles.
      const double u = x + 0.5 - dcx, v = y + 0.5 - dcy;
      const double sx = cs * u - sn * v + scx, sy = sn * u + cs * v + scy;
      uint8_t* o = out + x * bpp;
      if (!smooth) {
        // Nearest sampling: source pixel centres sit at half-whole coordinates here, so floor
        // picks the covering pixel; points off the source take the background.
        const double fx = std::floor(sx), fy = std::floor(sy);
        const bool in = fx >= 0 && fy >= 0 && fx < w && fy < h;
        for (int c = 0; c < bpp; ++c) o[c] = in ? src[int64_t(fy) * src_row + int64_t(fx) * bpp + c] : bg[c];
        continue;
      }
      // Shifted by half a pixel so that pixel centres fall on whole numbers for the bilinear
      // weights.
      const double px = sx - 0.5, py = sy - 0.5;
      // Past -1 or past w (or h), all four neighbours lie outside, so the background is written
      // directly.
      if (px < -1 || py < -1 || px > w || py > h) {
        for (int c = 0; c < bpp; ++c) o[c] = bg[c];
        continue;
      }
      const double flx = std::floor(px), fly = std::floor(py);
      const double ax = px - flx, ay = py - fly;
      const int64_t x0 = int64_t(flx), y0 = int64_t(fly);
      // Neighbours off the image read as the background through pixel(), so the edges fade into
      // it. Each result is rounded and clamped to 0..255.
      for (int c = 0; c < bpp; ++c) {
        const double top = pixel(x0, y0, c) * (1 - ax) + pixel(x0 + 1, y0, c) * ax;
        const double bot = pixel(x0, y0 + 1, c) * (1 - ax) + pixel(x0 + 1, y0 + 1, c) * ax;
        o[c] = uint8_t(std::clamp(top * (1 - ay) + bot * ay + 0.5, 0.0, 255.0));
      }
    }
  }
  return 1;
}

}  // extern "C"
