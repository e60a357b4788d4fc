// Source hooks of the version-5 family and the raw reader that takes them.
#include "libraries/isl/camera_raw.h"

#include <libraw/libraw.h>

#include <cstring>

#include "libraries/isl/codecs/codec.h"
#include "libraries/isl/common/internal.h"

namespace {

ISSourceHooks g_raw_hooks{};

// Raw sensor data take at least about one bit a pixel, however they are
// compressed: a file claims no sensor larger than 8 pixels a byte allow.
constexpr uint64_t kRawDensest = 8;

// LibRaw reports data that end early or do not decode through this handler
// and goes on with what it has: such a file does not count as read.
void on_data_error(void* failed, const char*, const int) { *static_cast<bool*>(failed) = true; }

struct RawReader {
  libraw_data_t* lr = libraw_init(0);
  bool data_failed = false;
  RawReader() {
    if (lr) libraw_set_dataerror_handler(lr, on_data_error, &data_failed);
  }
  RawReader(const RawReader&) = delete;
  RawReader& operator=(const RawReader&) = delete;
  ~RawReader() {
    if (lr) libraw_close(lr);
  }
};

struct ProcessedImage {
  libraw_processed_image_t* p;
  explicit ProcessedImage(libraw_processed_image_t* image) : p(image) {}
  ProcessedImage(const ProcessedImage&) = delete;
  ProcessedImage& operator=(const ProcessedImage&) = delete;
  ~ProcessedImage() {
    if (p) libraw_dcraw_clear_mem(p);
  }
};

}  // namespace

extern "C" {

void* is5_GetExtensionHooks(int32_t which) {
  if (which != 0) return nullptr;
  auto* hooks = static_cast<ISSourceHooks*>(isl::block_alloc(sizeof(ISSourceHooks)));
  if (!hooks) return nullptr;
  hooks->size = sizeof(ISSourceHooks);
  hooks->seek = IS3Seek;
  hooks->guess_type = IS3GuessFileType;
  hooks->close = is5_CloseSource;
  return hooks;
}

int32_t SARAW_SetImgSourceHooks(const void* hooks) {
  if (!hooks) return 0;
  ISSourceHooks h;
  std::memcpy(&h, hooks, sizeof h);
  if (h.size != sizeof(ISSourceHooks)) return 0;
  g_raw_hooks = h;
  return 1;
}

void* SARAW_ReadRAW(ISSource* src, uint32_t* w, uint32_t* h, int32_t bpp, double, int32_t, int32_t,
                    const char* preview, int32_t, int32_t, int32_t quality, uint32_t) {
  if (!src || !w || !h || (bpp != 24 && bpp != 32)) return nullptr;
  uint64_t n = 0;
  const uint8_t* data = isl::rest(src, n);
  if (n == 0) return nullptr;
  RawReader raw;
  if (!raw.lr) return nullptr;
  libraw_output_params_t& params = raw.lr->params;
  params.output_bps = 8;
  params.output_color = 1;  // sRGB
  params.user_qual = quality >= 0 && quality <= 4 ? quality : 3;
  if (preview && std::strcmp(preview, "embed") == 0) {
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
  }
  // LibRaw reads the buffer in place; it does not write to it.
  if (libraw_open_buffer(raw.lr, const_cast<uint8_t*>(data), size_t(n)) != LIBRAW_SUCCESS) return nullptr;
  const libraw_image_sizes_t& sz = raw.lr->sizes;
  if (!isl::data_can_hold(sz.raw_width, sz.raw_height, n, kRawDensest) ||
      !isl::image_size_ok(sz.width, sz.height))
    return nullptr;
  if (libraw_unpack(raw.lr) != LIBRAW_SUCCESS || raw.data_failed ||
      libraw_dcraw_process(raw.lr) != LIBRAW_SUCCESS || raw.data_failed)
    return nullptr;
  int err = 0;
  ProcessedImage img{libraw_dcraw_make_mem_image(raw.lr, &err)};
  const libraw_processed_image_t* p = img.p;
  if (!p || err != LIBRAW_SUCCESS || p->type != LIBRAW_IMAGE_BITMAP || p->bits != 8 || p->colors != 3 ||
      !isl::image_size_ok(p->width, p->height) || p->data_size < uint64_t(p->width) * p->height * 3)
    return nullptr;
  const uint64_t count = uint64_t(p->width) * p->height;
  const uint32_t out_bpp = uint32_t(bpp / 8);
  auto* out = static_cast<uint8_t*>(isl::block_alloc(count * out_bpp));
  if (!out) return nullptr;
  for (uint64_t i = 0; i < count; ++i) {
    std::memcpy(out + i * out_bpp, p->data + i * 3, 3);
    if (out_bpp == 4) out[i * 4 + 3] = 255;
  }
  *w = p->width;
  *h = p->height;
  return out;
}

}  // extern "C"
