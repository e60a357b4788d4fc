// string.find, string.match, string.gmatch and string.gsub for filter
// scripts: Lua 5.1's patterns, results and error texts, matched by a
// backtracking matcher of the host's own that charges every step to the run's
// budget. The interpreter's own matcher runs in C without ever reaching the
// count hook, so a backtracking pattern (".-.-.-b" over a long subject) would
// hold the program for hours, and a pattern of very many items would run it
// out of stack; here the first ends with the budget's error and the second
// with "pattern too complex".
#include "morlith/imaging/script/script_patterns.h"

#include <lauxlib.h>

#include <cctype>
#include <cstddef>
#include <cstring>

#include "morlith/imaging/script/script_budget.h"

namespace mrl {

namespace {

constexpr char kEscape = '%';
constexpr char kSpecials[] = "^$*+?.([%-";
constexpr int kMaxCaptures = LUA_MAXCAPTURES;
constexpr ptrdiff_t kUnfinished = -1;  // capture length of an open capture
constexpr ptrdiff_t kPosition = -2;    // capture length of a position capture "()"
// Nested pattern items (captures, quantifiers) a match may hold open.
constexpr int kMaxDepth = 200;
// Steps are handed to the budget in batches of this many; a step of the
// matcher costs about what two instructions of the interpreter do.
constexpr uint64_t kChargeEvery = 4096;
constexpr uint64_t kStepsPerMatch = 2;

unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// One class letter (%a, %d, ...; upper case for the complement) against a
// character; any other letter stands for itself.
bool class_matches(int c, int letter) {
  bool m;
  switch (std::tolower(letter)) {
    case 'a':
      m = std::isalpha(c);
      break;
    case 'c':
      m = std::iscntrl(c);
      break;
    case 'd':
      m = std::isdigit(c);
      break;
    case 'l':
      m = std::islower(c);
      break;
    case 'p':
      m = std::ispunct(c);
      break;
    case 's':
      m = std::isspace(c);
      break;
    case 'u':
      m = std::isupper(c);
      break;
    case 'w':
      m = std::isalnum(c);
      break;
    case 'x':
      m = std::isxdigit(c);
      break;
    case 'z':
      m = c == 0;
      break;
    default:
      return letter == c;
  }
  return std::isupper(letter) ? !m : m;
}

// A set "[...]" from `p` (its '[') to `last` (its ']') against a character.
bool set_matches(int c, const char* p, const char* last) {
  bool in = true;
  if (p[1] == '^') {
    in = false;
    ++p;
  }
  while (++p < last) {
    if (*p == kEscape) {
      ++p;
      if (class_matches(c, uc(*p))) return in;
    } else if (p[1] == '-' && p + 2 < last) {
      p += 2;
      if (uc(p[-2]) <= c && c <= uc(*p)) return in;
    } else if (uc(*p) == c) {
      return in;
    }
  }
  return !in;
}

class Matcher {
 public:
  Matcher(lua_State* L, const char* subject, size_t length)
      : L_(L), begin_(subject), end_(subject + length) {}
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Where a match of pattern `p` at `s` ends, or null.
  const char* match_at(const char* s, const char* p) {
    level_ = 0;
    depth_ = 0;
    return match(s, p);
  }

  // Pushes capture i (the whole match s..e as capture 0 when there is none).
  void push_capture(int i, const char* s, const char* e) {
    if (i >= level_) {
      if (i == 0)
        lua_pushlstring(L_, s, size_t(e - s));
      else
        luaL_error(L_, "invalid capture index");
      return;
    }
    const ptrdiff_t len = capture_[i].len;
    if (len == kUnfinished) luaL_error(L_, "unfinished capture");
    if (len == kPosition)
      lua_pushinteger(L_, capture_[i].init - begin_ + 1);
    else
      lua_pushlstring(L_, capture_[i].init, size_t(len));
  }

  // Pushes every capture (or the whole match when there is none and s is
  // given); returns how many.
  int push_captures(const char* s, const char* e) {
    const int n = (level_ == 0 && s) ? 1 : level_;
    luaL_checkstack(L_, n, "too many captures");
    for (int i = 0; i < n; ++i) push_capture(i, s, e);
    return n;
  }

  const char* begin() const { return begin_; }
  const char* end() const { return end_; }

 private:
  struct Capture {
    const char* init;
    ptrdiff_t len;
  };

  // One step of matching; the budget hears of them in batches (the last,
  // unfinished batch of a call is not charged).
  void step() {
    if (++pending_ >= kChargeEvery) {
      pending_ = 0;
      charge_steps(L_, kChargeEvery * kStepsPerMatch);
    }
  }

  // The end of the single-character class at p.
  const char* class_end(const char* p) {
    switch (*p++) {
      case kEscape:
        if (*p == '\0') luaL_error(L_, "malformed pattern (ends with '%%')");
        return p + 1;
      case '[':
        if (*p == '^') ++p;
        do {  // the first character may be a ']'
          if (*p == '\0') luaL_error(L_, "malformed pattern (missing ']')");
          if (*p++ == kEscape && *p != '\0') ++p;
        } while (*p != ']');
        return p + 1;
      default:
        return p;
    }
  }

