// Result blocks of the imaging layer and the start/stop calls of its families.
#include <cstdlib>

#include "libraries/isl/codecs/encoder.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/transform_list.h"

namespace isl {

// Zero bytes, or more than the largest image plus 64 KiB, gives null; other sizes come from malloc
// and go back through GlobalFree.
void* block_alloc(uint64_t bytes) {
  if (bytes == 0 || bytes > kMaxImageBytes + 65536) return nullptr;
  return std::malloc(static_cast<size_t>(bytes));
}

}  // namespace isl

extern "C" {

// Returning null lets a caller clear its pointer with the result.
void* GlobalFree(void* block) {
  std::free(block);
  return nullptr;
}

// These start calls only report success.
int32_t is6_Initialize(const char*) { return 1; }
int32_t is5_Initialize(const char*) { return 1; }
// The v4 JPEG coder is reset both when this family starts and when it exits.
int32_t IS40_Initialize(const char*) {
  isl::reset_v4_jpeg_coder();
  return 1;
}
int32_t ISE40_Initialize(const char*) { return 1; }
int32_t IS3Initialize(const char*) { return 1; }
int32_t ISE3Initialize(const char*) { return 1; }
int32_t SARAW_Initialize(const char*) { return 1; }

int32_t is6_Exit(void) { return 1; }
int32_t SARAW_Exit(void) { return 1; }
// The is5 and IS3 families drop their stored transforms on exit.
int32_t is5_Exit(void) { isl::clear_transforms(); return 1; }
int32_t IS40_Exit(void) {
  isl::reset_v4_jpeg_coder();
  return 1;
}
int32_t IS3Exit(void) { isl::clear_transforms(); return 1; }

}  // extern "C"
