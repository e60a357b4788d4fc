#include <gtest/gtest.h>
#include "support/threads.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/compositing/render.h"
#include "morlith/core/compositing/view.h"

namespace render_test {

using namespace mrl;

namespace {

using Plane = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// The plain renderer: every output pixel on its own, the page pixel found by
// stepping the zoom accumulators as it goes, the layer table walked for every
// pixel. Slow and literal on purpose; the engine must give the same bytes.
namespace plain {

struct Acc {
  float c[3] = {0, 0, 0};
  float a = 0;
  uint32_t copy[4] = {0, 0, 0, 0};
  bool is_float = false;
};

bool listed(const LayerRecord& r) {
  return r.pixels && r.visible && r.mode != 29 && is_page_sized(&r);
}

struct Px {
  uint32_t r, g, b, a;
};

// The listed layers in slot order, the paint position and the background flag.
struct List {
  std::vector<const LayerRecord*> layers;
  int paint_pos = -1;
  bool bg = false;
};

List make_list() {
  List out;
  const LayerRecord* cur = current_layer();
  const bool have_paint = is_page_sized(&g_layers.paint);
  for (int s = 1; s < kLayerSlots; ++s) {
    const LayerRecord& r = g_layers.slots[s];
    if (listed(r)) out.layers.push_back(&r);
    if (have_paint && r.pixels == cur->pixels) out.paint_pos = static_cast<int>(out.layers.size()) - 1;
  }
  out.bg = listed(g_layers.slots[1]);
  return out;
}

Px composite(const List& lst, int32_t X, int32_t Y) {
  const std::vector<const LayerRecord*>& list = lst.layers;
  const int paint_pos = lst.paint_pos;
  const bool bg = lst.bg;
  const int64_t at = int64_t{Y} * g_page.row_stride + int64_t{X} * 4;
  Acc acc;
  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    const LayerRecord& l = *list[static_cast<size_t>(i)];
    const int32_t mode = fold_mode(l.mode);
    const uint16_t* p = l.pixels + at;
    uint32_t a = p[3];
    if (i == 0 && bg) a = 0xFFFF;
    else if (a == 0 && mode <= 31 && i != paint_pos) continue;
    uint32_t r = p[0], g = p[1], b = p[2];
    if (i == paint_pos) {
      const uint16_t* q = g_layers.paint.pixels + at;
      int32_t dr = r, dg = g, db = b, da = a;
      MRL_MergePixel(&dr, &dg, &db, &da, q[0], q[1], q[2], ((g_layers.paint.strength + 1) * q[3]) >> 8,
                     g_layers.paint.mode, g_layers.paint.opacity, l.lock_alpha || g_brush.alpha_locked);
      r = dr;
      g = dg;
      b = db;
      a = da;
    }
    if (i + 1 < count && list[static_cast<size_t>(i + 1)]->mode == 73) {
      const uint16_t* m = list[static_cast<size_t>(i + 1)]->pixels + at;
      if (m[3] != 0) {
        a = (((m[0] + m[1] + m[2]) / 3u) * a) >> 16;
        if (i == 0 && bg) a = 0xFFFF;
      }
    }
    int32_t eff = mode;
    if (mode >= 33 && mode <= 75) {
      RuledSource s{r, g, b, a, mode};
      apply_ordinary_alpha_rule(mode, smooth_lum4_preset(l.mode), s);
      r = s.r, g = s.g, b = s.b, a = s.a, eff = s.eff;
    }
    if (l.opacity < 255) a = ((l.opacity + 1u) * a) >> 8;
    const bool last = i + 1 == count;
    if (acc.a == 0.0f) {
      if (eff == 27 || eff == 28 || eff == 29 || eff == 20 || eff == 21) {
        acc = Acc{};
        continue;
      }
      acc.copy[0] = r, acc.copy[1] = g, acc.copy[2] = b, acc.copy[3] = a;
      acc.is_float = false;
      if (!last) {
        acc.c[0] = r / 65280.0f, acc.c[1] = g / 65280.0f, acc.c[2] = b / 65280.0f;
        acc.a = a / 65535.0f;
      }
    } else if (a >= 0xFF00 && eff == 0) {
      acc.copy[0] = r, acc.copy[1] = g, acc.copy[2] = b, acc.copy[3] = 0xFFFF;
      acc.is_float = false;
      if (!last) {
        acc.c[0] = r / 65280.0f, acc.c[1] = g / 65280.0f, acc.c[2] = b / 65280.0f;
        acc.a = 1.0f;
      }
    } else {
      const float Sa = a / 65535.0f, Da = acc.a, k = Sa / 65280.0f;
      const uint32_t src[3] = {r, g, b};
      ColourInputs in;
      in.Sa = Sa;
      in.Da = Da;
      for (int c = 0; c < 3; ++c) {
        in.Sca[c] = static_cast<float>(src[c]) * k;
        in.Dca[c] = acc.c[c] * Da;
        in.s[c] = src[c];
      }
      double rca[3];
      double ra = Sa + Da - Sa * Da;
      colour_formula(eff)(in, rca, ra);
      const double A = std::clamp(ra, 0.0, 1.0), inv = 1.0 / A;
      acc.a = static_cast<float>(A);
      for (int c = 0; c < 3; ++c) {
        const double v = rca[c] * inv;
        acc.c[c] = static_cast<float>(v > 0.0 ? std::min(v, 1.0) : 0.0);
      }
      acc.is_float = true;
    }
  }
  if (acc.is_float)
    return {static_cast<uint32_t>(acc.c[0] * 65280.0f), static_cast<uint32_t>(acc.c[1] * 65280.0f),
            static_cast<uint32_t>(acc.c[2] * 65280.0f), static_cast<uint32_t>(acc.a * 65535.0f)};
  return {acc.copy[0], acc.copy[1], acc.copy[2], acc.copy[3]};
}

void store(int32_t X, int32_t Y, Px c, bool one_to_one, uint8_t* out) {
  const int64_t at = int64_t{Y} * g_page.row_stride + int64_t{X} * 4;
  const LayerRecord& trace = g_layers.slots[0];
  if (g_brush.tracing && is_page_sized(&trace)) {
    c.r = (trace.pixels[at] + c.r) >> 1;
    c.g = (trace.pixels[at + 1] + c.g) >> 1;
    c.b = (trace.pixels[at + 2] + c.b) >> 1;
  }
  const bool even = ((X / 32 + Y / 32) % 2) == 0;
  if (c.a < 0xFFFF) {
    const uint32_t t = ((even ? g_checker.grey2 : g_checker.grey1) * (0xFFFF - c.a)) >> 8;
    c.r = (((c.a * c.r) >> 8) + t) >> 8;
    c.g = (((c.a * c.g) >> 8) + t) >> 8;
    c.b = (((c.a * c.b) >> 8) + t) >> 8;
  }
  const uint32_t ch[3] = {c.r, c.g, c.b};
  if (g_mask.enabled && g_mask.displayed && g_mask.mask) {
    uint32_t m = g_mask.mask[int64_t{Y} * g_page.width + X];
    if (!(one_to_one && m == 0xFFFF)) {
      if (g_mask.options.solid == 0) m = ((m >> 1) + 0x7FFF) & 0xFFFF;
      const uint32_t i = 0xFFFF - m;
      const MaskOptions& o = g_mask.options;
      const int32_t tint[3] = {even ? o.second_r : o.first_r, even ? o.second_g : o.first_g,
                               even ? o.second_b : o.first_b};
      for (int k = 0; k < 3; ++k)
        out[2 - k] = static_cast<uint8_t>((((m * ch[k]) >> 8) + ((i * uint32_t(tint[k])) >> 8)) >> 16);
      return;
    }
  }
  for (int k = 0; k < 3; ++k) out[2 - k] = static_cast<uint8_t>(ch[k] >> 8);
}

void render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!current_layer()) return;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (int64_t{x} + w > g_page.width) w = g_page.width - x;
  if (int64_t{y} + h > g_page.height) h = g_page.height - y;
  if (w <= 0 || h <= 0) return;
  const int32_t n = g_view.int_zoom, VW = g_view.view_width, VH = g_view.view_height;
  const float f = g_view.float_zoom;
  const List list = make_list();
  auto put = [&](int64_t j, int64_t k, int32_t X, int32_t Y, bool one) {
    store(X, Y, composite(list, X, Y), one, dst + k * pitch + 3 * j);
  };
  if (f == static_cast<float>(n)) {
    for (int64_t k = 0; k < std::min(h, VH); ++k)
      for (int64_t j = 0; j < std::min(w, VW); ++j) put(j, k, x + j, y + k, true);
  } else if (f < static_cast<float>(n)) {
    const int64_t cols = std::min<int64_t>(int64_t{n} * w, VW), rows = std::min<int64_t>(int64_t{n} * h, VH);
    for (int64_t k = 0; k < rows; ++k)
      for (int64_t j = 0; j < cols; ++j) put(j, k, x + j / n, y + k / n, false);
  } else {
    const int64_t L = static_cast<int64_t>(std::trunc(static_cast<float>(x) + static_cast<float>(w) / f - 1.0f));
    const int64_t M = static_cast<int64_t>(std::trunc(static_cast<float>(y) + static_cast<float>(h) / f - 1.0f));
    const int64_t cols = std::min<int64_t>(L - x + 1, VW), rows = std::min<int64_t>(M - y + 1, VH);
    float row_acc = 0.0f;
    int32_t Y = y;
    for (int64_t k = 0; k < rows; ++k) {
      float col_acc = 0.0f;
      int32_t X = x;
      for (int64_t j = 0; j < cols; ++j) {
        put(j, k, X, Y, false);
        const float t = col_acc + f, s = std::trunc(t);
        col_acc = t - s;
        X += static_cast<int32_t>(s);
      }
      const float t = row_acc + f, s = std::trunc(t);
      row_acc = t - s;
      Y += static_cast<int32_t>(s);
    }
  }
}

}  // namespace plain

