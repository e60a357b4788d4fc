// Metafiles (WMF, with or without the placeable header, and EMF) as far as
// their bitmap records go: every device-independent bitmap a record draws is
// scaled into its destination rectangle, mapped from the metafile's frame to
// the output size, over a background colour. Vector records are not drawn.
#include <algorithm>
#include <cstring>

#include "libraries/isl/codecs/codec.h"
#include "libraries/isl/codecs/metafile.h"

namespace isl {
namespace {

struct Rect {
  double l, t, r, b;  // right and bottom exclusive
};

struct Canvas {
  uint8_t* rgb;
  uint32_t w, h;
  Rect frame;  // the metafile's extent in its own units
};

// Draws the source rectangle of a bitmap (top-down coordinates) into a
// destination rectangle in frame units, nearest pixel.
void draw(Canvas& cv, const uint8_t* rgba, uint32_t bw, uint32_t bh, Rect src, Rect dst) {
  if (cv.frame.r <= cv.frame.l || cv.frame.b <= cv.frame.t) return;
  bool flip_x = false, flip_y = false;
  if (dst.r < dst.l) { std::swap(dst.l, dst.r); flip_x = true; }
  if (dst.b < dst.t) { std::swap(dst.t, dst.b); flip_y = true; }
  src.l = std::clamp(src.l, 0.0, double(bw)); src.r = std::clamp(src.r, 0.0, double(bw));
  src.t = std::clamp(src.t, 0.0, double(bh)); src.b = std::clamp(src.b, 0.0, double(bh));
  if (src.r <= src.l || src.b <= src.t || dst.r <= dst.l || dst.b <= dst.t) return;
  const double sx = cv.w / (cv.frame.r - cv.frame.l), sy = cv.h / (cv.frame.b - cv.frame.t);
  const double ox0 = (dst.l - cv.frame.l) * sx, ox1 = (dst.r - cv.frame.l) * sx;
  const double oy0 = (dst.t - cv.frame.t) * sy, oy1 = (dst.b - cv.frame.t) * sy;
  const int64_t px0 = std::max<int64_t>(0, int64_t(std::max(ox0, -1.0) + 0.5));
  const int64_t px1 = std::min<int64_t>(cv.w, int64_t(std::min(ox1, double(cv.w) + 1) + 0.5));
  const int64_t py0 = std::max<int64_t>(0, int64_t(std::max(oy0, -1.0) + 0.5));
  const int64_t py1 = std::min<int64_t>(cv.h, int64_t(std::min(oy1, double(cv.h) + 1) + 0.5));
  for (int64_t y = py0; y < py1; ++y) {
    double fy = (y + 0.5 - oy0) / (oy1 - oy0);
    if (flip_y) fy = 1 - fy;
    const int64_t by = std::clamp<int64_t>(int64_t(src.t + fy * (src.b - src.t)), 0, bh - 1);
    for (int64_t x = px0; x < px1; ++x) {
      double fx = (x + 0.5 - ox0) / (ox1 - ox0);
      if (flip_x) fx = 1 - fx;
      const int64_t bx = std::clamp<int64_t>(int64_t(src.l + fx * (src.r - src.l)), 0, bw - 1);
      const uint8_t* s = rgba + (uint64_t(by) * bw + uint64_t(bx)) * 4;
      uint8_t* o = cv.rgb + (uint64_t(y) * cv.w + uint64_t(x)) * 3;
      o[0] = s[0]; o[1] = s[1]; o[2] = s[2];
    }
  }
}

// A bitmap record's DIB: header at bmi (bmi_len bytes), pixels at bits.
// Source rectangles count rows from the bottom for bottom-up bitmaps.
void draw_dib(Canvas* cv, const uint8_t* rec, uint64_t rec_len, uint64_t bmi, uint64_t bmi_len,
              uint64_t bits, double xs, double ys, double cxs, double cys, Rect dst) {
  if (bmi < 8 || bmi > rec_len || bmi_len < 12 || bmi_len > rec_len - bmi) return;
  if (bits && bits < bmi + bmi_len) return;
  if (bits > rec_len) return;
  // The DIB decoder sees header and pixels as one block (pixels at their offset).
  const uint8_t* dib = rec + bmi;
  const uint64_t dib_len = rec_len - bmi;
  const uint64_t pix_off = bits ? bits - bmi : 0;
  if (!cv) return;  // sizes only: nothing to draw
  ImageInfo info;
  Block img;
  if (!decode_dib(dib, dib_len, pix_off, info, &img, 255)) return;
  const int32_t raw_h = int32_t(uint32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | uint32_t(dib[11]) << 24));
  const bool bottom_up = bmi_len >= 40 ? raw_h > 0 : true;
  if (cxs <= 0 || cys <= 0) { xs = 0; ys = 0; cxs = info.w; cys = info.h; }
  Rect src{xs, ys, xs + cxs, ys + cys};
  if (bottom_up) src = {xs, info.h - (ys + cys), xs + cxs, info.h - ys};
  draw(*cv, img.get(), info.w, info.h, src, dst);
}

int32_t s32(const uint8_t* p) { return int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)); }
uint32_t u32(const uint8_t* p) { return uint32_t(s32(p)); }
int16_t s16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

