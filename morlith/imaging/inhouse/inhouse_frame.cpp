// Entry points, state record, pixel helpers and the four-order scan of the
// in-house filter library.
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/brush/brush_shape_picture.h"
#include "platform/threads/parallel.h"

namespace mrl {

InHouseFilterState g_inhouse;

namespace {

void reset_inhouse() { g_inhouse = InHouseFilterState{}; }

const bool g_inhouse_registered =
    own_state("in-house filters", StateLayer::imaging, 30, reset_inhouse, {held(g_inhouse)});

void fill_state(uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t in_place,
                const FilterValues& a) {
  InHouseFilterState& s = g_inhouse;
  s.source = src;
  s.destination = dst;
  s.width = w;
  s.height = h;
  s.stride = w * 4;
  s.inPlace = flag_byte(in_place);
  double* p[6] = {&s.p1, &s.p2, &s.p3, &s.p4, &s.p5, &s.p6};
  for (int i = 0; i < 6; ++i) *p[i] = slider_fraction(a.slider[i]);
  s.style1 = a.style1;
  uint8_t* f[6] = {&s.flag1, &s.flag2, &s.flag3, &s.flag4, &s.flag5, &s.flag6};
  for (int i = 0; i < 6; ++i) *f[i] = flag_byte(a.flag[i]);
}

void run_on(uint8_t* src, uint8_t* dst, int32_t w, int32_t h, InHouseFilterFn kernel,
            const char* name, int32_t in_place, const FilterValues& values) {
  fill_state(src, dst, w, h, in_place, values);
  if (!flag_on(in_place)) std::memcpy(dst, src, pixel_count(w, h) * 4u);
  if (kernel)
    kernel();
  else
    InHouseFilterByName(name);
}

// The filter buffers when both hold at least the page; the filters walk the
// whole page, so smaller buffers would be overrun.
bool page_buffers_ready() {
  const BufferSlot& src = g_imaging.ipl_src32;
  const BufferSlot& dst = g_imaging.ipl_dst32;
  if (!src.data || !dst.data) return false;
  const uint64_t bytes = pixel_count(g_page.width, g_page.height) * 4u;
  return bytes != 0 && src.size >= bytes && dst.size >= bytes;
}

// Caller images the kernels can walk: the record's stride and offsets are 32-bit.
bool images_usable(const uint8_t* src, const uint8_t* dst, int32_t width, int32_t height) {
  return src && dst && width > 0 && height > 0 && pixel_count(width, height) * 4u <= 0x7FFFFFFFu;
}

}  // namespace

int32_t RunInHouseFilter(const char* name, int32_t in_place, int32_t /*reserved*/,
                         const FilterValues& values) {
  if (!page_buffers_ready()) return 0;
  run_on(g_imaging.ipl_src32.data, g_imaging.ipl_dst32.data, g_page.width, g_page.height, nullptr,
         name, in_place, values);
  return 1;
}

int32_t RunInHouseKernel(InHouseFilterFn kernel, int32_t in_place, const FilterValues& values) {
  if (!page_buffers_ready()) return 0;
  return RunInHouseKernelOn(kernel, g_imaging.ipl_src32.data, g_imaging.ipl_dst32.data, g_page.width,
                            g_page.height, in_place, values);
}

int32_t RunInHouseKernelOn(InHouseFilterFn kernel, uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                           int32_t in_place, const FilterValues& values) {
  if (!kernel || !images_usable(src, dst, width, height)) return 0;
  run_on(src, dst, width, height, kernel, nullptr, in_place, values);
  return 1;
}

void RunInHouseFilterOnBuffers(uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                               const char* name, int32_t in_place, int32_t /*reserved*/,
                               const FilterValues& values) {
  if (!images_usable(src, dst, width, height)) return;
  run_on(src, dst, width, height, nullptr, name, in_place, values);
}

namespace {

// The brush-shape builder blurs its pictures with "Value Blur" (in place, the
// strength as slider2); the core reaches it through this registration.
void blur_shape_picture(const uint8_t* source, uint8_t* picture, int32_t w, int32_t h,
                        int32_t strength) {
  FilterValues values;
  values.slider[1] = strength;
  RunInHouseFilterOnBuffers(const_cast<uint8_t*>(source), picture, w, h, "Value Blur", 1, 0, values);
}

const bool g_shape_blur_registered = (set_shape_picture_blur(blur_shape_picture), true);

}  // namespace

void InHouseFilterByName(const char* name) {
  if (!name) return;
  // Every row is compared, as the names are distinct at most one runs.
  for (int32_t i = 0; i < kInHouseFilterCount; ++i)
    if (std::strcmp(kInHouseFilters[i].name, name) == 0) kInHouseFilters[i].run();
}

// ---- pixel helpers ----

bool KernelInside(int32_t x, int32_t y) {
  return x >= 0 && x < g_inhouse.width && y >= 0 && y < g_inhouse.height;
}

const uint8_t* KernelReadPixel(int32_t x, int32_t y) {
  const uint8_t* base = g_inhouse.inPlace ? g_inhouse.destination : g_inhouse.source;
  return base + static_cast<int64_t>(y) * g_inhouse.stride + 4 * static_cast<int64_t>(x);
}

uint8_t* KernelWritePixel(int32_t x, int32_t y) {
  return g_inhouse.destination + static_cast<int64_t>(y) * g_inhouse.stride +
         4 * static_cast<int64_t>(x);
}

bool KernelOnPage() {
  const InHouseFilterState& s = g_inhouse;
  return s.width == g_page.width && s.height == g_page.height &&
         s.source == g_imaging.ipl_src32.data && s.destination == g_imaging.ipl_dst32.data;
}

namespace {
// A byte as 0.0 .. 1.0. Divided, not multiplied by a rounded 1 / 255, so that
// byte / 255 x 255 truncates back to the byte for every value.
double byte_to_unit(int32_t v) { return static_cast<double>(v) / 255.0; }
uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
uint8_t unit_to_byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0); }
}  // namespace