// ---------------------------------------------------------------------------

constexpr uint8_t kSentinel = 0xA5;

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int32_t W = 70, H = 45;  // 3 x 2 checker cells, the last ones partial

  void SetUp() override {
    saved_page_ = g_page;
    saved_view_ = g_view;
    saved_checker_ = g_checker;
    saved_blend_ = g_blend_modes;
    saved_ao_ = g_blend_modes.alpha_layer_opacity;
    saved_brush_ = g_brush;
    saved_mask_ = g_mask;
    g_page.width = W;
    g_page.height = H;
    g_page.row_stride = W * 4;
    g_view = ViewState{};
    g_view.int_zoom = 1;
    g_view.float_zoom = 1.0f;
    g_view.view_width = 400;
    g_view.view_height = 300;
    g_checker = TransCheckerColor{};
    g_blend_modes.alpha_layer_opacity = 0xFFFF;
    g_brush = BrushState{};
    g_mask = MaskState{};
    calculate_smooth_lum4_presets();
    g_blend_modes.highlight_transparency = 2.0f;
  }
  void TearDown() override {
    for (LayerRecord& r : g_layers.slots) r = LayerRecord{};
    g_layers.paint = LayerRecord{};
    g_layers.current = nullptr;
    g_layers.current_number = 0;
    g_blend_modes.alpha_layer_opacity = saved_ao_;
    g_page = saved_page_;
    g_view = saved_view_;
    g_checker = saved_checker_;
    g_blend_modes = saved_blend_;
    g_brush = saved_brush_;
    g_mask = saved_mask_;
  }

  Plane& plane(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    planes_.emplace_back(size_t{W} * H * 4);
    Plane& p = planes_.back();
    for (size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = a;
    return p;
  }

  // Seeded pixels: a quarter transparent, a quarter opaque, a sixteenth at
  // 0xFF00..0xFFFE, the rest anything.
  Plane& random_plane(uint32_t seed) {
    Plane& p = plane(0, 0, 0, 0);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < p.size(); i += 4) {
      p[i] = rng() & 0xFFFF;
      p[i + 1] = rng() & 0xFFFF;
      p[i + 2] = rng() & 0xFFFF;
      const uint32_t k = rng() % 16;
      p[i + 3] = k < 4 ? 0 : k < 8 ? 0xFFFF : k == 8 ? static_cast<uint16_t>(0xFF00 + rng() % 0xFF)
                                                     : static_cast<uint16_t>(rng() & 0xFFFF);
    }
    return p;
  }

  // Each page pixel tells where it is: red = X << 8, green = Y << 8, opaque.
  Plane& coordinate_plane() {
    Plane& p = plane(0, 0, 0, 0xFFFF);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        uint16_t* q = &p[(size_t(y) * W + x) * 4];
        q[0] = static_cast<uint16_t>(x << 8);
        q[1] = static_cast<uint16_t>(y << 8);
        q[2] = 0;
      }
    return p;
  }

  LayerRecord& use(int32_t slot, Plane& p, int32_t mode = 0, uint16_t opacity = 256, uint8_t visible = 1) {
    LayerRecord& r = g_layers.slots[slot];
    r.pixels = p.data();
    r.width = W;
    r.height = H;
    r.row_stride = W * 4;
    r.visible = visible;
    r.opacity = opacity;
    r.strength = 255;
    r.mode = mode;
    g_layers.highest_used = std::max(g_layers.highest_used, slot);
    return r;
  }

  void set_current(int32_t slot) {
    g_layers.current_number = slot;
    g_layers.current = &g_layers.slots[slot];
  }

  void use_paint(Plane& p, int32_t mode, uint16_t opacity, uint16_t strength) {
    LayerRecord& r = g_layers.paint;
    r.pixels = p.data();
    r.width = W;
    r.height = H;
    r.row_stride = W * 4;
    r.mode = mode;
    r.opacity = opacity;
    r.strength = strength;
  }

  void zoom(int32_t n, float f) {
    g_view.int_zoom = n;
    g_view.float_zoom = f;
  }

  static constexpr int32_t kPitch = 400 * 3 + 7;  // not a multiple of 3 or 4
  static constexpr int32_t kRows = 300;

  Bytes engine(int32_t x, int32_t y, int32_t w, int32_t h) {
    Bytes b;
    engine_into(b, x, y, w, h);
    return b;
  }
  Bytes reference(int32_t x, int32_t y, int32_t w, int32_t h) {
    Bytes b;
    reference_into(b, x, y, w, h);
    return b;
  }
  // The same into a buffer the caller keeps, refilled with the sentinel: a
  // loop of many renders then allocates its output buffers once.
  void engine_into(Bytes& b, int32_t x, int32_t y, int32_t w, int32_t h) {
    b.assign(size_t{kPitch} * kRows, kSentinel);
    MRL_Render(b.data(), kPitch, x, y, w, h);
  }
  void reference_into(Bytes& b, int32_t x, int32_t y, int32_t w, int32_t h) {
    b.assign(size_t{kPitch} * kRows, kSentinel);
    plain::render(b.data(), kPitch, x, y, w, h);
  }
  // Output pixel (j, k) as blue, green, red.
  static const uint8_t* at(const Bytes& b, int32_t j, int32_t k) { return &b[size_t(k) * kPitch + size_t(j) * 3]; }
  // Number of output pixels written: columns x rows of the written block.
  static void written_block(const Bytes& b, int32_t& cols, int32_t& rows) {
    cols = rows = 0;
    for (int32_t k = 0; k < kRows; ++k)
      for (int32_t j = 0; j < kPitch / 3; ++j)
        if (at(b, j, k)[0] != kSentinel || at(b, j, k)[1] != kSentinel || at(b, j, k)[2] != kSentinel) {
          cols = std::max(cols, j + 1);
          rows = std::max(rows, k + 1);
        }
  }

  std::vector<Plane> planes_{};
  PageGeometry saved_page_;
  ViewState saved_view_;
  TransCheckerColor saved_checker_;
  BlendModeParams saved_blend_;
  uint16_t saved_ao_ = 0;
  BrushState saved_brush_;
  MaskState saved_mask_;

 public:
  RenderTest() { planes_.reserve(64); }  // references into planes_ stay valid
};