bool is_emf(const uint8_t* d, uint64_t n) { return n >= 88 && u32(d) == 1 && u32(d + 40) == 0x464D4520; }

// EMF: frame = the header's device bounds; each bitmap record is drawn into
// its own device bounds.
bool walk_emf(const uint8_t* d, uint64_t n, Canvas* cv, ImageInfo& natural) {
  const int32_t bl = s32(d + 8), bt = s32(d + 12), br = s32(d + 16), bb = s32(d + 20);
  if (br < bl || bb < bt) return false;
  natural.w = uint32_t(int64_t(br) - bl + 1);
  natural.h = uint32_t(int64_t(bb) - bt + 1);
  if (!image_size_ok(natural.w, natural.h)) return false;
  if (cv) cv->frame = {double(bl), double(bt), double(br) + 1, double(bb) + 1};
  uint64_t pos = 0;
  while (pos + 8 <= n) {
    const uint8_t* r = d + pos;
    const uint32_t type = u32(r), len = u32(r + 4);
    if (len < 8 || len % 4 || len > n - pos) return false;
    if (type == 14) {  // end of file
      return true;
    }
    auto bounds = [&](double xd, double yd, double cxd, double cyd) {
      const int32_t l = s32(r + 8), t = s32(r + 12), rr = s32(r + 16), b = s32(r + 20);
      if (rr >= l && b >= t && (rr > l || b > t)) return Rect{double(l), double(t), double(rr) + 1, double(b) + 1};
      return Rect{xd, yd, xd + cxd, yd + cyd};
    };
    if (type == 81 && len >= 80) {  // stretch DIB bits
      draw_dib(cv, r, len, u32(r + 48), u32(r + 52), u32(r + 56), s32(r + 32), s32(r + 36), s32(r + 40),
               s32(r + 44), bounds(s32(r + 24), s32(r + 28), s32(r + 72), s32(r + 76)));
    } else if ((type == 76 && len >= 100) || (type == 77 && len >= 108)) {  // bit / stretch blt
      const double cxs = type == 77 ? s32(r + 100) : s32(r + 32), cys = type == 77 ? s32(r + 104) : s32(r + 36);
      if (u32(r + 88) != 0)
        draw_dib(cv, r, len, u32(r + 84), u32(r + 88), u32(r + 92), s32(r + 44), s32(r + 48), cxs, cys,
                 bounds(s32(r + 24), s32(r + 28), s32(r + 32), s32(r + 36)));
    } else if (type == 80 && len >= 76) {  // set DIB bits to device
      draw_dib(cv, r, len, u32(r + 48), u32(r + 52), u32(r + 56), s32(r + 32), s32(r + 36), s32(r + 40),
               s32(r + 44), bounds(s32(r + 24), s32(r + 28), s32(r + 40), s32(r + 44)));
    }
    pos += len;
  }
  return false;  // no end-of-file record: cut short
}

