// Parser of effect-script files: a first line "mrlfx 1", a "size W H" line,
// then one drawing or effect element per line (docs/effect-script-format.md).
// Nothing in a script refers to another file or runs anything; the size is
// checked before any pixel memory exists.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/scripts/script.h"

namespace vxl {
namespace {

// Accepts only a whole base-10 number in [lo, hi]; empty text, more than 11 characters (the length
// of -2147483648) or trailing characters fail, so "12x" and "1e3" are rejected.
bool parse_int(const std::string& s, int32_t lo, int32_t hi, int32_t& out) {
  if (s.empty() || s.size() > 11) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = int32_t(v);
  return true;
}

bool parse_colour(const std::string& s, Colour& c) {
  // Takes #RRGGBB or #RRGGBBAA with alpha defaulting to 255; the bytes are read in R, G, B, A
  // order and stored as BGRA, so "#FF8000" gives r 255, g 128, b 0, a 255.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  uint32_t v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    uint32_t byte = 0;
    for (size_t k = 1; k <= 2; ++k) {
      const char ch = s[i + k];
      byte <<= 4;
      if (ch >= '0' && ch <= '9') byte |= uint32_t(ch - '0');
      else if (ch >= 'a' && ch <= 'f') byte |= uint32_t(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') byte |= uint32_t(ch - 'A' + 10);
      else return false;
    }
    v[i / 2] = byte;
  }
  c = {uint8_t(v[2]), uint8_t(v[1]), uint8_t(v[0]), uint8_t(v[3])};
  return true;
}

constexpr int32_t kCoord = 1 << 20;  // coordinates and radii stay within +-2^20

// A line must have exactly 1 + ints + colours tokens, so rect needs 6; only ellipse allows one
// extra token, its soft edge.
struct Form {
  const char* word;
  Op op;
  int ints;     // integer operands before the colours
  int colours;  // colour operands
  bool optional_int;  // one more integer may follow the colours
};

// Element forms by keyword.
const Form kForms[] = {
    {"fill", Op::Fill, 0, 1, false},
    {"rect", Op::Rect, 4, 1, false},
    {"ellipse", Op::Ellipse, 4, 1, true},  // optional edge softness
    {"linear", Op::Linear, 4, 2, false},
    {"radial", Op::Radial, 3, 2, false},
    {"noise", Op::Noise, 2, 0, false},
};

bool parse_element(const std::vector<std::string>& t, Element& e) {
  if (t[0] == "effect") {
    // effect N index=value ...
    if (t.size() < 2) return false;
    e.op = Op::Effect;
    if (!parse_int(t[1], 0, 100000, e.effect) || !effect_known(e.effect)) return false;
    // Defaults are applied first, so indexes that are not named keep them, and a repeated index
    // keeps its last value.
    effect_defaults(e.effect, e.values);
    for (size_t i = 2; i < t.size(); ++i) {
      const size_t eq = t[i].find('=');
      int32_t idx, val;
      if (eq == std::string::npos || !parse_int(t[i].substr(0, eq), VXL_FIRST_VALUE, VXL_LAST_VALUE, idx) ||
          !parse_int(t[i].substr(eq + 1), -1000000, 1000000, val))
        return false;
      e.values[idx] = val;
    }
    return true;
  }
  for (const Form& f : kForms) {
    if (t[0] != f.word) continue;
    const size_t fixed = 1 + size_t(f.ints) + size_t(f.colours);
    if (t.size() != fixed && !(f.optional_int && t.size() == fixed + 1)) return false;
    e.op = f.op;
    for (int i = 0; i < f.ints; ++i)
      if (!parse_int(t[size_t(1 + i)], f.op == Op::Noise && i == 0 ? INT32_MIN : -kCoord,
                     f.op == Op::Noise && i == 0 ? INT32_MAX : kCoord, e.n[i]))
        return false;
    if (f.op == Op::Noise && (e.n[1] < 0 || e.n[1] > 255)) return false;
    if (f.colours >= 1 && !parse_colour(t[size_t(1 + f.ints)], e.c0)) return false;
    if (f.colours >= 2 && !parse_colour(t[size_t(2 + f.ints)], e.c1)) return false;
    // Only ellipse can reach this; its seventh token goes to n[4] as the soft edge, 0 to 2^20.
    if (t.size() == fixed + 1 && !parse_int(t[fixed], 0, kCoord, e.n[f.ints])) return false;
    return true;
  }
  return false;
}

}  // namespace

bool parse_script(const std::string& text, Script& script) {
  // Every failure returns before script is assigned, so the caller's script stays as it was.
  if (text.size() > kMaxFileBytes || text.find('\0') != std::string::npos) return false;
  std::istringstream in(text);
  std::string line;
  Script s;
  bool have_magic = false, have_size = false;
  uint64_t work = 0;
  while (std::getline(in, line)) {
    // Strips CR for CRLF files, cuts from // on, then splits on whitespace, so blank and
    // comment-only lines are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t hash = line.find("//");
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty()) continue;
    // The magic line must be the first non-blank line and the size line the second.
    if (!have_magic) {
      if (t.size() != 2 || t[0] != "mrlfx" || t[1] != "1") return false;
      have_magic = true;
      continue;
    }
    if (!have_size) {
      if (t.size() != 3 || t[0] != "size" || !parse_int(t[1], 1, kMaxSide, s.width) ||
          !parse_int(t[2], 1, kMaxSide, s.height) ||
          uint64_t(s.width) * uint64_t(s.height) > kMaxPixels)
        return false;
      have_size = true;
      continue;
    }
    if (s.elements.size() >= kMaxElements) return false;
    Element e{};
    if (!parse_element(t, e)) return false;
    // Work is summed as elements arrive, and the load fails as soon as it passes kMaxWork; a
    // single trees effect on 4096 x 4096 costs 1014694 x 16777216 / 1000 ns, about 17 s, and is
    // refused on its own.
    work += element_work(e, s.width, s.height);
    if (work > kMaxWork) return false;
    s.elements.push_back(e);
  }
  // A size line with no elements is accepted; text without a size line, including empty text, is
  // not.
  if (!have_size) return false;
  script = std::move(s);
  return true;
}

bool load_script(const char* path, Script& script) {
  if (!path || !*path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  struct stat st;
  // The path must name a regular file of at most kMaxFileBytes before anything is read.
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFileBytes;
  std::string text;
  if (ok) {
    text.resize(size_t(st.st_size));
    // A short read fails the load; an empty file skips fread and is then refused by parse_script
    // for lacking a size line.
    ok = text.empty() || std::fread(text.data(), 1, text.size(), f) == text.size();
  }
  std::fclose(f);
  return ok && parse_script(text, script);
}

}  // namespace vxl
