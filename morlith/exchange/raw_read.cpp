// Camera raw files read through the imaging layer's raw reader into the
// import buffer.
#include <cstdint>

#include "libraries/isl/camera_raw.h"
#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/exchange/raw_read.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

namespace {

// The raw reader's settings: 24-bit R, G, B output of the embedded picture.
constexpr int32_t kRawBpp = 24;
constexpr double kRawGamma = 1.0;
constexpr int32_t kRawColour = 3, kRawBrightness = -1, kRawOption1 = 0, kRawOption2 = 0;
constexpr int32_t kRawQuality = 3;
constexpr uint32_t kRawFlags = 224;

}  // namespace

bool read_camera_raw(const char* path) {
  if (!path) return false;
  GlobalBlock hooks(is5_GetExtensionHooks(0));
  SARAW_SetImgSourceHooks(hooks.get());
  hooks.reset();
  ISSource* src = is5_OpenFileSource(path);
  if (!src) return false;
  uint32_t w = 0, h = 0;
  GlobalBlock rgb(SARAW_ReadRAW(src, &w, &h, kRawBpp, kRawGamma, kRawColour, kRawBrightness,
                                "embed", kRawOption1, kRawOption2, kRawQuality, kRawFlags));
  is5_CloseSource(src);
  if (!rgb || !import_size_ok(w, h)) return false;
  uint8_t* px = CreateNewRGBA(int32_t(w), int32_t(h));
  if (!px) return false;
  const auto* s = static_cast<const uint8_t*>(rgb.get());
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) {
    px[i * 4] = s[i * 3];
    px[i * 4 + 1] = s[i * 3 + 1];
    px[i * 4 + 2] = s[i * 3 + 2];
    px[i * 4 + 3] = 255;
  }
  return true;
}

}  // namespace mrl

extern "C" {

int32_t MRL_ReadFromFileRAW_OLD(const char* path) {
  return mrl::guarded("ReadFromFileRAW Excpt", 0, [&] { return mrl::read_camera_raw(path) ? 1 : 0; });
}

}  // extern "C"