// ---------------------------------------------------------------------------
// The engine against the plain renderer.

struct Zoom {
  int32_t n;
  float f;
};
constexpr Zoom kZooms[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {5, 1.0f}, {2, 2.0f}, {1, 2.0f},
                           {1, 1.25f}, {1, 1.5f}, {1, 3.75f}, {1, 4.0f}, {1, 1.1f}, {0, 0.5f}};

struct Rect {
  int32_t x, y, w, h;
};
constexpr Rect kRects[] = {{0, 0, 70, 45}, {-5, -3, 30, 20}, {10, 20, 3, 2}, {33, 7, 37, 38},
                           {60, 40, 20, 20}, {0, 0, 8, 8}, {31, 31, 2, 2}, {5, 9, 1, 1}};

constexpr int32_t kModes[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 18, 19, 20, 21,
                              22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42,
                              43, 44, 45, 46, 47, 48, 52, 69, 70, 71, 72, 74, 75, 99, -3};
constexpr uint16_t kOpacities[] = {256, 256, 255, 254, 200, 128, 1, 0};

class RenderCompare : public RenderTest {
 protected:
  // A page of random layers with random modes, a Layer Mask now and then,
  // hidden and texture-source slots, a paint layer, tracing and the mask tint.
  void random_scene(uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
    const int32_t top = 3 + static_cast<int32_t>(rng() % 5);
    for (int32_t s = 1; s <= top; ++s) {
      // Every mode of the table in turn over the scenes, with Layer Mask and
      // texture-source layers in between.
      const uint32_t kind = rng() % 10;
      const int32_t mode = kind == 0   ? kModeLayerMask
                           : kind == 1 ? kModeTexturize3
                           : kind <= 4 ? kModeNormal  // the common case, with its opaque shortcuts
                                       : kModes[next_mode_++ % std::size(kModes)];
      LayerRecord& r = use(s, random_plane(seed * 31 + s), mode, pick(kOpacities), rng() % 5 != 0);
      r.lock_alpha = rng() % 4 == 0;
    }
    if (rng() % 3 == 0) g_layers.slots[1].visible = 0;
    set_current(1 + static_cast<int32_t>(rng() % top));
    if (rng() % 4 != 0) {
      Plane& p = random_plane(seed * 7 + 1);
      for (size_t i = 3; i < p.size(); i += 4)
        if (rng() % 3) p[i] = 0;  // a stroke covers part of the page
      use_paint(p, pick(kModes), pick(kOpacities), static_cast<uint16_t>(rng() % 256));
    }
    g_brush.alpha_locked = rng() % 4 == 0;
    if (rng() % 2) {
      use(kTraceSlot, random_plane(seed * 5 + 2), 0, 256, 0);
      g_brush.tracing = 1;
    }
    if (rng() % 2) {
      Plane& m = plane(0, 0, 0, 0);
      m.resize(size_t{W} * H);
      for (uint16_t& v : m) v = rng() % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(rng());
      g_mask.mask = m.data();
      g_mask.enabled = 1;
      g_mask.displayed = 1;
      set_mask_options(rng() % 256, rng() % 256, rng() % 256, rng() % 256, rng() % 256, rng() % 256,
                       rng() % 2);
    }
    g_blend_modes.alpha_layer_opacity = rng() % 2 ? 0xFFFF : static_cast<uint16_t>(rng());
    g_checker.grey1 = static_cast<uint16_t>(rng());
  }
  size_t next_mode_ = 0;
};

