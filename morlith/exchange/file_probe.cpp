#include "morlith/exchange/file_probe.h"

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/common.h"

namespace mrl {

namespace {

constexpr int32_t kDefaultDpi = 72;

// Inches per centimetre, and per metre, as the conversions use them.
constexpr double kPerCm = 2.5400000025908;
constexpr double kPerMetre = 0.025400000025908;

// How each type's resolution record becomes dots per inch.
struct DpiRule {
  int32_t type;
  uint32_t unit;
  double factor;
};
constexpr DpiRule kDpiRules[] = {
    {IS_TYPE_BMP, 1, kPerCm},   {IS_TYPE_BMP, 2, kPerMetre}, {IS_TYPE_JPEG, 1, 1.0},
    {IS_TYPE_JPEG, 2, kPerCm},  {IS_TYPE_PNG, 1, kPerMetre}, {IS_TYPE_TIFF, 2, 1.0},
    {IS_TYPE_TIFF, 3, kPerCm},  {IS_TYPE_PSD, 2, 1.0},       {IS_TYPE_PSD, 3, kPerCm},
};

// The resolutions the application offers; a value within one of them snaps
// to it, every other value gives the default.
constexpr int32_t kSnapDpi[] = {96, 150, 200, 300, 450, 600};

int32_t snap_dpi(int64_t dpi) {
  for (int32_t s : kSnapDpi)
    if (dpi >= s - 1 && dpi <= s + 1) return s;
  return kDefaultDpi;
}

// Opens the file, guesses its type and reads its dimensions record; false
// when it cannot be opened or the record cannot be read.
bool file_dims(const char* path, int32_t& type, uint32_t& w, uint32_t& h, IS3Resolution& res) {
  if (!path) return false;
  ISSource* src = IS3OpenFileSource(path);
  if (!src) return false;
  type = IS3GuessFileType(src);
  IS3Seek(src, 0, 0);
  const bool ok = IS3GetImageDims(src, type, &w, &h, &res) != 0;
  IS3CloseSource(src);
  return ok;
}

int32_t png_side(const char* path, bool width) {
  if (!path) return 0;
  ISSource* src = IS3OpenFileSource(path);
  if (!src) return 0;
  const int32_t type = IS3GuessFileType(src);
  IS3Seek(src, 0, 0);
  uint32_t w = 0, h = 0;
  if (type != IS_TYPE_PNG || !IS3GetImageDims(src, type, &w, &h, nullptr)) w = h = 0;
  IS3CloseSource(src);
  const uint32_t v = width ? w : h;
  return v <= uint32_t(INT32_MAX) ? int32_t(v) : 0;
}

}  // namespace

int32_t dpi_from_resolution(int32_t type, uint32_t unit, uint32_t value) {
  for (const DpiRule& r : kDpiRules)
    if (r.type == type && r.unit == unit) return snap_dpi(int64_t(double(value) * r.factor));
  return kDefaultDpi;
}

int32_t dpi_from_file(const char* path) {
  int32_t type = 0;
  uint32_t w = 0, h = 0;
  IS3Resolution res{};
  if (!file_dims(path, type, w, h, res)) return kDefaultDpi;
  return dpi_from_resolution(type, res.unit, res.x);
}

int32_t png_width(const char* path) { return png_side(path, true); }
int32_t png_height(const char* path) { return png_side(path, false); }

}  // namespace mrl

// The probes report no last-error text.
extern "C" {

int32_t MRL_GetDPIFromFile(const char* path) {
  return mrl::guarded_quiet(mrl::kDefaultDpi, [&] { return mrl::dpi_from_file(path); });
}

int32_t MRL_GetWidthFromPNG(const char* path) {
  return mrl::guarded_quiet(int32_t{0}, [&] { return mrl::png_width(path); });
}

int32_t MRL_GetHeightFromPNG(const char* path) {
  return mrl::guarded_quiet(int32_t{0}, [&] { return mrl::png_height(path); });
}

}  // extern "C"