KernelRGBA KernelGetRGB(int32_t x, int32_t y) {
  if (!KernelInside(x, y)) return {};
  const uint8_t* p = KernelReadPixel(x, y);
  return {p[0], p[1], p[2], 0};
}

int32_t KernelGetAlpha(int32_t x, int32_t y) {
  return KernelInside(x, y) ? KernelReadPixel(x, y)[3] : 0;
}

KernelRGBA KernelGetRGBA(int32_t x, int32_t y) {
  if (!KernelInside(x, y)) return {};
  const uint8_t* p = KernelReadPixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

KernelRGBAf KernelGetRGBAf(int32_t x, int32_t y) {
  if (!KernelInside(x, y)) return {};
  const uint8_t* p = KernelReadPixel(x, y);
  return {byte_to_unit(p[0]), byte_to_unit(p[1]), byte_to_unit(p[2]), byte_to_unit(p[3])};
}

void KernelPutRGBA(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a) {
  if (!KernelInside(x, y)) return;
  uint8_t* d = KernelWritePixel(x, y);
  d[0] = clamp_byte(r);
  d[1] = clamp_byte(g);
  d[2] = clamp_byte(b);
  d[3] = clamp_byte(a);
}

void KernelPutRGBAf(int32_t x, int32_t y, double r, double g, double b, double a) {
  if (!KernelInside(x, y)) return;
  uint8_t* d = KernelWritePixel(x, y);
  d[0] = unit_to_byte(r);
  d[1] = unit_to_byte(g);
  d[2] = unit_to_byte(b);
  d[3] = unit_to_byte(a);
}

KernelTriple KernelGetHSL(int32_t x, int32_t y) {
  const KernelRGBA c = KernelGetRGB(x, y);  // black outside
  KernelTriple t;
  RGBToHSL(c.r, c.g, c.b, t.x, t.y, t.z);
  return t;
}

void KernelPutHSL(int32_t x, int32_t y, double h, double s, double l) {
  if (!KernelInside(x, y)) return;
  uint8_t* d = KernelWritePixel(x, y);
  HSLToRGB(std::clamp(h, 0.0, 359.0), std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0), d[0],
           d[1], d[2]);
}

KernelTriple KernelGetLab(int32_t x, int32_t y) {
  const KernelRGBA c = KernelGetRGB(x, y);
  KernelTriple t;
  RGBToLab(c.r, c.g, c.b, t.x, t.y, t.z);
  return t;
}