TEST_F(RenderCompare, EveryPathMatchesThePlainRendererWithOneAndEightThreads) {
  Bytes want, got;
  for (uint32_t seed = 1; seed <= 32; ++seed) {
    for (LayerRecord& r : g_layers.slots) r = LayerRecord{};
    g_layers.paint = LayerRecord{};
    g_mask = MaskState{};
    g_brush = BrushState{};
    planes_.clear();
    random_scene(seed);
    for (const Zoom& z : kZooms)
      for (const Rect& r : kRects)
        for (const int32_t view : {400, 37}) {
          zoom(z.n, z.f);
          g_view.view_width = view;
          g_view.view_height = view == 400 ? 300 : 23;
          reference_into(want, r.x, r.y, r.w, r.h);
          for (const int threads : {1, 8}) {
            ipltest::use_threads(threads);
            engine_into(got, r.x, r.y, r.w, r.h);
            ASSERT_TRUE(got == want) << "seed " << seed << " zoom " << z.n << "/" << z.f << " rect " << r.x
                                     << "," << r.y << "," << r.w << "," << r.h << " view " << view
                                     << " threads " << threads;
          }
        }
  }
  ipltest::use_threads(0);
}

TEST_F(RenderCompare, LargePageRendersTheSameInParallel) {
  // Big enough that the rows run on several threads.
  g_page.width = 200;
  g_page.height = 150;
  g_page.row_stride = 800;
  std::vector<Plane> big;
  big.reserve(4);
  std::mt19937 rng(9);
  const int32_t modes[] = {0, 1, 43, 0};
  for (int32_t s = 1; s <= 4; ++s) {
    big.emplace_back(size_t{200} * 150 * 4);
    for (uint16_t& v : big.back()) v = static_cast<uint16_t>(rng());
    LayerRecord& r = g_layers.slots[s];
    r.pixels = big.back().data();
    r.width = 200;
    r.height = 150;
    r.row_stride = 800;
    r.visible = 1;
    r.opacity = 256;
    r.mode = modes[s - 1];
  }
  set_current(2);
  for (const Zoom& z : {Zoom{1, 1.0f}, Zoom{3, 1.0f}, Zoom{1, 2.0f}}) {
    zoom(z.n, z.f);
    const Bytes want = reference(0, 0, 200, 150);
    ipltest::use_threads(8);
    EXPECT_TRUE(engine(0, 0, 200, 150) == want) << z.n << "/" << z.f;
    ipltest::use_threads(1);
    EXPECT_TRUE(engine(0, 0, 200, 150) == want) << z.n << "/" << z.f;
  }
  ipltest::use_threads(0);
}

// ---------------------------------------------------------------------------
// Zoom paths: which page pixel each output pixel shows, and how many.

TEST_F(RenderTest, ZoomPathsShowTheExpectedPagePixels) {
  struct Case {
    Zoom z;
    Rect r;
    int32_t cols, rows;
    std::vector<int32_t> xs, ys;  // page columns and rows shown
  };
  const Case cases[] = {
      {{2, 1.0f}, {10, 20, 3, 2}, 6, 4, {10, 10, 11, 11, 12, 12}, {20, 20, 21, 21}},
      {{1, 2.0f}, {0, 0, 8, 8}, 4, 4, {0, 2, 4, 6}, {0, 2, 4, 6}},
      {{1, 1.25f}, {0, 0, 10, 5}, 8, 4, {0, 1, 2, 3, 5, 6, 7, 8}, {0, 1, 2, 3}},
      {{2, 2.0f}, {3, 4, 3, 2}, 3, 2, {3, 4, 5}, {4, 5}},
      {{1, 1.0f}, {-5, 0, 10, 1}, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}},
      {{1, 3.0f}, {0, 0, 2, 2}, 1, 1, {0}, {0}},  // w below f: one column still
      {{1, 4.0f}, {4, 8, 8, 4}, 2, 1, {4, 8}, {8}},
  };
  use(1, coordinate_plane());
  set_current(1);
  for (const Case& c : cases) {
    zoom(c.z.n, c.z.f);
    const Bytes b = engine(c.r.x, c.r.y, c.r.w, c.r.h);
    int32_t cols, rows;
    written_block(b, cols, rows);
    EXPECT_EQ(cols, c.cols) << c.z.n << "/" << c.z.f;
    EXPECT_EQ(rows, c.rows) << c.z.n << "/" << c.z.f;
    for (int32_t k = 0; k < rows; ++k)
      for (int32_t j = 0; j < cols; ++j) {
        EXPECT_EQ(at(b, j, k)[2], c.xs[size_t(j)]) << j << "," << k;  // red = page column
        EXPECT_EQ(at(b, j, k)[1], c.ys[size_t(k)]) << j << "," << k;  // green = page row
        EXPECT_EQ(at(b, j, k)[0], 0);
      }
  }
}