  static bool single_matches(int c, const char* p, const char* ep) {
    switch (*p) {
      case '.':
        return true;
      case kEscape:
        return class_matches(c, uc(p[1]));
      case '[':
        return set_matches(c, p, ep - 1);
      default:
        return uc(*p) == c;
    }
  }

  const char* match_balance(const char* s, const char* p) {
    if (p[0] == '\0' || p[1] == '\0') luaL_error(L_, "unbalanced pattern");
    if (s >= end_ || *s != p[0]) return nullptr;
    int open = 1;
    while (++s < end_) {
      step();
      if (*s == p[1]) {
        if (--open == 0) return s + 1;
      } else if (*s == p[0]) {
        ++open;
      }
    }
    return nullptr;
  }

  const char* match_back_reference(const char* s, int letter) {
    const int i = letter - '1';
    if (i < 0 || i >= level_ || capture_[i].len == kUnfinished) luaL_error(L_, "invalid capture index");
    const ptrdiff_t len = capture_[i].len;
    // A position capture matches nothing.
    if (len < 0 || end_ - s < len || std::memcmp(capture_[i].init, s, size_t(len)) != 0) return nullptr;
    return s + len;
  }

  const char* open_capture(const char* s, const char* p, ptrdiff_t what) {
    if (level_ >= kMaxCaptures) luaL_error(L_, "too many captures");
    capture_[level_] = {s, what};
    ++level_;
    const char* r = match(s, p);
    if (!r) --level_;
    return r;
  }

  const char* close_capture(const char* s, const char* p) {
    int i = level_ - 1;
    while (i >= 0 && capture_[i].len != kUnfinished) --i;
    if (i < 0) luaL_error(L_, "invalid pattern capture");
    capture_[i].len = s - capture_[i].init;
    const char* r = match(s, p);
    if (!r) capture_[i].len = kUnfinished;
    return r;
  }

  // Item p .. ep repeated as often as it matches, then the rest of the
  // pattern, giving back one repetition at a time.
  const char* longest(const char* s, const char* p, const char* ep) {
    ptrdiff_t n = 0;
    while (s + n < end_ && single_matches(uc(s[n]), p, ep)) {
      step();
      ++n;
    }
    for (; n >= 0; --n) {
      if (const char* r = match(s + n, ep + 1)) return r;
    }
    return nullptr;
  }

  // Item p .. ep repeated as seldom as the rest of the pattern allows.
  const char* shortest(const char* s, const char* p, const char* ep) {
    for (;;) {
      if (const char* r = match(s, ep + 1)) return r;
      if (s < end_ && single_matches(uc(*s), p, ep)) {
        step();
        ++s;
      } else {
        return nullptr;
      }
    }
  }

  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  };

  const char* match(const char* s, const char* p) {
    const Depth depth(depth_);
    if (depth_ > kMaxDepth) luaL_error(L_, "pattern too complex");
    for (;;) {
      step();
      switch (*p) {
        case '(':
          return p[1] == ')' ? open_capture(s, p + 2, kPosition) : open_capture(s, p + 1, kUnfinished);
        case ')':
          return close_capture(s, p + 1);
        case '\0':
          return s;
        case '$':
          if (p[1] == '\0') return s == end_ ? s : nullptr;
          break;
        case kEscape:
          if (p[1] == 'b') {
            s = match_balance(s, p + 2);
            if (!s) return nullptr;
            p += 4;
            continue;
          }
          if (p[1] == 'f') {
            p += 2;
            if (*p != '[') luaL_error(L_, "missing '[' after '%%f' in pattern");
            const char* ep = class_end(p);
            const int before = s == begin_ ? 0 : uc(s[-1]);
            const int at = s < end_ ? uc(*s) : 0;
            if (set_matches(before, p, ep - 1) || !set_matches(at, p, ep - 1)) return nullptr;
            p = ep;
            continue;
          }
          if (std::isdigit(uc(p[1]))) {
            s = match_back_reference(s, uc(p[1]));
            if (!s) return nullptr;
            p += 2;
            continue;
          }
          break;
        default:
          break;
      }
      // A single-character item, perhaps with a quantifier.
      const char* ep = class_end(p);
      const bool m = s < end_ && single_matches(uc(*s), p, ep);
      switch (*ep) {
        case '?':
          if (m) {
            if (const char* r = match(s + 1, ep + 1)) return r;
          }
          p = ep + 1;
          continue;
        case '*':
          return longest(s, p, ep);
        case '+':
          return m ? longest(s + 1, p, ep) : nullptr;
        case '-':
          return shortest(s, p, ep);
        default:
          if (!m) return nullptr;
          ++s;
          p = ep;
          continue;
      }
    }
  }

