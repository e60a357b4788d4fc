// Starting inputs of the fuzz targets, made the way the tests make their
// fixtures: small pictures through the imaging layer's own writers and the
// tests' builders of hand-made and hostile files.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_target.h"
#include "libraries/isl/isl.h"
#include "support/hostile_files.h"
#include "support/image_fixtures.h"

namespace fuzz {

// A file written by one of the imaging layer's writers, as bytes.
template <class Write>
Bytes written(const char* name, Write write) {
  const std::string path = "/tmp/mrl_fuzz_seed_" + std::to_string(getpid()) + "_" + name;
  ISDest* d = IS3OpenFileDest(path.c_str(), 0);
  if (!d) return {};
  const bool ok = write(d) != 0;
  IS3CloseDest(d);
  Bytes b = ok ? image_fixtures::read_file(path) : Bytes{};
  std::remove(path.c_str());
  return b;
}

// Every format the readers take, at a few small sizes, and the hostile files.
inline std::vector<Bytes> image_file_seeds() {
  using namespace image_fixtures;
  std::vector<Bytes> out;
  for (uint32_t w : {1u, 5u, 9u}) {
    const uint32_t h = w == 1 ? 1 : 4;
    const Bytes rgba = picture(w, h, true), opaque = picture(w, h, false);
    Bytes rgb, idx;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgb.insert(rgb.end(), &opaque[i], &opaque[i] + 3);
      idx.push_back(uint8_t(i / 4 % 4));
    }
    const uint8_t palette[16] = {0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
    const int32_t W = int32_t(w), H = int32_t(h);
    out.push_back(make_png(rgba, w, h));
    out.push_back(make_bmp(rgba, w, h, 24));
    out.push_back(make_bmp(rgba, w, h, 32));
    out.push_back(make_bmp(opaque, w, h, 8));
    out.push_back(make_jpeg(opaque, w, h, 1, 72, 90));
    out.push_back(make_emf(opaque, w, h));
    out.push_back(make_wmf(opaque, w, h));
    out.push_back(written("g.gif", [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), W, H, W, 0, 0, 1, 2, palette); }));
    out.push_back(written("p.pcx", [&](ISDest* d) { return IS3WritePCX(d, rgb.data(), W, H, W * 3, 24, nullptr, 0); }));
    out.push_back(written("p.psd", [&](ISDest* d) { return IS3WritePSD(d, rgb.data(), W, H, W * 3, 24, nullptr, 0); }));
    out.push_back(written("t.tga", [&](ISDest* d) { return IS3WriteTGA(d, rgba.data(), W, H, W * 4, 32, nullptr, 0); }));
    out.push_back(written("t.tif", [&](ISDest* d) { return IS3WriteTIFF(d, rgba.data(), W, H, W * 4, 32, nullptr, 8, nullptr, 0); }));
    out.push_back(written("p.png", [&](ISDest* d) { return IS3WritePNG(d, idx.data(), W, H, W, 8, 3, palette, 4, 0.0, nullptr, 0); }));
  }
  using namespace hostile_files;
  out.push_back(gif_screen(4, 3));
  out.push_back(bmp_rle(7, 5, 8));
  out.push_back(bmp_rle(7, 5, 4));
  out.push_back(psd_grey_rle(128, 3, 2));
  out.push_back(wmf_window(30, 20));
  out.push_back(progressive_jpeg(16, 16));
  return out;
}

}  // namespace fuzz
