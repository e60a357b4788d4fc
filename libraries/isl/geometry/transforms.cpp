// The library-wide transform list and its process, with the shifting
// transforms (offset, frosting, bump-map displacement). Processing maps each
// destination pixel back through the list (last added first) and samples the
// source there with the shared resampler.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "libraries/isl/geometry/backward_map.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/common/parallel_rows.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/geometry/warp_rows.h"

namespace isl {
namespace {

// A function-local static, built on first use, shared by every add, clear and process call.
std::vector<std::unique_ptr<Transform>>& transforms() {
  static std::vector<std::unique_ptr<Transform>> list;
  return list;
}

// A no-op entry. identity() returning true lets the process step drop it from the active list,
// while the add call still appends one entry.
class IdentityTransform final : public Transform {
 public:
  void map(int64_t, double*, double*, uint8_t*) const override {}
  bool identity() const override { return true; }
};

// v moved into [0, n).
double wrap_coord(double v, double n) {
  // fmod keeps the sign of v, so a negative remainder is shifted up by n (v = -1, n = 10 gives 9).
  // If r is a tiny negative, r + n can round to exactly n; that case is mapped to 0.
  double r = std::fmod(v, n);
  if (r < 0) r += n;
  return r >= n ? 0.0 : r;
}

}  // namespace

void clear_transforms() { transforms().clear(); }

int32_t add_transform(std::unique_ptr<Transform> t) {
  transforms().push_back(std::move(t));
  return 1;
}

int32_t add_identity() { return add_transform(std::make_unique<IdentityTransform>()); }

bool transform_size_ok(int32_t w, int32_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

}  // namespace isl

extern "C" {

int32_t is5_ClearAllTransforms(void) {
  isl::clear_transforms();
  return 1;
}

// Wrap modes by low byte: 0 none, 2 x only, 3 y only, any other both.
int32_t is5_AddOffsetTransform(int32_t w, int32_t h, double dx, double dy, int32_t wrap) {
  // A bad size adds nothing and returns 0. A non-finite offset still adds an entry, an identity,
  // and returns 1.
  if (!isl::transform_size_ok(w, h)) return 0;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return isl::add_identity();
  const int32_t mode = wrap & 0xFF;
  // Example: wrap = 0x102 gives mode 2, so wrap_x is true and wrap_y false. Mode 1 wraps both
  // axes.
  const bool wrap_x = mode != 0 && mode != 3, wrap_y = mode != 0 && mode != 2;
  if (dx == 0 && dy == 0) return isl::add_identity();

  class Offset final : public isl::Transform {
   public:
    Offset(double dx, double dy, double w, double h, bool wx, bool wy)
        : dx_(dx), dy_(dy), w_(w), h_(h), wx_(wx), wy_(wy) {}
    // Destination (x, y) samples the source at (x - dx, y - dy), so content moves by +dx, +dy.
    // With dx = 3 and w = 10, x = 1 maps to -2 and wraps to 8. The flags ask the sampler to wrap
    // that axis as well.
    void map(int64_t n, double* x, double* y, uint8_t* flags) const override {
      for (int64_t i = 0; i < n; ++i) {
        x[i] -= dx_;
        y[i] -= dy_;
        if (wx_) { x[i] = isl::wrap_coord(x[i], w_); flags[i] |= isl::kWrapX; }
        if (wy_) { y[i] = isl::wrap_coord(y[i], h_); flags[i] |= isl::kWrapY; }
      }
    }

   private:
    double dx_, dy_, w_, h_;
    bool wx_, wy_;
  };
  return isl::add_transform(std::make_unique<Offset>(dx, dy, w, h, wrap_x, wrap_y));
}

int32_t is5_AddRandomTransform(int32_t w, int32_t h, double amount) {
  if (!isl::transform_size_ok(w, h)) return 0;
  // The negated comparison also rejects NaN.
  if (!(amount >= 1.0)) return isl::add_identity();  // NaN, negative, below one pixel
  // Clamping to kMaxSide keeps the cast in range. Truncation gives whole pixels: amount 2.7 gives
  // n = 2, span 5, shifts -2..2.
  const int64_t n = static_cast<int64_t>(std::min(amount, static_cast<double>(isl::kMaxSide)));
  const uint64_t span = static_cast<uint64_t>(2 * n + 1);
  return isl::add_point_transform([n, span](double& x, double& y) {
    // A fixed integer hash of the pixel's position picks its source.
    const uint64_t px = static_cast<uint64_t>(isl::detail::floor_index(x + 0.5));
    const uint64_t py = static_cast<uint64_t>(isl::detail::floor_index(y + 0.5));
    // The shift depends only on the rounded position, so each call gives the same result. x uses k
    // % span and y uses the upper 32 bits, each minus n, giving -n..n.
    uint64_t k = px * 0x9E3779B97F4A7C15ull ^ (py + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    k ^= k >> 31;
    k *= 0xBF58476D1CE4E5B9ull;
    k ^= k >> 29;
    x += static_cast<double>(static_cast<int64_t>(k % span) - n);
    y += static_cast<double>(static_cast<int64_t>((k >> 32) % span) - n);
  });
}

int32_t is5_AddBumpMapDisplacementTransform(int32_t w, int32_t h, double strength,
                                            const uint8_t* map, int32_t map_w, int32_t map_h) {
  if (!isl::transform_size_ok(w, h)) return 0;
  // The map must be a valid single-channel plane whose row length is map_w. A zero or non-finite
  // strength adds an identity entry instead.
  if (!isl::plane_ok(map, map_w, map_h, 1, map_w)) return 0;
  if (!std::isfinite(strength) || strength == 0) return isl::add_identity();

  class BumpMap final : public isl::Transform {
   public:
    // The map is copied into map_, so the caller's buffer need not outlive this call.
    BumpMap(double strength, const uint8_t* map, int64_t mw, int64_t mh)
        : k_(strength / 255.0), map_(map, map + mw * mh), mw_(mw), mh_(mh) {}
    void map(int64_t n, double* x, double* y, uint8_t*) const override {
      for (int64_t i = 0; i < n; ++i) {
        // The map repeats over larger images; its slope is the central
        // difference (one-sided at the map's own edges).
        int64_t mx = isl::detail::floor_index(x[i] + 0.5) % mw_;
        // C++ % keeps the sign of the dividend, so a negative index is brought into range below:
        // -1 % mw + mw = mw - 1.
        int64_t my = isl::detail::floor_index(y[i] + 0.5) % mh_;
        if (mx < 0) mx += mw_;
        if (my < 0) my += mh_;
        const uint8_t* m = map_.data();
        const int64_t xl = mx > 0 ? mx - 1 : mx, xr = mx + 1 < mw_ ? mx + 1 : mx;
        const int64_t yu = my > 0 ? my - 1 : my, yd = my + 1 < mh_ ? my + 1 : my;
        // The difference spans 2 pixels inside the map and 1 at its edges. With neighbours 10 and
        // 50, gx = 20; strength 51 makes k_ = 0.2, a shift of 4 pixels.
        const double gx = xr > xl ? (double(m[my * mw_ + xr]) - m[my * mw_ + xl]) / double(xr - xl) : 0.0;
        const double gy = yd > yu ? (double(m[yd * mw_ + mx]) - m[yu * mw_ + mx]) / double(yd - yu) : 0.0;
        x[i] += k_ * gx;
        y[i] += k_ * gy;
      }
    }

   private:
    double k_;  // strength per grey level
    std::vector<uint8_t> map_;
    int64_t mw_, mh_;
  };
  return isl::add_transform(std::make_unique<BumpMap>(strength, map, map_w, map_h));
}

int32_t is5_TransformProcess(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                             int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t mode,
                             uint32_t background, uint32_t) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row) || !isl::plane_ok(dst, w, h, bpp, dst_row)) return 0;
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst,
                    isl::plane_span(w, h, bpp, dst_row)))
    return 0;
  const auto& list = isl::transforms();
  // An empty list fails without writing dst.
  if (list.empty()) return 0;
  std::vector<const isl::Transform*> active;
  // Row scratch for every thread, allocated before the parallel loop; without
  // it the call fails and dst stays as it was.
  const int32_t threads = par::threads_for(h, w, isl::kPixelGrain);
  std::vector<double> xs, ys;
  std::vector<uint8_t> fl;
  try {
    for (const auto& t : list)
      if (!t->identity()) active.push_back(t.get());
    xs.resize(size_t(threads) * size_t(w));
    ys.resize(xs.size());
    fl.resize(xs.size());
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // If every entry is an identity, rows are copied unchanged.
  if (active.empty()) {
    for (int64_t y = 0; y < h; ++y) std::memcpy(dst + y * dst_row, src + y * src_row, size_t(w) * size_t(bpp));
    return 1;
  }
  uint8_t bg[4];
  // Byte c of the background comes from bits 8c..8c+7. The memcpy below builds bg32 from those
  // bytes in the same memory order.
  for (int c = 0; c < 4; ++c) bg[c] = uint8_t(background >> (8 * c));
  const bool smooth = mode != 0;
  const isl::SourcePlane plane{src, w, h, bpp, src_row};
  const isl::LaneKernels& k = isl::lanes();
  // The lanes gather four-byte pixels with 32-bit byte offsets.
  const bool lanes4 = bpp == 4 && isl::plane_span(w, h, 4, src_row) < (uint64_t(1) << 31);
  uint32_t bg32;
  std::memcpy(&bg32, bg, 4);

  par::for_ranges(h, threads, [&](int64_t y_begin, int64_t y_end, int32_t slot) {
    for (int64_t y = y_begin; y < y_end; ++y) {
      const size_t base = size_t(slot) * size_t(w);
      double* px = xs.data() + base;
      double* py = ys.data() + base;
      uint8_t* pf = fl.data() + base;
      for (int64_t x = 0; x < w; ++x) {
        px[x] = double(x);
        py[x] = double(y);
        pf[x] = 0;
      }
      // Reverse order: the last-added transform maps first. Flags are cleared before each call, so
      // only wrap flags from the final call (the first-added active transform) survive.
      for (size_t i = active.size(); i-- > 0;) {
        std::memset(pf, 0, size_t(w));
        active[i]->map(w, px, py, pf);
      }
      uint8_t* out = dst + y * dst_row;
      // Rows without a wrapping axis go through the lanes.
      if (lanes4 && std::find_if(pf, pf + w, [](uint8_t f) { return f != 0; }) == pf + w) {
        k.sample_points4(src, w, h, src_row, bg32, px, py, w, smooth, out);
        continue;
      }
      for (int64_t x = 0; x < w; ++x) {
        uint8_t* o = out + x * bpp;
        // A wrapped axis wraps; the other axis fills outside the source with the background.
        const isl::Edges e{(pf[x] & isl::kWrapX) ? isl::Edge::kWrap : isl::Edge::kBackground,
                           (pf[x] & isl::kWrapY) ? isl::Edge::kWrap : isl::Edge::kBackground};
        isl::sample_or_background(plane, px[x], py[x], e, smooth, bg, o);
      }
    }
  });
  return 1;
}

int32_t ISE3ClearAllTransforms(void) { return is5_ClearAllTransforms(); }

int32_t ISE3AddOffsetTransform(int32_t w, int32_t h, double dx, double dy, int32_t wrap) {
  return is5_AddOffsetTransform(w, h, dx, dy, wrap);
}

// Takes bpp after dst_row and passes 0 for the trailing unnamed parameter.
int32_t ISE3TransformProcess(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                             int32_t dst_row, int32_t bpp, int32_t mode, uint32_t background) {
  return is5_TransformProcess(src, w, h, bpp, src_row, dst, dst_row, mode, background, 0);
}

}  // extern "C"
