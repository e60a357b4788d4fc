/*
 * Builds the list of peer cases and the timing helpers the table uses. Every case is a set of
 * closures over shared, lazily made data: the test pictures, one engine page resized on demand,
 * the buffers in `buf()`, the mazes and the merge planes, so no closure allocates a full picture
 * while it is timed. A case's `before` sets up the engine page untimed, and `best_ms` runs it
 * ahead of every timed call. `cases()` starts libvips once before the first case is made, and
 * `set_threads` sets the same thread count on the engine's pool, OpenCV and libvips, so one pass
 * compares like with like.
 */
#include "peer_cases.h"

#include <pixman.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_support.h"
#include "morlith.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/fills.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/sharpen_effects.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/warp.h"
#include "platform/threads/parallel.h"

namespace peers {
namespace {

// The named filters, the kernels, the resize and the quarter turn run on this size.
constexpr int32_t kW = 2000, kH = 1500;   // the filters
constexpr int32_t kBW = 4000, kBH = 3000; // the warp, fill and merge

using Bytes = std::vector<uint8_t>;

const Bytes& picture() { return bench::shapes_under_noise(kW, kH, 4, bench::Alpha::noisy); }
const Bytes& big_picture() { return bench::shapes_under_noise(kBW, kBH, 4, bench::Alpha::noisy); }

// Wraps the bytes without copying, so OpenCV reads the shared picture in place; the const_cast is
// needed because cv::Mat takes a non-const pointer, and the peers only read it.
cv::Mat mat(const Bytes& b, int32_t w, int32_t h, int type = CV_8UC4) {
  return cv::Mat(h, w, type, const_cast<uint8_t*>(b.data()));
}

// One engine page at a time: made again when another size is asked for.
void page(int32_t w, int32_t h) {
  // The size of the page that exists now; 0 x 0 until the first call, so the first call always
  // builds.
  static int32_t pw = 0, ph = 0;
  if (pw == w && ph == h) return;
  // The filter buffers are freed before the image is deleted and allocated after the new layer is
  // current, so they match the page's size.
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, w, h, 16, 0);
  MRL_CreateLayer(3, w, h);
  MRL_SetLayer(3);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  pw = w;
  ph = h;
}

// The filter page with the picture loaded (the load untimed).
void fresh_filter_page() {
  page(kW, kH);
  MRL_LoadRGBA32(picture().data(), kW * 4, 0);
}

// Passes the filter's name and up to four slider values to the engine; every other slot is zero
// and the text argument is empty.
void named(const char* name, int32_t s1, int32_t s2 = 0, int32_t s3 = 0, int32_t s4 = 0) {
  MRL_IPLImageProcess(0, name, 1, s1, s2, s3, s4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
}

// A libvips operation on a memory image of the picture, evaluated into memory.
template <class Op>
void vips_run(const Bytes& b, int32_t w, int32_t h, Op op) {
  // The image refers to the bytes without copying, so `b` must stay alive until `in` is
  // unreferenced.
  VipsImage* in = vips_image_new_from_memory(b.data(), b.size(), w, h, 4, VIPS_FORMAT_UCHAR);
  VipsImage* out = nullptr;
  // A nonzero return or a null output skips the evaluation; the input is unreferenced either way.
  if (op(in, &out) == 0 && out) {
    size_t n = 0;
    // libvips evaluates lazily, so writing to memory forces the whole operation to run inside the
    // timing; the buffer is freed at once.
    g_free(vips_image_write_to_memory(out, &n));
    g_object_unref(out);
  }
  g_object_unref(in);
}

struct Buffers {
  // Sized for the 4000 x 3000 picture, so one buffer also holds the 2000 x 1500 results, the 200 %
  // resize (4000 x 3000) and the quarter turn.
  Bytes dst = Bytes(size_t(kBW) * kBH * 4);
  // A copy of the picture that some kernels work on, so the shared picture is never written.
  Bytes work = picture();
  Bytes rgb24, rgb24_dst;
  cv::Mat cv_dst, cv_tmp;
  Buffers() {
    rgb24.resize(size_t(kW) * kH * 3);
    rgb24_dst.resize(rgb24.size());
    // Copies the first three bytes of each four-byte pixel, dropping alpha, so the RGB24 kernel
    // sees the same colours as the RGBA peers.
    for (size_t i = 0, j = 0; i < picture().size(); i += 4, j += 3) std::memcpy(&rgb24[j], &picture()[i], 3);
  }
};
// Made on first use, which is why `measure` makes one untimed run of each function before timing
// it.
Buffers& buf() {
  static Buffers b;
  return b;
}

// ---- the flood fill's maze: a one-pixel corridor winding through every other row
Bytes maze(int channels) {
  Bytes img(size_t(kBW) * kBH * size_t(channels));
  for (int32_t y = 0; y < kBH; ++y)
    for (int32_t x = 0; x < kBW; ++x) {
      // Odd rows are walls with a single gap, at the right end when y % 4 == 1 and at the left end
      // when y % 4 == 3; even rows are open. From (0, 0) the fill runs right along row 0, down
      // through (3999, 1), left along row 2, down through (0, 3), and so on over the whole page.
      const bool wall = (y % 2 == 1) && !(y % 4 == 1 ? x == kBW - 1 : x == 0);
      uint8_t* p = &img[(size_t(y) * kBW + size_t(x)) * size_t(channels)];
      // Open cells are 200 and walls 20 in each colour channel, with alpha opaque when there are
      // four channels.
      p[0] = p[1] = p[2] = wall ? 20 : 200;
      if (channels == 4) p[3] = 255;
    }
  return img;
}

// ---- the merge: strokes of soft discs over an opaque layer, 16-bit
struct MergePlanes {
  std::vector<uint16_t> src, dst;
  Bytes src8, dst8;  // the same as premultiplied 8-bit ARGB for pixman
  MergePlanes() : src(size_t(kBW) * kBH * 4), dst(src.size()), src8(src.size()), dst8(src.size()) {
    const Bytes& pic = big_picture();
    for (int32_t y = 0; y < kBH; ++y)
      for (int32_t x = 0; x < kBW; ++x) {
        const size_t i = (size_t(y) * kBW + size_t(x)) * 4;
        // The disc pattern repeats every 400 pixels, each disc centred at (200, 200) within its
        // tile.
        const double dx = x % 400 - 200.0, dy = y % 400 - 200.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        // Fully opaque within 90 pixels of the centre, clear beyond 120, and linear between: at r
        // = 105, a = (120 - 105) / 30 = 0.5.
        const double a = r <= 90.0 ? 1.0 : r >= 120.0 ? 0.0 : (120.0 - r) / 30.0;
        for (int c = 0; c < 3; ++c) {
          // Each 8-bit channel goes to the high byte of the 16-bit sample; the destination takes
          // the channels in reverse order, so it differs from the source.
          src[i + size_t(c)] = uint16_t(pic[i + size_t(c)] << 8);
          dst[i + size_t(c)] = uint16_t(pic[i + size_t(2 - c)] << 8);
        }
        src[i + 3] = uint16_t(a * 65535.0);
        dst[i + 3] = 0xFFFF;
        const auto a8 = uint32_t(a * 255.0);
        // Alpha goes in the top byte; channel c is shifted by 16 - 8c, so channel 0 lands in bits
        // 16 to 23, channel 2 in bits 0 to 7, and each is scaled by a8 / 255.
        uint32_t s = a8 << 24, d = 0xFFu << 24;
        for (int c = 0; c < 3; ++c) {
          s |= (pic[i + size_t(c)] * a8 / 255u) << (16 - 8 * c);
          d |= uint32_t(pic[i + size_t(2 - c)]) << (16 - 8 * c);
        }
        std::memcpy(&src8[i], &s, 4);
        std::memcpy(&dst8[i], &d, 4);
      }
  }
};
MergePlanes& merge_planes() {
  static MergePlanes m;
  return m;
}

// The spin and ripple maps as a user of cv::remap writes them: the same point
// functions as the transforms, in float, rows over OpenCV's threads.
template <class F>
void remap_with(const Bytes& src, F point) {
  // Static, so both maps are allocated once and shared by spin and ripple; they are filled again
  // on every call, so building the maps is part of the peer's time.
  static cv::Mat mx(kBH, kBW, CV_32F), my(kBH, kBW, CV_32F);
  cv::parallel_for_(cv::Range(0, kBH), [&](const cv::Range& r) {
    for (int y = r.start; y < r.end; ++y) {
      float* px = mx.ptr<float>(y);
      float* py = my.ptr<float>(y);
      // `point` gives, for each destination pixel, the source position that cv::remap samples.
      for (int x = 0; x < kBW; ++x) point(float(x), float(y), px[x], py[x]);
    }
  });
  cv::remap(mat(src, kBW, kBH), buf().cv_dst, mx, my, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
}

constexpr float kCx = (kBW - 1) / 2.0f, kCy = (kBH - 1) / 2.0f;

// Rotates by an angle that falls off with the square of the distance from the centre: at the
// centre the full 120 degrees, at r = 1000 the ease is 0.5 and the angle 30 degrees, and from r =
// 2000 on, points stay where they are.
void spin_point(float x, float y, float& sx, float& sy) {
  const float dx = x - kCx, dy = y - kCy, r2 = dx * dx + dy * dy, radius = 2000.0f;
  if (r2 >= radius * radius) {
    sx = x;
    sy = y;
    return;
  }
  const float ease = 1.0f - std::sqrt(r2) / radius;
  const float a = 120.0f * 3.14159265f / 180.0f * ease * ease, c = std::cos(a), s = std::sin(a);
  sx = kCx + dx * c - dy * s;
  sy = kCy + dx * s + dy * c;
}

void ripple_point(float x, float y, float& sx, float& sy) {
  const float dx = x - kCx, dy = y - kCy, r = std::sqrt(dx * dx + dy * dy), radius = 2000.0f;
  sx = x;
  sy = y;
  // The check on r == 0 avoids dividing by zero at the centre, which stays in place.
  if (r >= radius || r == 0) return;
  // Displaces radially by 20 sin(2 pi r / 40), tapered by 1 - r / 2000. At r = 10 the sine is 1
  // and the taper 0.995, so k = (10 + 19.9) / 10 = 2.99.
  const float k = (r + 20.0f * std::sin(2.0f * 3.14159265f * r / 40.0f) * (1.0f - r / radius)) / r;
  sx = kCx + dx * k;
  sy = kCy + dy * k;
}

void our_transform(int32_t (*add)()) {
  // The transform list is cleared first, so each run processes exactly the one transform `add`
  // puts on it.
  is5_ClearAllTransforms();
  add();
  is5_TransformProcess(big_picture().data(), kBW, kBH, 4, kBW * 4, buf().dst.data(), kBW * 4, 2, 0, 0);
}

std::vector<Case> make_cases() {
  std::vector<Case> v;
  const Bytes& pic = picture();
  auto cvin = [&] { return mat(pic, kW, kH); };

  for (int sigma : {2, 20}) {
    Case c;
    c.name = "\"Gaussian Blur\" sigma " + std::to_string(sigma);
    c.named = true;
    c.before = fresh_filter_page;
    // Each sigma is paired with a fixed slider value for the named filter; the kernel receives the
    // sigma itself.
    const int32_t slider = sigma == 2 ? 35 : 485;
    c.ours = [slider] { named("Gaussian Blur", slider); };
    c.kernel = [sigma, &pic] {
      is5_GaussianBlurImage(pic.data(), kW, kH, 4, kW * 4, buf().dst.data(), kW * 4, sigma, 271);
    };
    c.opencv = [=] { cv::GaussianBlur(cvin(), buf().cv_dst, cv::Size(), sigma); };
    c.vips = [=, &pic] {
      vips_run(pic, kW, kH, [=](VipsImage* in, VipsImage** out) { return vips_gaussblur(in, out, double(sigma), nullptr); });
    };
    c.peer_note = "cv::GaussianBlur (kernel size from sigma); vips_gaussblur";
    v.push_back(c);
  }
  for (int size : {3, 9}) {
    Case c;
    c.name = "\"Median\" " + std::to_string(size);
    c.named = true;
    c.before = fresh_filter_page;
    // The slider is the window size times 50: a window of 3 gives 150, one of 9 gives 450.
    c.ours = [size] { named("Median", size * 50); };
    c.kernel = [size, &pic] { ISE3MedianCutImage(pic.data(), kW, kH, buf().dst.data(), 4, kW * 4, kW * 4, size, 15); };
    c.opencv = [=] { cv::medianBlur(cvin(), buf().cv_dst, size); };
    c.vips = [=, &pic] {
      vips_run(pic, kW, kH, [=](VipsImage* in, VipsImage** out) { return vips_median(in, out, size, nullptr); });
    };
    c.peer_note = "cv::medianBlur; vips_median";
    v.push_back(c);
  }
  for (bool minimum : {true, false}) {
    Case c;
    c.name = minimum ? "\"Minimum2\" 3" : "\"Maximum2\" 3";
    c.named = true;
    c.before = fresh_filter_page;
    c.ours = [minimum] { named(minimum ? "Minimum2" : "Maximum2", 150); };
    c.kernel = [minimum, &pic] {
      (minimum ? ISE3MinimumFilter : ISE3MaximumFilter)(pic.data(), kW, kH, buf().dst.data(), 4, kW * 4, kW * 4, 3, 15);
    };
    c.opencv = [=] {
      const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
      if (minimum)
        cv::erode(cvin(), buf().cv_dst, k);
      else
        cv::dilate(cvin(), buf().cv_dst, k);
    };
    c.vips = [=, &pic] {
      // vips_rank sorts the nine values of the 3 x 3 window: index 0 takes the smallest, as erode
      // does, and index 8 the largest, as dilate does.
      vips_run(pic, kW, kH, [=](VipsImage* in, VipsImage** out) { return vips_rank(in, out, 3, 3, minimum ? 0 : 8, nullptr); });
    };
    c.peer_note = "cv::erode / cv::dilate 3 x 3; vips_rank";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "\"Unsharp Mask\" sigma 2";
    c.named = true;
    c.before = fresh_filter_page;
    c.ours = [] { named("Unsharp Mask", 0, 500, 450, 0); };
    c.kernel = [] {
      IS3UnsharpMaskImage(buf().rgb24.data(), kW, kH, 3, kW * 3, buf().rgb24_dst.data(), kW * 3, 0, 0.5, 2.0, 7);
    };
    c.opencv = [=] {
      cv::GaussianBlur(cvin(), buf().cv_tmp, cv::Size(), 2.0);
      // 1.5 times the source minus 0.5 times its blur is the source plus half of its difference
      // from the blur.
      cv::addWeighted(cvin(), 1.5, buf().cv_tmp, -0.5, 0.0, buf().cv_dst);
    };
    c.peer_note = "cv::GaussianBlur + cv::addWeighted on RGBA (ours: RGB24)";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "\"Box Blur\" radius 1 (3 rounds)";
    c.named = true;
    c.before = fresh_filter_page;
    c.ours = [] { named("Box Blur", 0); };
    c.kernel = [&pic] {
      mrl::FilterValues values{};
      // The copy sits inside the timed call, so each run starts from the picture's pixels.
      std::memcpy(buf().work.data(), pic.data(), pic.size());
      mrl::RunInHouseFilterOnBuffers(buf().work.data(), buf().dst.data(), kW, kH, "Box Blur", 0, 0, values);
    };
    c.opencv = [=] {
      cv::blur(cvin(), buf().cv_dst, {3, 3});
      cv::blur(buf().cv_dst, buf().cv_tmp, {3, 3});
      cv::blur(buf().cv_tmp, buf().cv_dst, {3, 3});
    };
    c.peer_note = "cv::blur 3 x 3, three times";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "\"Horizontal Flip\"";
    c.named = true;
    c.before = fresh_filter_page;
    c.ours = [] { named("Horizontal Flip", 0); };
    c.kernel = [] { IS3HorizontalFlipImage(buf().work.data(), kW, kH, 4, kW * 4); };
    c.opencv = [=] { cv::flip(cvin(), buf().cv_dst, 1); };
    c.vips = [&pic] {
      vips_run(pic, kW, kH, [](VipsImage* in, VipsImage** out) { return vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr); });
    };
    c.peer_note = "cv::flip; vips_flip";
    v.push_back(c);
  }

  // ---- kernels and page calls
  for (int pct : {50, 200}) {
    Case c;
    c.name = "bilinear resize " + std::to_string(pct) + " %";
    // 50 % gives 1000 x 750 and 200 % gives 4000 x 3000, which fits `buf().dst`.
    const int32_t nw = kW * pct / 100, nh = kH * pct / 100;
    c.ours = [=, &pic] {
      is5_ResizeImage(pic.data(), kW, kH, kW * 4, buf().dst.data(), nw, nh, nw * 4, 4, IS_RESIZE_BILINEAR, 0);
    };
    c.opencv = [=] { cv::resize(cvin(), buf().cv_dst, {nw, nh}, 0, 0, cv::INTER_LINEAR); };
    c.vips = [=, &pic] {
      vips_run(pic, kW, kH, [=](VipsImage* in, VipsImage** out) {
        return vips_resize(in, out, pct / 100.0, "kernel", VIPS_KERNEL_LINEAR, nullptr);
      });
    };
    c.peer_note = "cv::resize INTER_LINEAR; vips_resize linear";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "quarter turn";
    // The turned image is kH pixels wide, so the destination stride is kH * 4.
    c.ours = [&pic] { IS3QuickRotateImage(pic.data(), kW, kH, 4, kW * 4, buf().dst.data(), kH * 4, 0); };
    c.opencv = [=] { cv::rotate(cvin(), buf().cv_dst, cv::ROTATE_90_CLOCKWISE); };
    c.vips = [&pic] {
      vips_run(pic, kW, kH, [](VipsImage* in, VipsImage** out) { return vips_rot(in, out, VIPS_ANGLE_D90, nullptr); });
    };
    c.peer_note = "cv::rotate 8-bit RGBA; vips_rot";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "perspective warp 4000 x 3000";
    static const int32_t from[8] = {0, 0, 0, kBH - 1, kBW - 1, 0, kBW - 1, kBH - 1};
    // Only the top corners move, each 600 pixels inward, so the top edge narrows while the bottom
    // edge stays.
    static const int32_t to[8] = {600, 0, 0, kBH - 1, kBW - 601, 0, kBW - 1, kBH - 1};
    c.ours = [] {
      is5_PolygonWarpImage(big_picture().data(), kBW, kBH, kBW * 4, buf().dst.data(), kBW, kBH, kBW * 4, from, to, 32,
                           0, 0, 2, 0);
    };
    c.opencv = [] {
      // The list's order is top left, bottom left, top right, bottom right.
      const cv::Point2f a[4] = {{0, 0}, {0, kBH - 1}, {kBW - 1, 0}, {kBW - 1, kBH - 1}};
      const cv::Point2f b[4] = {{600, 0}, {0, kBH - 1}, {kBW - 601, 0}, {kBW - 1, kBH - 1}};
      // Static, so the matrix is computed on the first run only, and later runs time the warp
      // alone.
      static const cv::Mat m = cv::getPerspectiveTransform(a, b);
      cv::warpPerspective(mat(big_picture(), kBW, kBH), buf().cv_dst, m, {kBW, kBH}, cv::INTER_LINEAR);
    };
    c.peer_note = "cv::warpPerspective INTER_LINEAR";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "Spin 4000 x 3000";
    c.ours = [] { our_transform([] { return is5_AddSpinTransform(kBW, kBH, 2000, 120, 0, 0); }); };
    c.opencv = [] { remap_with(big_picture(), spin_point); };
    c.peer_note = "float map (rows over OpenCV's threads) + cv::remap INTER_LINEAR";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "Ripple 4000 x 3000";
    c.ours = [] { our_transform([] { return is5_AddRippleTransform(kBW, kBH, 2000, 20, 40, 0, 0, 1); }); };
    c.opencv = [] { remap_with(big_picture(), ripple_point); };
    c.peer_note = "float map + cv::remap INTER_LINEAR";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "flood-fill tool 4000 x 3000";
    // The mazes are built once; each timed run first restores its work copy, because a fill on
    // already filled pixels would do different work.
    static const Bytes maze4 = maze(4);
    static Bytes maze4_work = maze4;
    static const Bytes maze3 = maze(3);
    static Bytes maze3_work = maze3;
    c.before = [] {
      page(kBW, kBH);
      MRL_LoadRGBA32(maze4.data(), kBW * 4, 0);
    };
    c.ours = [] { MRL_IPLFloodFill(100, 100, 100, 0, 0, 0, "Paint Connected"); };
    c.kernel = [] {
      std::memcpy(maze4_work.data(), maze4.data(), maze4.size());
      IS3FloodFillImage(maze4_work.data(), kBW, kBH, 4, kBW * 4, 0, 0, 0x00646464u, 1, 0, 0);
    };
    c.opencv = [] {
      std::memcpy(maze3_work.data(), maze3.data(), maze3.size());
      cv::Mat m(kBH, kBW, CV_8UC3, maze3_work.data());
      cv::floodFill(m, cv::Point(0, 0), cv::Scalar(100, 100, 100));
    };
    // The round trip of this 4000 x 3000 page is measured with the same set-up as the fill, rather
    // than the filter page's.
    c.trip_before = c.before;
    c.trip = round_trip;
    c.peer_note = "cv::floodFill on RGB (it takes no RGBA), 4-connected (ours: the tool's whole call)";
    v.push_back(c);
  }
  {
    Case c;
    c.name = "Normal merge 4000 x 3000";
    // The merge moves 16-bit samples against pixman's 8-bit ones, so the table scales the peer's
    // time by 2.
    c.bytes_factor = 2.0;
    c.ours = [] {
      MergePlanes& m = merge_planes();
      mrl::MergeRGBA64(m.src.data(), 0, 0, kBW, kBH, kBW * 4, nullptr, m.dst.data(), 0, 0, kBW * 4, 0, 0, 256, 255, 0,
                       0);
    };
    c.opencv = [] {
      MergePlanes& m = merge_planes();
      pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kBW, kBH, reinterpret_cast<uint32_t*>(m.src8.data()), kBW * 4);
      pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kBW, kBH, reinterpret_cast<uint32_t*>(m.dst8.data()), kBW * 4);
      pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kBW, kBH);
      pixman_image_unref(s);
      pixman_image_unref(d);
    };
    c.peer_note = "pixman OVER, 8-bit premultiplied (ratio by bytes: ours moves twice as many)";
    v.push_back(c);
  }
  return v;
}

}  // namespace

