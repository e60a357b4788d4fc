// Crop, mirrors, quarter turns and free rotation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "standins/imaging/imaging.h"
#include "standins/imaging/internal.h"

extern "C" {

// Copies the rectangle from columns left to right and rows top to bottom, right and bottom
// excluded, to the top-left of dst; left 2 and right 5 give a width of 3.
int32_t IS3CropImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
  if (!isl::plane_ok(src, w, h, bpp, src_row)) return 0;
  if (left < 0 || top < 0 || right > w || bottom > h || left >= right || top >= bottom) return 0;
  const int64_t cw = int64_t(right) - left, ch = int64_t(bottom) - top;
  if (!isl::plane_ok(dst, cw, ch, bpp, dst_row)) return 0;
  // Each row moves cw × bpp bytes; source rows start at row top + y and byte left × bpp,
  // destination rows at y × dst_row.
  for (int64_t y = 0; y < ch; ++y)
    std::memmove(dst + y * dst_row, src + (top + y) * int64_t(src_row) + int64_t(left) * bpp, size_t(cw * bpp));
  return 1;
}

int32_t IS3HorizontalFlipImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row) {
  if (!isl::plane_ok(buf, w, h, bpp, row)) return 0;
  uint8_t tmp[8];
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* r = buf + y * row;
    // The ends swap inward until they meet; with w 5 the pairs are (0, 4) and (1, 3), and pixel 2
    // stays.
    for (int64_t a = 0, b = w - 1; a < b; ++a, --b) {
      std::memcpy(tmp, r + a * bpp, size_t(bpp));
      std::memcpy(r + a * bpp, r + b * bpp, size_t(bpp));
      std::memcpy(r + b * bpp, tmp, size_t(bpp));
    }
  }
  return 1;
}

// row_bytes is both the distance between rows and the number of bytes swapped, so any padding
// moves with its row.
int32_t IS3VerticalFlipImage(uint8_t* buf, int32_t row_bytes, int32_t h) {
  if (!buf || row_bytes <= 0 || h <= 0 || h > isl::kMaxSide || row_bytes > isl::kMaxSide * 8) return 0;
  std::vector<uint8_t> tmp(static_cast<size_t>(row_bytes));
  for (int64_t a = 0, b = h - 1; a < b; ++a, --b) {
    std::memcpy(tmp.data(), buf + a * row_bytes, size_t(row_bytes));
    std::memcpy(buf + a * row_bytes, buf + b * row_bytes, size_t(row_bytes));
    std::memcpy(buf + b * row_bytes, tmp.data(), size_t(row_bytes));
  }
  return 1;
}

int32_t IS3QuickRotateImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                            int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t turn) {
  // turn 0 is a clockwise quarter turn, 1 a half turn and 2 a counter-clockwise quarter turn.
  if (turn < 0 || turn > 2 || !isl::plane_ok(src, w, h, bpp, src_row)) return 0;
  // Quarter turns swap the sides: a 4 × 3 source needs a 3 × 4 destination.
  const int64_t dw = turn == 1 ? w : h, dh = turn == 1 ? h : w;
  if (!isl::plane_ok(dst, dw, dh, bpp, dst_row)) return 0;
  // Writing into an overlapping buffer would overwrite source pixels not yet read, so overlap
  // fails.
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst, isl::plane_span(dw, dh, bpp, dst_row)))
    return 0;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      int64_t dx, dy;
      // Trace for turn 0 with h 3: the source's top-left (0, 0) lands at dx 2, dy 0, the
      // destination's top-right.
      if (turn == 0) { dx = h - 1 - y; dy = x; }        // clockwise
      else if (turn == 1) { dx = w - 1 - x; dy = h - 1 - y; }
      else { dx = y; dy = w - 1 - x; }                  // counter-clockwise
      std::memcpy(dst + dy * dst_row + dx * bpp, src + y * src_row + x * bpp, size_t(bpp));
    }
  return 1;
}

int32_t is5_GetRotatedImageSize(int32_t w, int32_t h, double radians, int32_t* out_w,
                                int32_t* out_h) {
  if (w <= 0 || h <= 0 || w > isl::kMaxSide || h > isl::kMaxSide || !std::isfinite(radians)) return 0;
  // The box around the turned rectangle; w 4, h 2 at 45 degrees gives 6 × 0.7071 = 4.24 both ways,
  // rounded up to 5 × 5.
  const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
  // A hair of tolerance keeps exact quarter turns from growing by a pixel.
  const double bw = w * c + h * s, bh = w * s + h * c;
  const int64_t rw = int64_t(std::ceil(bw - 1e-6)), rh = int64_t(std::ceil(bh - 1e-6));
  // The turned box must also fit the side limit, so a kMaxSide square turned 45 degrees fails.
  if (rw <= 0 || rh <= 0 || rw > isl::kMaxSide || rh > isl::kMaxSide) return 0;
  if (out_w) *out_w = int32_t(rw);
  if (out_h) *out_h = int32_t(rh);
  return 1;
}

// The unnamed uint32_t parameter is ignored; bit 0 of flags picks bilinear sampling over nearest.
int32_t is5_RotateImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t dst_row,
                        uint32_t background, uint32_t, double radians, uint32_t flags) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row) || !isl::plane_ok(dst, dst_w, dst_h, bpp, dst_row)) return 0;
  if (!std::isfinite(radians)) return 0;
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst, isl::plane_span(dst_w, dst_h, bpp, dst_row)))
    return 0;
  uint8_t bg[4];
  // Channel c takes byte c of background, low byte first: 0x11223344 gives 0x44, 0x33, 0x22, 0x11.
  for (int c = 0; c < 4; ++c) bg[c] = uint8_t(background >> (8 * c));
  const bool smooth = flags & 1;
  // Screen y points down: a counter-clockwise turn on screen maps a
  // destination offset (u, v) back to the source by the turn of -angle.
  const double cs = std::cos(radians), sn = std::sin(radians);
  const double scx = w / 2.0, scy = h / 2.0, dcx = dst_w / 2.0, dcy = dst_h / 2.0;
  auto pixel = [&](int64_t x, int64_t y, int c) -> double {
    // Outside the source the background stands in, so bilinear edges fade into it.
    if (x < 0 || y < 0 || x >= w || y >= h) return bg[c];
    return src[y * src_row + x * bpp + c];
  };
  for (int64_t y = 0; y < dst_h; ++y) {
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < dst_w; ++x) {
      const double u = x + 0.5 - dcx, v = y + 0.5 - dcy;
      // With radians 0 and equal sizes this gives sx = x + 0.5, whose floor is x, so the copy is
      // exact.
      const double sx = cs * u - sn * v + scx, sy = sn * u + cs * v + scy;
      uint8_t* o = out + x * bpp;
      if (!smooth) {
        const double fx = std::floor(sx), fy = std::floor(sy);
        const bool in = fx >= 0 && fy >= 0 && fx < w && fy < h;
        for (int c = 0; c < bpp; ++c) o[c] = in ? src[int64_t(fy) * src_row + int64_t(fx) * bpp + c] : bg[c];
        continue;
      }
      const double px = sx - 0.5, py = sy - 0.5;
      // Beyond one pixel outside, all four neighbours lie off the source, so the background is
      // written directly.
      if (px < -1 || py < -1 || px > w || py > h) {
        for (int c = 0; c < bpp; ++c) o[c] = bg[c];
        continue;
      }
      const double flx = std::floor(px), fly = std::floor(py);
      const double ax = px - flx, ay = py - fly;
      const int64_t x0 = int64_t(flx), y0 = int64_t(fly);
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
