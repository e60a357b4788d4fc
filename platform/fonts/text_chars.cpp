// Characters of a text: UTF-8 where the bytes are well-formed UTF-8, one
// Windows-1252 character per byte elsewhere.
#include <cstddef>
#include <cstdint>

#include "platform/fonts/fonts.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the unassigned ones keep their own value.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t cp1252(uint8_t b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

// The code point of a well-formed UTF-8 sequence at s and its length, or 0
// when the bytes there are not one.
size_t utf8_sequence(const uint8_t* s, uint32_t* cp) {
  const uint8_t b0 = s[0];
  size_t n;
  uint32_t v, least;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, v = b0 & 0x1Fu, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, v = b0 & 0x0Fu, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, v = b0 & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  // A terminator is no continuation byte, so the loop stops at the text's end.
  for (size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = v << 6 | (s[i] & 0x3Fu);
  }
  if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

}  // namespace

extern "C" uint32_t sf_next_char(const char* text, size_t* bytes) {
  size_t n = 0;
  uint32_t cp = 0;
  if (text && *text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    if (s[0] < 0x80) {
      cp = s[0], n = 1;
    } else if ((n = utf8_sequence(s, &cp)) == 0) {
      cp = cp1252(s[0]), n = 1;
    }
  }
  if (bytes) *bytes = n;
  return cp;
}
