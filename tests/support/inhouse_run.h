// Running in-house filters by name on small caller images, and images whose
// pixels name their own position, so a result can be read as a row and
// column map of the input.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "support/page_fixture.h"

namespace inhouse_run {

using Img = std::vector<uint8_t>;

inline mrl::FilterValues args(std::initializer_list<int> sliders,
                             std::initializer_list<int> flags = {}) {
  mrl::FilterValues a;
  int i = 0;
  for (int s : sliders) a.slider[i++] = s;
  i = 0;
  for (int f : flags) a.flag[i++] = f;
  return a;
}

// Runs a filter by name on caller images of exactly the image's size, not
// in place, and returns the destination.
inline Img run(const char* name, const Img& src, int w, int h, const mrl::FilterValues& a) {
  Img s = src, d(src.size(), 0xCD);
  mrl::RunInHouseFilterOnBuffers(s.data(), d.data(), w, h, name, 0, 0, a);
  return d;
}

// Runs a filter by name on the page's filter buffers; false when they are missing.
inline bool run_on_page(const char* name, const mrl::FilterValues& a) {
  return mrl::RunInHouseFilter(name, 0, 0, a) != 0;
}

// Runs a filter name through the dispatcher with every value of `a`.
inline int32_t process(const char* name, const mrl::FilterValues& a) {
  return MRL_IPLImageProcess(0, name, 5, a.slider[0], a.slider[1], a.slider[2], a.slider[3],
                             a.slider[4], a.slider[5], a.style1, a.style2, a.flag[0], a.flag[1],
                             a.flag[2], a.flag[3], a.flag[4], a.flag[5], a.red, a.green, a.blue, "");
}

// Pixel (x, y) is (10 + x, 100 + y, 7, 255): every pixel differs from the first.
inline Img coded(int w, int h) {
  Img v(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = uint8_t(10 + x);
      p[1] = uint8_t(100 + y);
      p[2] = 7;
      p[3] = 255;
    }
  return v;
}

// The image whose pixel (x, y) is src(cols[x], rows[y]); -1 in either map
// gives transparent black.
inline Img mapped(const Img& src, int w, const std::vector<int>& cols,
                  const std::vector<int>& rows) {
  Img out;
  for (int sy : rows)
    for (int sx : cols) {
      if (sx < 0 || sy < 0) {
        out.insert(out.end(), {0, 0, 0, 0});
        continue;
      }
      const size_t o = (static_cast<size_t>(sy) * w + sx) * 4;
      out.insert(out.end(), src.begin() + o, src.begin() + o + 4);
    }
  return out;
}

inline std::vector<int> identity(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

inline std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A filter name of an in-house kernel with the values it runs at.
struct NamedRun {
  const char* name;
  mrl::FilterValues a;
};

// A page for the dispatcher names of the in-house kernels.
class KernelNamesPage : public ipltest::IplPage {
 protected:
  // On a w x h page holding `img` (its filter buffers made), each name through
  // the dispatcher gives the layer that its kernel gives on the layer's pixels
  // as they are, loaded as the block loads them; each kernel changes the layer.
  void expect_each_runs_its_kernel(const Img& img, int w, int h, std::initializer_list<NamedRun> runs) {
    ready(w, h, img);
    for (const NamedRun& r : runs) {
      put_layer(img);
      const Img before = layer();
      MRL_LoadRGBA32(run(r.name, before, w, h, r.a).data(), w * 4, 1);
      const Img want = layer();
      ASSERT_NE(want, before) << r.name;
      put_layer(img);
      ASSERT_EQ(process(r.name, r.a), 1) << r.name;
      EXPECT_EQ(layer(), want) << r.name;
    }
  }
};

}  // namespace inhouse_run
