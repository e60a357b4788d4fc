// A small camera raw file made by the tests: a DNG of an RGGB sensor, written
// through libtiff, whose red, green and blue sites hold fixed levels (a flat,
// red-heavy picture) or any levels per site.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace raw_fixture {

// Writes a w x h DNG (both at least 22, the smallest sensor raw readers take)
// to path; level(x, y) gives each site's 16-bit value. True when written.
template <class Level>
bool write_dng(const std::string& path, uint32_t w, uint32_t h, Level level) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_MAKE, "Morlith");
  TIFFSetField(t, TIFFTAG_MODEL, "Test Sensor");
  const uint16_t dim[2] = {2, 2};
  TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dim);
  const uint8_t rggb[4] = {0, 1, 1, 2};
  TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, rggb);
  const uint8_t version[4] = {1, 4, 0, 0};
  TIFFSetField(t, TIFFTAG_DNGVERSION, version);
  TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Morlith Test Sensor");
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, identity);
  TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
  const float neutral[3] = {1, 1, 1};
  TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  const uint32_t white = 65535;
  TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
  std::vector<uint16_t> px(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = level(x, y);
  const bool ok = TIFFWriteEncodedStrip(t, 0, px.data(), tmsize_t(px.size() * 2)) >= 0;
  TIFFClose(t);
  return ok;
}

// Red sites 60000, green 30000, blue 10000.
inline bool write_flat_dng(const std::string& path, uint32_t w, uint32_t h) {
  return write_dng(path, w, h, [](uint32_t x, uint32_t y) -> uint16_t {
    const uint32_t site = (y & 1) * 2 + (x & 1);
    return site == 0 ? 60000 : site == 3 ? 10000 : 30000;
  });
}

}  // namespace raw_fixture