TEST_F(RenderTest, OutputIsCutAtTheViewSizeAndNothingElseIsWritten) {
  use(1, coordinate_plane());
  set_current(1);
  struct Case {
    Zoom z;
    int32_t vw, vh, cols, rows;
  };
  for (const Case& c : {Case{{1, 1.0f}, 17, 9, 17, 9}, Case{{3, 1.0f}, 20, 10, 20, 10}, Case{{1, 2.0f}, 5, 3, 5, 3},
                        Case{{1, 1.0f}, 0, 0, 0, 0}, Case{{1, 1.0f}, 0, 30, 0, 0}, Case{{1, 1.0f}, 30, -1, 0, 0}}) {
    zoom(c.z.n, c.z.f);
    g_view.view_width = c.vw;
    g_view.view_height = c.vh;
    const Bytes b = engine(0, 0, W, H);
    int32_t cols, rows;
    written_block(b, cols, rows);
    EXPECT_EQ(cols, c.cols);
    EXPECT_EQ(rows, c.rows);
    // Magnified pixels are repeated from the rectangle's top-left.
    if (c.z.n == 3) {
      EXPECT_EQ(at(b, 19, 9)[2], 6);
    }
  }
}

TEST_F(RenderTest, RefusedZoomsAndRectanglesDrawNothing) {
  use(1, coordinate_plane());
  set_current(1);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    Zoom z;
    Rect r;
  };
  const Case cases[] = {
      {{1, nan}, {0, 0, W, H}},     {{0, -1.0f}, {0, 0, W, H}},  // magnify by 0
      {{-4, -2.0f}, {0, 0, W, H}},  {{1, inf}, {3, 0, W, H}},
      {{-3, 0.0f}, {0, 0, W, H}},  // reduce by 0
      {{1, 1.0f}, {0, 0, 0, H}},    {{1, 1.0f}, {0, 0, W, -2}},  {{1, 1.0f}, {W, 0, 5, 5}},
      {{1, 1.0f}, {0, H, 5, 5}},
  };
  for (const Case& c : cases) {
    zoom(c.z.n, c.z.f);
    const Bytes b = engine(c.r.x, c.r.y, c.r.w, c.r.h);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == kSentinel; }))
        << c.z.n << "/" << c.z.f;
  }
  // A null buffer is not touched.
  MRL_Render(nullptr, kPitch, 0, 0, W, H);
}

TEST_F(RenderTest, ExtremeZoomsAndSizesStayInsideThePageAndTheView) {
  use(1, coordinate_plane());
  set_current(1);
  struct Case {
    Zoom z;
    Rect r;
    int32_t cols, rows, last_x;  // last_x: page column of the last output column
  };
  const Case cases[] = {
      {{INT_MAX, 1.0f}, {7, 3, W, H}, 400, 300, 7},          // n x w beyond 32 bits
      {{100000, 1.0f}, {7, 3, INT_MAX, INT_MAX}, 400, 300, 7},  // x + w beyond 32 bits
      {{1, 1.0f}, {5, 5, INT_MAX, INT_MAX}, W - 5, H - 5, W - 1},
      {{1, 100.0f}, {0, 0, W, H}, 1, 1, 0},     // w below f: one column still
      {{1, 1.0e30f}, {0, 0, W, H}, 0, 0, 0},    // w / f vanishes: x - 1 truncates to -1
      {{0, 1.0e-30f}, {2, 1, W, H}, 400, 300, 2},  // below 1 page pixel a step: repeats
      {{1, 1.1f}, {0, 0, W, H}, 63, 40, 68},
  };
  for (const Case& c : cases) {
    zoom(c.z.n, c.z.f);
    const Bytes b = engine(c.r.x, c.r.y, c.r.w, c.r.h);
    int32_t cols, rows;
    written_block(b, cols, rows);
    EXPECT_EQ(cols, c.cols) << c.z.n << "/" << c.z.f;
    EXPECT_EQ(rows, c.rows) << c.z.n << "/" << c.z.f;
    if (cols > 0) {
      EXPECT_EQ(at(b, cols - 1, 0)[2], c.last_x) << c.z.n << "/" << c.z.f;
    }
  }
}

// ---------------------------------------------------------------------------
// Background, checkerboard and layer stack.

TEST_F(RenderTest, OpaqueWhiteBackgroundIsWhiteAtEveryZoom) {
  use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  set_current(1);
  for (const Zoom& z : kZooms) {
    zoom(z.n, z.f);
    const Bytes b = engine(0, 0, W, H);
    int32_t cols, rows;
    written_block(b, cols, rows);
    ASSERT_GT(cols, 0);
    for (int32_t k = 0; k < rows; ++k)
      for (int32_t j = 0; j < cols; ++j)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(at(b, j, k)[c], 0xFF) << z.n << "/" << z.f;
  }
}

// Expected grey byte of page pixel (X, Y) for a checkerboard of two levels.
uint8_t cell_byte(int32_t X, int32_t Y, uint8_t even, uint8_t odd) {
  return ((X / 32 + Y / 32) % 2 == 0) ? even : odd;
}