void KernelPutLab(int32_t x, int32_t y, double l, double a, double b) {
  if (!KernelInside(x, y)) return;
  uint8_t* d = KernelWritePixel(x, y);
  LabToRGB(l, a, b, d[0], d[1], d[2]);
}

void KernelPutMask(int32_t x, int32_t y, double v) {
  // The mask belongs to the page: caller images have no place in it.
  if (!KernelInside(x, y) || !g_mask.mask || !KernelOnPage()) return;
  g_mask.mask[static_cast<int64_t>(x) + static_cast<int64_t>(y) * g_inhouse.width] =
      static_cast<uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0);
}

KernelTriple KernelBrushColour() {
  return {byte_to_unit(g_brush.color[0] >> 8), byte_to_unit(g_brush.color[1] >> 8),
          byte_to_unit(g_brush.color[2] >> 8)};
}

void KernelCommit() {
  if (!g_inhouse.source || !g_inhouse.destination) return;
  // Only the page's own buffers go into the current layer; on caller images
  // a commit just hands the stage's result to the next stage.
  if (KernelOnPage()) MRL_LoadRGBA32(g_inhouse.destination, g_inhouse.width * 4, 1);
  KernelSourceFromDestination();
}

void KernelSourceFromDestination() {
  if (!g_inhouse.source || !g_inhouse.destination) return;
  std::memmove(g_inhouse.source, g_inhouse.destination,
               pixel_count(g_inhouse.width, g_inhouse.height) * 4u);
}

void KernelSetInPlace(uint8_t flag) { g_inhouse.inPlace = flag; }

KernelRect KernelDataRect(bool by_first) {
  const InHouseFilterState& s = g_inhouse;
  KernelRect r{0, 0, s.width - 1, s.height - 1};
  if (!KernelOnPage() || !current_layer()) return r;
  int32_t box[4];
  const int32_t slot = g_layers.current_number;
  if (!(by_first ? find_data_extents_ex(slot, box) : find_data_extents(slot, box))) return r;
  // A layer plane of another size than the page may report a box beyond the image.
  return {std::max(box[0], 0), std::max(box[1], 0), std::min(box[2], s.width - 1),
          std::min(box[3], s.height - 1)};
}

bool KernelImagesReady() {
  const InHouseFilterState& s = g_inhouse;
  return s.destination && (s.inPlace || s.source) && s.width > 0 && s.height > 0;
}

void KernelCopyPixel(int32_t x, int32_t y, int64_t sx, int64_t sy) {
  if (!KernelImagesReady() || !KernelInside(x, y)) return;
  uint8_t* d = KernelWritePixel(x, y);
  if (sx < 0 || sy < 0 || sx >= g_inhouse.width || sy >= g_inhouse.height) {
    std::memset(d, 0, 4);
    return;
  }
  std::memmove(d, KernelReadPixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy)), 4);
}

void KernelCopyRow(int32_t dst, int64_t src) {
  if (dst < 0 || dst >= g_inhouse.height) return;
  for (int32_t x = 0; x < g_inhouse.width; ++x) KernelCopyPixel(x, dst, x, src);
}

void KernelCopyColumn(int32_t dst, int64_t src) {
  if (dst < 0 || dst >= g_inhouse.width) return;
  for (int32_t y = 0; y < g_inhouse.height; ++y) KernelCopyPixel(dst, y, src, y);
}

// ---- four-order scan ----

namespace {

// A loop bound: `of_size` x (W or H) + plus.
struct ScanBound {
  int32_t of_size, plus;
  int32_t at(int32_t n) const { return of_size * n + plus; }
};

struct ScanPass {
  bool horizontal;
  ScanBound x0, x1;
  int32_t dx;
  ScanBound y0, y1;
  int32_t dy;
};

// Four horizontal passes, then four vertical; forward runs stop two short of
// the far edge, backward runs one short of the near edge, so Q and the
// diagonal stay inside.
// Pixels of a pass below which it stays on one thread, and the least a
// thread is given (a pair costs a few nanoseconds).
constexpr par::Grain kScanGrain{1 << 16, 1 << 15};

constexpr ScanPass kScanPasses[8] = {
    {true, {0, 0}, {1, -2}, +1, {0, 0}, {1, -2}, +1},
    {true, {1, -1}, {0, 1}, -1, {1, -1}, {0, 1}, -1},
    {true, {1, -1}, {0, 1}, -1, {0, 1}, {1, -1}, +1},
    {true, {0, 0}, {1, -2}, +1, {1, -1}, {0, 1}, -1},
    {false, {0, 0}, {1, -2}, +1, {0, 0}, {1, -2}, +1},
    {false, {1, -1}, {0, 1}, -1, {1, -1}, {0, 1}, -1},
    {false, {1, -1}, {0, 1}, -1, {0, 0}, {1, -2}, +1},
    {false, {0, 0}, {1, -2}, +1, {1, -1}, {0, 1}, -1},
};

}  // namespace