const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    // Runs once, before any case is made, so libvips is started before any closure can call it.
    static const bool started = [] {
      VIPS_INIT("morlith_peers");
      // A cache size of zero keeps libvips from reusing an earlier result, so every repetition
      // recomputes.
      vips_cache_set_max(0);
      return true;
    }();
    (void)started;
    return make_cases();
  }();
  return all;
}

void round_trip() { named("Brightness and Contrast", 500, 500); }

int32_t all_cores() { return cv::getNumberOfCPUs(); }

void set_threads(int32_t n) {
  // Zero or a negative count means every core that OpenCV reports.
  if (n <= 0) n = all_cores();
  par::set_max_threads(n);
  cv::setNumThreads(n);
  vips_concurrency_set(n);
}

double best_ms(const std::function<void()>& f, const std::function<void()>& before, int32_t reps) {
  // At least `reps` runs, and more while they have taken less than a quarter
  // of a second (up to 1000): a kernel of a millisecond gets its best time
  // among a couple of hundred runs, as a slow one does among its few.
  double best = 1e30, spent = 0;
  // With reps = 7 and runs of 100 ms the loop stops after 7 runs; with runs of 1 ms it goes on
  // until 250 ms have been spent, about 250 runs.
  for (int32_t i = 0; i < reps || (spent < 250.0 && i < 1000); ++i) {
    // `before` runs outside the timed span, so only f is counted.
    if (before) before();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms);
    spent += ms;
  }
  return best;
}

}  // namespace peers