TEST_F(RenderTest, CheckerboardCellsFollowPageCoordinatesAtEveryZoom) {
  struct Case {
    const char* what;
    bool background;
    uint16_t opacity;
    uint8_t even, odd;
  };
  // Transparent background pixels still cover the board; at opacity 128 it
  // shows through at about half strength.
  const Case cases[] = {{"nothing listed", false, 256, 0xFF, 0x9F},
                        {"background alpha 0", true, 256, 0xFF, 0xFF},
                        {"background at opacity 128", true, 128, 0xFF, 0xD0}};
  for (const Case& c : cases) {
    for (LayerRecord& r : g_layers.slots) r = LayerRecord{};
    use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0), 0, c.opacity, c.background ? 1 : 0);
    set_current(1);
    for (const Zoom& z : {Zoom{1, 1.0f}, Zoom{3, 1.0f}, Zoom{1, 2.0f}, Zoom{1, 1.25f}}) {
      zoom(z.n, z.f);
      const Bytes b = engine(0, 0, W, H);
      int32_t cols, rows;
      written_block(b, cols, rows);
      for (int32_t k = 0; k < rows; ++k)
        for (int32_t j = 0; j < cols; ++j) {
          // The page pixel shown, for these zooms.
          const int32_t X = z.n > 1 ? j / z.n : static_cast<int32_t>(std::floor(j * z.f));
          const int32_t Y = z.n > 1 ? k / z.n : static_cast<int32_t>(std::floor(k * z.f));
          for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(at(b, j, k)[ch], cell_byte(X, Y, c.even, c.odd)) << c.what << " " << j << "," << k;
        }
    }
  }
}

TEST_F(RenderTest, CustomGreysKeepTheirLow16Bits) {
  use(1, plane(0, 0, 0, 0), 0, 256, 0);
  set_current(1);
  MRL_SetTransCheckerColor(0x12345678, -1);
  EXPECT_EQ(g_checker.grey1, 0x5678);
  EXPECT_EQ(g_checker.grey2, 0xFFFF);
  const Bytes b = engine(0, 0, W, H);
  EXPECT_EQ(at(b, 0, 0)[0], 0xFF);   // even cell: grey 2
  EXPECT_EQ(at(b, 32, 0)[0], 0x56);  // odd cell: grey 1
}

TEST_F(RenderTest, CurrentLayerDecidesWhetherAnythingIsDrawn) {
  Plane& white = plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
  use(1, white);
  use(2, plane(0, 0, 0xFFFF, 0xFFFF), 0, 256, 0);  // hidden, blue
  // Hidden current layer with pixels: the others are drawn.
  set_current(2);
  Bytes b = engine(0, 0, W, H);
  EXPECT_EQ(at(b, 5, 5)[0], 0xFF);
  EXPECT_EQ(at(b, 5, 5)[2], 0xFF);
  // Empty current layer, or none: nothing at all.
  set_current(3);
  b = engine(0, 0, W, H);
  EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == kSentinel; }));
  g_layers.current = nullptr;
  b = engine(0, 0, W, H);
  EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == kSentinel; }));
}

TEST_F(RenderTest, LayersNotOfThePageSizeAreSkipped) {
  use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  Plane small(size_t{10} * 10 * 4, 0);  // opaque black, 10 x 10
  for (size_t i = 3; i < small.size(); i += 4) small[i] = 0xFFFF;
  LayerRecord& r = g_layers.slots[2];
  r.pixels = small.data();
  r.width = r.height = 10;
  r.row_stride = 40;
  r.visible = 1;
  r.opacity = 256;
  set_current(2);
  // The page-sized paint layer over a wrongly sized current layer shows over
  // the nearest listed layer below, like over a hidden one.
  Plane& paint = plane(0, 0xFF00, 0, 0);
  paint[(size_t(3) * W + 60) * 4 + 3] = 0xFFFF;
  use_paint(paint, 0, 256, 255);
  // A wrongly sized trace layer is not read either.
  g_layers.slots[0] = r;
  g_brush.tracing = 1;
  const Bytes b = engine(0, 0, W, H);
  EXPECT_EQ(at(b, 60, 3)[1], 0xFF);
  EXPECT_EQ(at(b, 60, 3)[2], 0x00);
  EXPECT_EQ(at(b, 61, 3)[2], 0xFF);  // white: no black square, no trace
  EXPECT_EQ(at(b, 2, 2)[2], 0xFF);
}

