// zlib buffers: standard zlib streams (header, deflate data, Adler-32).
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "libraries/isl/isl.h"

extern "C" {

uint32_t IS3ZDeflateBuffer(const void* in, uint32_t in_len, void* out, uint32_t out_cap,
                           int32_t level) {
  if (!in || !out || out_cap == 0) return 0;
  if (level < -1) level = -1;
  if (level > 9) level = 9;
  const uLong bound = compressBound(in_len);
  uLongf len = bound;
  if (out_cap >= bound) {
    // Fits whatever the data: compress straight into the caller's buffer.
    if (compress2(static_cast<Bytef*>(out), &len, static_cast<const Bytef*>(in), in_len, level) !=
        Z_OK)
      return 0;
    return static_cast<uint32_t>(len);
  }
  // Might not fit: compress aside so that a failure leaves out untouched.
  auto* tmp = static_cast<Bytef*>(std::malloc(bound));
  if (!tmp) return 0;
  uint32_t result = 0;
  if (compress2(tmp, &len, static_cast<const Bytef*>(in), in_len, level) == Z_OK &&
      len <= out_cap) {
    std::memcpy(out, tmp, len);
    result = static_cast<uint32_t>(len);
  }
  std::free(tmp);
  return result;
}

uint32_t IS3ZInflateBuffer(const void* in, uint32_t in_len, void* out, uint32_t out_cap,
                           uint32_t) {
  if (!in || !out || in_len == 0 || out_cap == 0) return 0;
  // Inflate aside first: a corrupt or truncated stream must not change out.
  auto* tmp = static_cast<Bytef*>(std::malloc(out_cap));
  if (!tmp) return 0;
  z_stream zs{};
  uint32_t result = 0;
  if (inflateInit(&zs) == Z_OK) {
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(in));
    zs.avail_in = in_len;
    zs.next_out = tmp;
    zs.avail_out = out_cap;
    const int rc = inflate(&zs, Z_FINISH);
    // Only a complete stream counts; Z_BUF_ERROR means it was cut short or
    // holds more than out_cap bytes.
    if (rc == Z_STREAM_END) {
      result = static_cast<uint32_t>(zs.total_out);
      std::memcpy(out, tmp, result);
    }
    inflateEnd(&zs);
  }
  std::free(tmp);
  return result;
}

}  // extern "C"