bool wmf_header(const uint8_t* d, uint64_t n, uint64_t& start, bool& placeable, Rect& bbox, uint32_t& inch) {
  placeable = n >= 22 && u32(d) == 0x9AC6CDD7u;
  start = placeable ? 22 : 0;
  if (placeable) {
    bbox = {double(s16(d + 6)), double(s16(d + 8)), double(s16(d + 10)), double(s16(d + 12))};
    inch = uint16_t(d[14] | d[15] << 8);
  }
  if (n < start + 18) return false;
  const uint8_t* h = d + start;
  const uint16_t type = uint16_t(h[0] | h[1] << 8), hsize = uint16_t(h[2] | h[3] << 8);
  const uint16_t version = uint16_t(h[4] | h[5] << 8);
  if ((type != 1 && type != 2) || hsize != 9 || (version != 0x300 && version != 0x100)) return false;
  start += 18;
  return true;
}

bool is_wmf(const uint8_t* d, uint64_t n) {
  uint64_t s; bool p; Rect b; uint32_t i;
  return wmf_header(d, n, s, p, b, i);
}

// WMF: logical coordinates map through the window origin and extent (the
// placeable header's box when present).
bool walk_wmf(const uint8_t* d, uint64_t n, Canvas* cv, ImageInfo& natural) {
  uint64_t pos;
  bool placeable;
  Rect box{0, 0, 0, 0};
  uint32_t inch = 0;
  if (!wmf_header(d, n, pos, placeable, box, inch)) return false;
  double org_x = 0, org_y = 0, ext_x = 0, ext_y = 0;
  bool have_ext = false;
  if (placeable) {
    org_x = box.l; org_y = box.t; ext_x = box.r - box.l; ext_y = box.b - box.t;
    have_ext = ext_x != 0 && ext_y != 0;
  }
  // First pass finds the window when there is no placeable box.
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t p = pos;
    bool ended = false;
    while (p + 6 <= n) {
      const uint8_t* r = d + p;
      const uint64_t len = uint64_t(u32(r)) * 2;
      const uint16_t fn = uint16_t(r[4] | r[5] << 8);
      if (len < 6 || len > n - p) return false;
      if (fn == 0) { ended = true; break; }
      const uint8_t* a = r + 6;
      const uint64_t alen = len - 6;
      if (pass == 0) {
        if (!placeable && fn == 0x020B && alen >= 4) { org_y = s16(a); org_x = s16(a + 2); }
        if (!placeable && fn == 0x020C && alen >= 4) { ext_y = s16(a); ext_x = s16(a + 2); have_ext = true; }
      } else {
        auto dst = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
          return Rect{double(x), double(y), double(x) + w, double(y) + h};
        };
        if (fn == 0x0F43 && alen >= 22) {  // stretch DIB
          draw_dib(cv, a, alen, 22, alen - 22, 0, s16(a + 12), s16(a + 10), s16(a + 8), s16(a + 6),
                   dst(s16(a + 20), s16(a + 18), s16(a + 16), s16(a + 14)));
        } else if (fn == 0x0B41 && len > (uint64_t(fn >> 8) + 3) * 2 && alen >= 20) {  // DIB stretch blt
          draw_dib(cv, a, alen, 20, alen - 20, 0, s16(a + 10), s16(a + 8), s16(a + 6), s16(a + 4),
                   dst(s16(a + 18), s16(a + 16), s16(a + 14), s16(a + 12)));
        } else if (fn == 0x0940 && len > (uint64_t(fn >> 8) + 3) * 2 && alen >= 16) {  // DIB bit blt
          draw_dib(cv, a, alen, 16, alen - 16, 0, s16(a + 6), s16(a + 4), s16(a + 10), s16(a + 8),
                   dst(s16(a + 14), s16(a + 12), s16(a + 10), s16(a + 8)));
        } else if (fn == 0x0D33 && alen >= 18) {  // set DIB to device
          draw_dib(cv, a, alen, 18, alen - 18, 0, s16(a + 8), s16(a + 6), s16(a + 12), s16(a + 10),
                   dst(s16(a + 16), s16(a + 14), s16(a + 12), s16(a + 10)));
        }
      }
      p += len;
    }
    if (!ended) return false;  // no terminating record: cut short
    if (pass == 0) {
      if (!have_ext) return false;
      const Rect frame{std::min(org_x, org_x + ext_x), std::min(org_y, org_y + ext_y),
                       std::max(org_x, org_x + ext_x), std::max(org_y, org_y + ext_y)};
      // Natural size: the placeable box at 96 dots per inch, else the window.
      double nw = frame.r - frame.l, nh = frame.b - frame.t;
      if (placeable && inch) { nw = nw * 96 / inch; nh = nh * 96 / inch; }
      natural.w = uint32_t(std::max(1.0, nw));
      natural.h = uint32_t(std::max(1.0, nh));
      if (!image_size_ok(natural.w, natural.h)) return false;
      if (!cv) return true;
      cv->frame = frame;
    }
  }
  return true;
}