TEST_F(RenderTest, LayerMaskScalesTheLayerBelowOnly) {
  use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  Plane& red = plane(0xFF00, 0, 0, 0xFFFF);
  use(2, red);
  Plane& mask = plane(0, 0, 0, 0);  // transparent: no effect
  auto set_mask = [&](int32_t x, uint16_t grey, uint16_t alpha) {
    uint16_t* p = &mask[(size_t(0) * W + x) * 4];
    p[0] = p[1] = p[2] = grey;
    p[3] = alpha;
  };
  set_mask(1, 0, 0xFFFF);       // black: red contributes nothing
  set_mask(2, 0x8000, 0xFFFF);  // mid grey: about half
  set_mask(3, 0xFFFF, 0x10);    // white, barely there: still a mask
  use(3, mask, kModeLayerMask);
  set_current(2);
  const Bytes b = engine(0, 0, 4, 1);
  auto rgb = [&](int32_t j) { return std::vector<int>{at(b, j, 0)[2], at(b, j, 0)[1], at(b, j, 0)[0]}; };
  EXPECT_EQ(rgb(0), (std::vector<int>{0xFF, 0x00, 0x00}));
  EXPECT_EQ(rgb(1), (std::vector<int>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(rgb(2)[0], 0xFF);
  EXPECT_NEAR(rgb(2)[1], 0x7F, 1);
  EXPECT_EQ(rgb(3)[1], 0x00);
  // Directly above the listed background it changes nothing.
  g_layers.slots[2] = LayerRecord{};
  g_layers.slots[2] = g_layers.slots[3];
  g_layers.slots[3] = LayerRecord{};
  set_current(1);
  const Bytes c = engine(0, 0, 4, 1);
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(at(c, j, 0)[1], 0xFF);
}

TEST_F(RenderTest, ColourModesOverNothingResetToTheCheckerboard) {
  for (const int32_t mode : {20, 21, 27, 28}) {
    for (LayerRecord& r : g_layers.slots) r = LayerRecord{};
    use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 0, 256, 0);  // hidden background
    Plane& lower = plane(0, 0, 0, 0);
    lower[3] = 0xFFFF;  // pixel (0, 0) opaque black, the rest empty
    lower[4 * 32 + 3] = 0xFFFF;
    use(2, lower);
    use(3, plane(0x8000, 0x8000, 0x8000, 0xFFFF), mode);
    set_current(2);
    const Bytes b = engine(0, 0, W, 1);
    EXPECT_EQ(at(b, 1, 0)[0], 0xFF) << mode;   // even cell, over nothing
    EXPECT_EQ(at(b, 33, 0)[0], 0x9F) << mode;  // odd cell
    EXPECT_LT(at(b, 0, 0)[0], 0x9F) << mode;   // over the black pixel it blends
    EXPECT_LT(at(b, 32, 0)[0], 0x9F) << mode;
  }
}

TEST_F(RenderTest, NearlyOpaqueNormalIsOpaqueOnlyOverSomething) {
  use(1, plane(0, 0, 0, 0xFFFF), 0, 256, 0);  // hidden
  use(2, plane(0xA000, 0xA000, 0xA000, 0xFF00));
  set_current(2);
  Bytes b = engine(32, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[0], 0x9F);  // own alpha kept: the odd cell shows faintly
  g_layers.slots[1].visible = 1;
  b = engine(32, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[0], 0xA0);  // made opaque: no board
}

TEST_F(RenderTest, BlendedStackMatchesKnownValues) {
  // Normal half-alpha red over white, and Multiply of mid grey, as the merge
  // gives them, reach the screen through the float accumulation.
  use(1, plane(0xFF00, 0xFF00, 0xFF00, 0xFFFF));
  use(2, plane(0xFF00, 0, 0, 0x8000));
  set_current(2);
  Bytes b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[2], 0xFF);
  EXPECT_EQ(at(b, 0, 0)[1], 0x7F);
  EXPECT_EQ(at(b, 0, 0)[0], 0x7F);
  use(2, plane(0x7F80, 0x7F80, 0x7F80, 0xFFFF), kModeMultiply);
  b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[0], 0x7F);
}

// ---------------------------------------------------------------------------
// Paint layer, trace layer and mask tint.

TEST_F(RenderTest, PaintLayerShowsAtThePaintPosition) {
  use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  Plane& half = plane(0, 0, 0xFF00, 0xFFFF);
  use(2, plane(0, 0, 0, 0));                // empty
  use(3, half, 0, 128);                     // blue at half opacity
  use(4, plane(0, 0, 0, 0));                // empty, above
  Plane& stroke = plane(0xFF00, 0, 0, 0);
  stroke[3] = 0xFFFF;  // a red stroke at (0, 0)
  use_paint(stroke, 0, 256, 255);
  struct Case {
    const char* what;
    int32_t current;
    uint8_t visible3;
    int red, blue;  // bytes at (0, 0)
  };
  const Case cases[] = {
      // Merged into the current layer's pixel first, so seen through its opacity.
      {"current listed", 3, 1, 0xFF, 0x7F},
      // Current hidden: shown over the nearest listed layer below it.
      {"current hidden", 3, 0, 0xFF, 0x00},
      {"current above", 4, 1, 0xFF, 0x00},
      // Slot 2 is below the blue layer: the blue covers the stroke by half.
      {"current below", 2, 1, 0x7F, 0x80},
  };
  for (const Case& c : cases) {
    g_layers.slots[3].visible = c.visible3;
    set_current(c.current);
    const Bytes b = engine(0, 0, 2, 1);
    EXPECT_NEAR(at(b, 0, 0)[2], c.red, 1) << c.what;
    EXPECT_NEAR(at(b, 0, 0)[0], c.blue, 1) << c.what;
    // No stroke there (at the paint position a transparent pixel is blended, not
    // skipped, so the white may come back one unit lower).
    EXPECT_NEAR(at(b, 1, 0)[2], c.visible3 ? 0x7F : 0xFF, 1) << c.what;
  }
  // Nothing listed below a hidden current layer: the stroke is not shown.
  g_layers.slots[1].visible = 0;
  g_layers.slots[2].visible = 0;
  g_layers.slots[3].visible = 0;
  set_current(3);
  const Bytes b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[0], 0xFF);  // checkerboard, even cell
  EXPECT_EQ(at(b, 0, 0)[1], 0xFF);
}

TEST_F(RenderTest, PaintLayerUsesStrengthAndTheAlphaLocks) {
  use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 0, 256, 0);  // hidden
  use(2, plane(0xFF00, 0xFF00, 0xFF00, 0x8000));              // half-transparent white
  set_current(2);
  use_paint(plane(0, 0, 0, 0xFFFF), 0, 256, 255);  // opaque black stroke everywhere
  // Unlocked: the stroke makes the pixel opaque black.
  Bytes b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[0], 0x00);
  // Locked (layer or global): the layer's alpha stays, so the board shows through.
  g_layers.slots[2].lock_alpha = 1;
  b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[0], 0x7F);
  g_layers.slots[2].lock_alpha = 0;
  g_brush.alpha_locked = 1;
  EXPECT_EQ(engine(0, 0, 1, 1)[0], 0x7F);
  g_brush.alpha_locked = 0;
  // Strength 0 leaves (0 + 1) x alpha >> 8: a faint stroke only.
  g_layers.paint.strength = 0;
  EXPECT_GE(engine(0, 0, 1, 1)[0], 0xFD);
}

