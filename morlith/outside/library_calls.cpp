/*
 * Wraps the picture and effect-script libraries: reading a picture file into a global block,
 * running one effect on an image, and rendering a script file into an image from the caller's
 * allocator.
 */
#include "morlith/outside/library_calls.h"

#include <cstdlib>

#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"

namespace mrl {

void GlobalDeleter::operator()(void* p) const { GlobalFree(p); }

GlobalBlock read_picture_file(const char* path, int32_t& w, int32_t& h) {
  if (!path) return nullptr;
  ISSource* src = IS3OpenFileSource(path);
  if (!src) return nullptr;
  uint32_t rw = 0, rh = 0;
  GlobalBlock block(IS3ReadImageToRGBA(src, &rw, &rh));
  IS3CloseSource(src);
  // A failed read or a zero side gives null and leaves w and h untouched. The width cap keeps a
  // 4-byte row, w * 4, within int32.
  if (!block || rw == 0 || rh == 0 || rw > 0x7FFFFFFF / 4 || rh > 0x7FFFFFFF) return nullptr;
  w = static_cast<int32_t>(rw);
  h = static_cast<int32_t>(rh);
  return block;
}

bool run_vxl_effect(int32_t effect, std::initializer_list<VxlValue> values, uint8_t* pixels,
                    int32_t width, int32_t height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  if (!VXL_Initialize()) return false;
  bool ok = false;
  // VXL_Finish below runs whenever initialization succeeded, even when adding the effect fails.
  if (VXL_AddEffect(effect, 1)) {
    for (const VxlValue& v : values) VXL_SetEffectValue(0, v.index, v.value);
    ok = VXL_ExecuteScriptOnImage(pixels, width, height) != 0;
  }
  VXL_Finish();
  return ok;
}

bool rotate_by_effect(uint8_t* px, int32_t w, int32_t h, int32_t degrees) {
  return run_vxl_effect(VXL_EFFECT_ROTATE, {{VXL_ROTATE_ANGLE, degrees}, {VXL_ROTATE_SCALE, 100}}, px, w, h);
}

bool render_effect_script(const char* path, ByteAllocator alloc, uint8_t** rgba, int32_t& w,
                          int32_t& h) {
  *rgba = nullptr;
  if (!path || !alloc || !VXL_Initialize()) return false;
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> picture;
  bool loaded = false;
  {
    // The library is finished on every way out of the run, a raise among them.
    struct Finish {
      ~Finish() { VXL_Finish(); }
    } finish;
    if (VXL_LoadScriptFromFile(path)) {
      loaded = true;
      VXL_InitBuffers();
      VxlScriptHeader header{};
      VXL_ReadScriptHeaderFromFile(path, &header);
      w = header.width;
      h = header.height;
      // The same cap keeps the row size 4 * w within int32.
      if (w > 0 && h > 0 && w <= 0x7FFFFFFF / 4) {
        picture.reset(alloc(static_cast<int64_t>(w) * h * 4));
        if (picture) {
          VXL_ExecuteScript(picture.get());
          // Swaps red and blue of the rendered picture before it is handed back.
          IS3RGBAToBGRA(picture.get(), w, h, 4 * w);
        }
      }
    }
  }
  *rgba = picture.release();
  // The result tells only whether the script loaded. A loaded script with a bad header size or a
  // failed allocation still returns true, with *rgba null.
  return loaded;
}

}  // namespace mrl