void FourOrderScan(ScanPairRule rule, void (*per_pass)(void* ctx), void* ctx) {
  KernelSetInPlace(1);
  const int32_t w = g_inhouse.width, h = g_inhouse.height;
  if (w < 3 || h < 3 || !g_inhouse.destination) return;
  uint8_t* img = g_inhouse.destination;  // in place: reads see every earlier write
  const int64_t stride = g_inhouse.stride;
  std::vector<uint8_t> edges;
  for (const ScanPass& pass : kScanPasses) {
    if (per_pass) per_pass(ctx);
    const int32_t x0 = pass.x0.at(w), x1 = pass.x1.at(w);
    const int32_t y0 = pass.y0.at(h), y1 = pass.y1.at(h);
    const int64_t rows = (int64_t(y1) - y0) * pass.dy, cols = (int64_t(x1) - x0) * pass.dx;
    // A pass runs along lines: rows for a horizontal pass, columns for a
    // vertical one. Pixel t of line l is at origin + l x across + t x along;
    // Q is the next pixel of the line, the diagonal D the next pixel of the
    // next line.
    const int64_t along = pass.horizontal ? 4 * pass.dx : stride * pass.dy;
    const int64_t across = pass.horizontal ? stride * pass.dy : 4 * pass.dx;
    const int64_t origin = int64_t(y0) * stride + 4 * int64_t(x0);
    const int64_t lines = pass.horizontal ? rows : cols, length = pass.horizontal ? cols : rows;
    // Lines are independent but for D, which in the pass's order is always
    // read before its line rewrites it. Split among threads, the lines go in
    // blocks, and the last line of a block reads D from a copy of the next
    // block's first line taken before the pass, which that block's thread may
    // already have rewritten: the one-thread picture exactly.
    const int32_t threads = par::threads_for(lines, length, kScanGrain);
    const int64_t blocks_wanted = threads > 1 ? std::min<int64_t>(lines, int64_t(threads) * 4) : 1;
    const int64_t block = (lines + blocks_wanted - 1) / blocks_wanted;
    const int64_t blocks = (lines + block - 1) / block;
    const int64_t edge_bytes = 4 * (length + 1);
    edges.resize(size_t((blocks - 1) * edge_bytes));
    for (int64_t k = 0; k + 1 < blocks; ++k)
      for (int64_t t = 0; t <= length; ++t)
        std::memcpy(&edges[size_t(k * edge_bytes + 4 * t)], img + origin + (k + 1) * block * across + t * along, 4);
    par::for_ranges(blocks, threads, [&](int64_t first, int64_t last, int32_t) {
      for (int64_t k = first; k < last; ++k) {
        const int64_t b = k * block, e = std::min(b + block, lines);
        const uint8_t* edge = k + 1 < blocks ? &edges[size_t(k * edge_bytes)] : nullptr;
        if (pass.horizontal) {
          // Line by line, each a row in memory.
          for (int64_t l = b; l < e; ++l) {
            uint8_t* p = img + origin + l * across;
            const bool copied = edge && l == e - 1;
            const uint8_t* d = copied ? edge + 4 : p + across + along;
            const int64_t d_along = copied ? 4 : along;
            for (int64_t t = 0; t < length; ++t, p += along, d += d_along) rule(p, p + along, d, ctx);
          }
        } else {
          // A pixel of every line of the block at a time, row by row in memory.
          for (int64_t t = 0; t < length; ++t) {
            uint8_t* p = img + origin + t * along + b * across;
            for (int64_t l = b; l + 1 < e; ++l, p += across) rule(p, p + along, p + across + along, ctx);
            rule(p, p + along, edge ? edge + 4 * (t + 1) : p + across + along, ctx);
          }
        }
      }
    });
  }
}

}  // namespace mrl