TEST_F(RenderTest, TracingAveragesWithTheTraceLayerBeforeTheBoard) {
  use(1, plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  Plane& trace = plane(0, 0x8000, 0, 0);  // its alpha is not read
  use(kTraceSlot, trace, 0, 256, 0);      // nor its visible flag
  set_current(1);
  g_brush.tracing = 1;
  Bytes b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[2], 0x7F);
  EXPECT_EQ(at(b, 0, 0)[1], 0xBF);
  // Over a transparent composite the board, applied after the mean, hides the trace.
  g_layers.slots[1].visible = 0;
  b = engine(0, 0, 1, 1);
  EXPECT_EQ(at(b, 0, 0)[1], 0xFF);
  EXPECT_EQ(at(b, 0, 0)[2], 0xFF);
  g_brush.tracing = 0;
  g_layers.slots[1].visible = 1;
  EXPECT_EQ(engine(0, 0, 1, 1)[2], 0xFF);
}

TEST_F(RenderTest, MaskTintCoversHalfOrAllOfTheColour) {
  Plane& bg = plane(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
  bg[4] = bg[5] = bg[6] = 0x8000;  // (1, 0) mid grey
  use(1, bg);
  set_current(1);
  Plane& mask = plane(0, 0, 0, 0);
  mask.assign(size_t{W} * H, 0);       // fully protected
  mask[1] = 0xFFFF;                    // (1, 0) fully paintable
  g_mask.mask = mask.data();
  g_mask.enabled = 1;
  g_mask.displayed = 1;
  struct Case {
    int32_t solid;
    Zoom z;
    int r, gb;         // bytes at page (0, 0)
    int r1, gb1;       // at page (1, 0)
  };
  const Case cases[] = {
      {0, {1, 1.0f}, 0xFF, 0x7F, 0x80, 0x80},  // 0xFFFF shows the plain bytes at 1:1
      {1, {1, 1.0f}, 0xFE, 0x00, 0x80, 0x80},
      {0, {2, 1.0f}, 0xFF, 0x7F, 0x7F, 0x7F},  // elsewhere it goes through the tint
      {1, {2, 1.0f}, 0xFE, 0x00, 0x7F, 0x7F},
  };
  for (const Case& c : cases) {
    set_mask_options(255, 0, 0, 255, 0, 0, c.solid);
    zoom(c.z.n, c.z.f);
    const Bytes b = engine(0, 0, 2, 1);
    const int32_t j1 = c.z.n;  // first output column of page (1, 0)
    EXPECT_EQ(at(b, 0, 0)[2], c.r) << c.solid << "/" << c.z.n;
    EXPECT_EQ(at(b, 0, 0)[1], c.gb) << c.solid << "/" << c.z.n;
    EXPECT_EQ(at(b, 0, 0)[0], c.gb) << c.solid << "/" << c.z.n;
    EXPECT_EQ(at(b, j1, 0)[2], c.r1) << c.solid << "/" << c.z.n;
    EXPECT_EQ(at(b, j1, 0)[1], c.gb1) << c.solid << "/" << c.z.n;
  }
  zoom(1, 2.0f);  // reducing: page (1, 0) shown first
  EXPECT_EQ(engine(1, 0, 2, 1)[2], 0x7F);
  // Cells choose the colour: second for even cells, first for odd ones.
  set_mask_options(0, 0, 255, 0, 255, 0, 1);
  zoom(1, 1.0f);
  const Bytes b = engine(0, 0, W, 1);
  EXPECT_EQ(at(b, 0, 0)[1], 0xFE);   // green
  EXPECT_EQ(at(b, 32, 0)[0], 0xFE);  // blue
  // Not shown unless both enabled and displayed.
  g_mask.displayed = 0;
  EXPECT_EQ(engine(0, 0, 1, 1)[0], 0xFF);
}

// ---------------------------------------------------------------------------
// View state setters.

TEST_F(RenderTest, SettersStoreTheirValues) {
  MRL_SetScale(3, 2.5f);
  MRL_SetViewSize(640, 480);
  MRL_SetOffset(-7, 9);
  MRL_SetAOI(1, 2, 3, 4);
  EXPECT_EQ(g_view.int_zoom, 3);
  EXPECT_EQ(g_view.float_zoom, 2.5f);
  EXPECT_EQ(g_view.view_width, 640);
  EXPECT_EQ(g_view.view_height, 480);
  EXPECT_EQ(g_view.offset_x, -7);
  EXPECT_EQ(g_view.offset_y, 9);
  EXPECT_EQ((std::vector<int32_t>{g_view.aoi[0], g_view.aoi[1], g_view.aoi[2], g_view.aoi[3]}),
            (std::vector<int32_t>{1, 2, 3, 4}));
  const ViewState before = g_view;
  const TransCheckerColor greys = g_checker;
  MRL_SetGridSpacing(12);
  MRL_UpdateFade(-1);
  EXPECT_EQ(std::memcmp(&before, &g_view, sizeof before), 0);
  EXPECT_EQ(greys.grey1, g_checker.grey1);
  EXPECT_EQ(greys.grey2, g_checker.grey2);
}

TEST_F(RenderTest, SetGridBlursTheCurrentLayerOncePerCall) {
  MRL_IPLInit("");
  Plane& p = plane(0, 0, 0, 0);
  uint16_t* centre = &p[(size_t(20) * W + 30) * 4];
  centre[0] = centre[1] = centre[2] = centre[3] = 0xFFFF;
  use(2, p);
  const Plane before = p;
  // No current layer: nothing happens.
  MRL_SetGrid(0);
  EXPECT_TRUE(p == before);
  set_current(2);
  MRL_SetGrid(7);
  const Plane once = p;
  EXPECT_LT(once[(size_t(20) * W + 30) * 4 + 3], 0xFFFF);
  EXPECT_GT(once[(size_t(20) * W + 33) * 4 + 3], 0);  // spread over the radius
  EXPECT_EQ(once[(size_t(0) * W + 0) * 4 + 3], 0);
  MRL_SetGrid(7);
  EXPECT_FALSE(p == once);
  EXPECT_LT(p[(size_t(20) * W + 30) * 4 + 3], once[(size_t(20) * W + 30) * 4 + 3]);
}

}  // namespace

}  // namespace render_test
