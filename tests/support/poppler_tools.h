// Poppler's command-line tools as independent readers of PDF files: page
// sizes from pdfinfo, pages rendered by pdftoppm.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/image_fixtures.h"

namespace poppler {

using image_fixtures::Bytes;

// A command's standard output; empty when it failed.
inline std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  if (pclose(p) != 0) out.clear();
  return out;
}

inline bool have_poppler() { return !run("which pdfinfo pdftoppm").empty(); }

// Page sizes in points, from pdfinfo.
inline std::vector<std::pair<double, double>> page_sizes(const std::string& pdf) {
  std::vector<std::pair<double, double>> sizes;
  const std::string info = run("pdfinfo -f 1 -l 1000 '" + pdf + "'");
  size_t at = 0;
  while ((at = info.find(" size: ", at)) != std::string::npos) {
    double w = 0, h = 0;
    if (std::sscanf(info.c_str() + at, " size: %lf x %lf", &w, &h) == 2) sizes.emplace_back(w, h);
    ++at;
  }
  return sizes;
}

struct Rendered {
  int w = 0, h = 0;
  Bytes rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

// Page `n` rendered by pdftoppm (at 96 dots per inch: one picture pixel of
// the engine's documents a pixel).
inline Rendered render(const std::string& pdf, int n, const std::string& stem, int dpi = 96) {
  Rendered r;
  if (run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(n) + " -l " + std::to_string(n) + " -singlefile '" +
          pdf + "' '" + stem + "'; echo").empty())
    return r;
  const Bytes ppm = image_fixtures::read_file(stem + ".ppm");
  std::remove((stem + ".ppm").c_str());
  int maxv = 0, used = 0;
  if (ppm.size() < 16 ||
      std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &r.w, &r.h, &maxv, &used) != 3)
    return r;
  r.rgb.assign(ppm.begin() + used + 1, ppm.end());
  if (r.rgb.size() != size_t(r.w) * r.h * 3) r = Rendered{};
  return r;
}

}  // namespace poppler
