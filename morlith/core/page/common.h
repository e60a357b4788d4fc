// Engine-wide conventions: flag bytes, checked size arithmetic and the
// exception guard every allocating or pixel-processing export runs under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/threads/parallel.h"

namespace mrl {

// Flags cross the interface in a 32-bit slot; only the low byte counts.
inline bool flag_on(int32_t v) { return (v & 0xFF) != 0; }
inline uint8_t flag_byte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

// Number of pixels of a w x h plane, computed in 64 bits; 0 for negative sizes.
inline uint64_t pixel_count(int64_t w, int64_t h) {
  return (w <= 0 || h <= 0) ? 0u : static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
}

// Opacity percent -> 0..256 by x 2.56 with truncation; the percent is clamped to
// 0..100 first so out-of-range values cannot wrap the 16-bit field.
inline uint16_t opacity_from_percent(int32_t pct) {
  if (pct < 0) pct = 0;
  if (pct > 100) pct = 100;
  return static_cast<uint16_t>(static_cast<float>(pct) * 2.56f);
}

void set_last_error(const char* text);

// Runs body as one engine call (its loops may keep their workers awake for
// the next, until it returns); any exception becomes the operation's fixed
// " Excpt" text and the neutral result. Nothing raised inside the engine
// crosses the interface. Every export runs under this guard or its quiet
// form; no other code of the engine catches.
template <class R, class F>
R guarded(const char* excpt_text, R neutral, F&& body) noexcept {
  const par::CallScope call;
  try {
    return body();
  } catch (...) {
    if (excpt_text) set_last_error(excpt_text);
    return neutral;
  }
}

template <class F>
void guarded_void(const char* excpt_text, F&& body) noexcept {
  const par::CallScope call;
  try {
    body();
  } catch (...) {
    if (excpt_text) set_last_error(excpt_text);
  }
}

// The quiet form, for an operation that sets no text: an exception gives the
// neutral result and leaves the last-error text as it was. Also the way an
// inner step that may fail without failing its caller (an optional cache, a
// fallback) is run.
template <class R, class F>
R guarded_quiet(R neutral, F&& body) noexcept {
  return guarded(nullptr, neutral, std::forward<F>(body));
}

template <class F>
void guarded_quiet_void(F&& body) noexcept {
  guarded_void(nullptr, std::forward<F>(body));
}

}  // namespace mrl
