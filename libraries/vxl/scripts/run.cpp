// The run protocol: one run at a time, from VXL_Initialize to VXL_Finish,
// holding either one effect with its values or one loaded script.
#include <cstddef>
#include <cstring>
#include <string>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/scripts/script.h"

namespace vxl {
namespace {

// State of the one run: effect, values and has_effect serve the single-effect calls, while script,
// loaded and buffers serve the script calls; each successful load clears buffers, so
// VXL_InitBuffers must follow every load before VXL_ExecuteScript.
struct Run {
  bool active = false;
  bool has_effect = false;
  int32_t effect = 0;
  int32_t values[kValueCount] = {};
  bool loaded = false;
  bool buffers = false;
  Script script;
};

Run& run() {
  // One instance, built on first use and shared by every VXL_ entry point.
  static Run r;
  return r;
}

bool size_ok(int32_t w, int32_t h) {
  // Each side must be 1 to 2^20 and the total at most 2^28 pixels, which is 1 GiB of BGRA; only
  // VXL_ExecuteScriptOnImage uses this check.
  return w > 0 && h > 0 && w <= (1 << 20) && h <= (1 << 20) && uint64_t(w) * uint64_t(h) <= (uint64_t(1) << 28);
}

void fill_header(const Script& s, VxlScriptHeader* h) {
  // Zeroing first leaves every field not set below at zero.
  std::memset(h, 0, sizeof *h);
  std::memcpy(h->magic, "mrlfx", 5);
  h->version = 1;
  h->header_size = int32_t(sizeof(VxlScriptHeader));
  h->width = s.width;
  h->height = s.height;
  h->element_count = int32_t(s.elements.size());
}

// Pins the layout callers read: width at byte 16, height at byte 20, and 32 bytes in all.
static_assert(offsetof(VxlScriptHeader, width) == 16 && offsetof(VxlScriptHeader, height) == 20 &&
              sizeof(VxlScriptHeader) == 32);

}  // namespace
}  // namespace vxl

extern "C" {

int32_t VXL_Initialize(void) {
  // Discards anything left from an earlier run, including a loaded script.
  vxl::run() = vxl::Run{};
  vxl::run().active = true;
  return 1;
}

int32_t VXL_AddEffect(int32_t effect, int32_t) {
  auto& r = vxl::run();
  if (!r.active || !vxl::effect_known(effect)) return 0;
  r.has_effect = true;
  r.effect = effect;
  // Values set earlier are replaced by the new effect's defaults, so VXL_SetEffectValue must come
  // after this call; the second argument is not read.
  vxl::effect_defaults(effect, r.values);
  return 1;
}

void VXL_SetEffectValue(int32_t slot, int32_t index, int32_t value) {
  auto& r = vxl::run();
  if (!r.active || !r.has_effect || slot != 0 || index < VXL_FIRST_VALUE || index > VXL_LAST_VALUE) return;
  r.values[index] = value;
}

int32_t VXL_ExecuteScriptOnImage(uint8_t* pixels, int32_t width, int32_t height) {
  auto& r = vxl::run();
  if (!r.active || !r.has_effect || !pixels || !vxl::size_ok(width, height)) return 0;
  try {
    // Works in place on the caller's width x height BGRA pixels; a false result or any exception
    // gives 0.
    return vxl::apply_effect(r.effect, r.values, pixels, width, height) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t VXL_LoadScriptFromFile(const char* path) {
  auto& r = vxl::run();
  if (!r.active) return 0;
  try {
    // The script is parsed into a local, so a failed load keeps the previous script and its flags.
    vxl::Script s;
    if (!vxl::load_script(path, s)) return 0;
    r.script = std::move(s);
    r.loaded = true;
    r.buffers = false;
    return 1;
  } catch (...) {
    return 0;
  }
}

void VXL_InitBuffers(void) {
  auto& r = vxl::run();
  if (r.active && r.loaded) r.buffers = true;
}

int32_t VXL_ReadScriptHeaderFromFile(const char* path, VxlScriptHeader* header) {
  auto& r = vxl::run();
  if (!r.active || !header) return 0;
  // While a script is loaded, its header is returned and path is not opened.
  if (r.loaded) {
    vxl::fill_header(r.script, header);
    return 1;
  }
  try {
    vxl::Script s;
    if (!vxl::load_script(path, s)) return 0;
    vxl::fill_header(s, header);
    return 1;
  } catch (...) {
    return 0;
  }
}

int32_t VXL_ExecuteScript(uint8_t* pixels) {
  auto& r = vxl::run();
  if (!r.active || !r.loaded || !r.buffers || !pixels) return 0;
  try {
    // The pixels must hold the loaded script's width x height x 4 bytes.
    vxl::render_script(r.script, pixels);
    return 1;
  } catch (...) {
    return 0;
  }
}

void VXL_Finish(void) { vxl::run() = vxl::Run{}; }

}  // extern "C"