  lua_State* L_;
  const char* begin_;
  const char* end_;
  int level_ = 0;
  int depth_ = 0;
  Capture capture_[kMaxCaptures] = {};
  uint64_t pending_ = 0;
};

// A negative position counts from the end (-1 the last character).
ptrdiff_t position(lua_Integer pos, size_t len) {
  if (pos < 0) pos += lua_Integer(len) + 1;
  return pos >= 0 ? ptrdiff_t(pos) : 0;
}

// string.find and string.match.
int find_or_match(lua_State* L, bool find) {
  size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  ptrdiff_t init = position(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init < 0)
    init = 0;
  else if (size_t(init) > ls)
    init = ptrdiff_t(ls);
  if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
    // A plain search (glibc's memmem takes linear time).
    charge_steps(L, (ls - size_t(init)) / 8);
    const void* at = lp == 0 ? s + init : memmem(s + init, ls - size_t(init), p, lp);
    if (!at) {
      lua_pushnil(L);
      return 1;
    }
    const ptrdiff_t start = static_cast<const char*>(at) - s;
    lua_pushinteger(L, start + 1);
    lua_pushinteger(L, start + ptrdiff_t(lp));
    return 2;
  }
  Matcher m(L, s, ls);
  const bool anchored = *p == '^';
  if (anchored) ++p;
  const char* s1 = s + init;
  do {
    if (const char* e = m.match_at(s1, p)) {
      if (!find) return m.push_captures(s1, e);
      lua_pushinteger(L, s1 - s + 1);
      lua_pushinteger(L, e - s);
      return m.push_captures(nullptr, nullptr) + 2;
    }
  } while (s1++ < m.end() && !anchored);
  lua_pushnil(L);
  return 1;
}

int str_find(lua_State* L) { return find_or_match(L, true); }
int str_match(lua_State* L) { return find_or_match(L, false); }

// The iterator of string.gmatch: subject, pattern and the next position as
// upvalues.
int gmatch_next(lua_State* L) {
  // debug.setupvalue can change what the iterator holds.
  if (lua_type(L, lua_upvalueindex(1)) != LUA_TSTRING || lua_type(L, lua_upvalueindex(2)) != LUA_TSTRING)
    return luaL_error(L, "the gmatch iterator lost its subject or pattern");
  size_t ls = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  Matcher m(L, s, ls);
  for (const char* src = s + size_t(lua_tointeger(L, lua_upvalueindex(3))); src <= m.end(); ++src) {
    if (const char* e = m.match_at(src, p)) {
      lua_Integer next = e - s;
      if (e == src) ++next;  // an empty match moves on by one
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return m.push_captures(src, e);
    }
  }
  return 0;
}

int str_gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, gmatch_next, 3);
  return 1;
}

// The replacement string of gsub, with %0 .. %9 and %% in it.
void add_replacement_string(lua_State* L, Matcher& m, luaL_Buffer& b, const char* s, const char* e) {
  size_t n = 0;
  const char* r = lua_tolstring(L, 3, &n);
  for (size_t i = 0; i < n; ++i) {
    if (r[i] != kEscape) {
      luaL_addchar(&b, r[i]);
      continue;
    }
    ++i;  // a '%' at the very end takes the string's terminator, as Lua 5.1 does
    if (!std::isdigit(uc(r[i]))) {
      luaL_addchar(&b, r[i]);
    } else if (r[i] == '0') {
      luaL_addlstring(&b, s, size_t(e - s));
    } else {
      m.push_capture(r[i] - '1', s, e);
      luaL_addvalue(&b);
    }
  }
}

void add_replacement(lua_State* L, Matcher& m, luaL_Buffer& b, const char* s, const char* e) {
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      add_replacement_string(L, m, b, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = m.push_captures(s, e);
      lua_call(L, n, 1);
      break;
    }
    default:  // a table
      m.push_capture(0, s, e);
      lua_gettable(L, 3);
      break;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false: the original text stays
    lua_pop(L, 1);
    lua_pushlstring(L, s, size_t(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(&b);
}

int str_gsub(lua_State* L) {
  size_t ls = 0;
  const char* src = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checkstring(L, 2);
  const int type = lua_type(L, 3);
  const int most = luaL_optint(L, 4, int(ls + 1));
  luaL_argcheck(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE,
                3, "string/function/table expected");
  const bool anchored = *p == '^';
  if (anchored) ++p;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  Matcher m(L, src, ls);
  int n = 0;
  while (n < most) {
    const char* e = m.match_at(src, p);
    if (e) {
      ++n;
      add_replacement(L, m, b, src, e);
    }
    if (e && e > src)
      src = e;
    else if (src < m.end())
      luaL_addchar(&b, *src++);
    else
      break;
    if (anchored) break;
  }
  luaL_addlstring(&b, src, size_t(m.end() - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace

void install_pattern_functions(lua_State* L) {
  lua_getglobal(L, "string");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const luaL_Reg functions[] = {{"find", str_find},
                                {"match", str_match},
                                {"gmatch", str_gmatch},
                                {"gsub", str_gsub},
                                {nullptr, nullptr}};
  for (const luaL_Reg* f = functions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  lua_pop(L, 1);
}

}  // namespace mrl