// IS_TYPE_EMF, IS_TYPE_WMF or IS_TYPE_UNKNOWN from the content.
int32_t metafile_type(const uint8_t* data, uint64_t size) {
  if (is_emf(data, size)) return IS_TYPE_EMF;
  if (is_wmf(data, size)) return IS_TYPE_WMF;
  return IS_TYPE_UNKNOWN;
}

}  // namespace

bool probe_emf(const uint8_t* data, uint64_t size) { return is_emf(data, size); }
bool probe_wmf(const uint8_t* data, uint64_t size) { return is_wmf(data, size); }

bool render_metafile(const uint8_t* data, uint64_t size, uint32_t w, uint32_t h, uint32_t bg,
                     ImageInfo& info, Block* rgb) {
  const int32_t type = metafile_type(data, size);
  if (type == IS_TYPE_UNKNOWN) return false;
  ImageInfo natural;
  if (!(type == IS_TYPE_EMF ? walk_emf(data, size, nullptr, natural) : walk_wmf(data, size, nullptr, natural)))
    return false;
  // The metafile's own size is a claim of its header: held to the size rule
  // with the data. A size the caller asks for is the caller's.
  if (w == 0 || h == 0) {
    w = natural.w;
    h = natural.h;
    if (!data_can_hold(w, h, size, kDeflateDensest)) return false;
  }
  if (!image_size_ok(w, h)) return false;
  Block px = new_block(uint64_t(w) * h * 3);
  if (!px) return false;
  for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
    px.get()[i * 3] = uint8_t(bg);
    px.get()[i * 3 + 1] = uint8_t(bg >> 8);
    px.get()[i * 3 + 2] = uint8_t(bg >> 16);
  }
  Canvas cv{px.get(), w, h, {0, 0, 0, 0}};
  if (!(type == IS_TYPE_EMF ? walk_emf(data, size, &cv, natural) : walk_wmf(data, size, &cv, natural)))
    return false;
  info.w = w;
  info.h = h;
  info.res = {};
  *rgb = std::move(px);
  return true;
}

bool read_metafile(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  ImageInfo got;
  Block rgb;
  if (!out) {
    const int32_t type = metafile_type(data, size);
    if (type == IS_TYPE_UNKNOWN) return false;
    if (!(type == IS_TYPE_EMF ? walk_emf(data, size, nullptr, got) : walk_wmf(data, size, nullptr, got))) return false;
    info = got;
    return true;
  }
  if (!render_metafile(data, size, 0, 0, 0xFFFFFF, got, &rgb)) return false;
  Block px = new_block(uint64_t(got.w) * got.h * 4);
  if (!px) return false;
  for (uint64_t i = 0; i < uint64_t(got.w) * got.h; ++i) {
    std::memcpy(px.get() + i * 4, rgb.get() + i * 3, 3);
    px.get()[i * 4 + 3] = 255;
  }
  info = got;
  *out = std::move(px);
  return true;
}

}  // namespace isl
