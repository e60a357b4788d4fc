// The pattern functions filter scripts get, held to the interpreter's own:
// string.find, match, gmatch and gsub give the same results and the same
// error texts as Lua 5.1's string library over a table of cases and over
// seeded random patterns and subjects. Only what Lua 5.1 cannot do safely
// differs: very deep patterns are refused.
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <random>
#include <string>
#include <vector>

#include "morlith/imaging/script/script_patterns.h"

namespace script_patterns_test {

namespace {

// Every value of a call as text, numbers exactly; an error as its text.
const char* kShow =
    "function show(ok, ...) local t = {ok and 'ok' or 'error'} "
    "for i = 1, select('#', ...) do local v = select(i, ...) "
    "t[#t + 1] = type(v) .. ':' .. (type(v) == 'number' and string.format('%.17g', v) or tostring(v)) end "
    "return table.concat(t, '|') end "
    "function all(f, ...) local r = {} for a, b, c in f(...) do r[#r + 1] = show(true, a, b, c) end "
    "return table.concat(r, ';') end";

class Interpreters : public ::testing::Test {
 protected:
  void SetUp() override {
    for (lua_State** L : {&own_, &ours_}) {
      *L = luaL_newstate();
      ASSERT_NE(*L, nullptr);
      luaL_openlibs(*L);
      ASSERT_EQ(luaL_dostring(*L, kShow), 0);
    }
    mrl::install_pattern_functions(ours_);
    ASSERT_NE(find_of(ours_), find_of(own_));
  }
  static lua_CFunction find_of(lua_State* L) {
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "find");
    const lua_CFunction f = lua_tocfunction(L, -1);
    lua_pop(L, 2);
    return f;
  }
  void TearDown() override {
    lua_close(own_);
    lua_close(ours_);
  }

  // The shown result of `expression` with the subject and pattern as s and p.
  static std::string eval(lua_State* L, const std::string& expression, const std::string& s,
                          const std::string& p) {
    lua_pushlstring(L, s.data(), s.size());
    lua_setglobal(L, "s");
    lua_pushlstring(L, p.data(), p.size());
    lua_setglobal(L, "p");
    const std::string chunk = "return show(pcall(function() return " + expression + " end))";
    if (luaL_dostring(L, chunk.c_str()) != 0) return std::string("chunk failed: ") + lua_tostring(L, -1);
    std::string r = lua_tostring(L, -1);
    lua_settop(L, 0);
    return r;
  }

  void same(const std::string& expression, const std::string& s, const std::string& p) {
    EXPECT_EQ(eval(ours_, expression, s, p), eval(own_, expression, s, p))
        << expression << " with s = \"" << s << "\", p = \"" << p << "\"";
  }

  lua_State* own_ = nullptr;
  lua_State* ours_ = nullptr;
};

const char* const kCalls[] = {
    "s:find(p)",
    "s:find(p, 3)",
    "s:find(p, -4)",
    "s:find(p, 40)",
    "s:find(p, 1, true)",
    "s:match(p)",
    "s:match(p, 2)",
    "s:match(p, -2)",
    "all(string.gmatch, s, p)",
    "s:gsub(p, '<%0>')",
    "s:gsub(p, '%1-%1', 2)",
    "s:gsub(p, {a = 'A', ab = false})",
    "s:gsub(p, function(x, y) return y end)",
    "s:gsub(p, '%%%2%')",
    "s:gsub(p, 7)",
};

TEST_F(Interpreters, PatternFunctionsMatchTheInterpretersOwnOnATable) {
  using namespace std::string_literals;
  const struct {
    std::string s, p;
  } cases[] = {
      {"hello world", "o"},
      {"hello world", "l+"},
      {"hello world", "(h)(e)"},
      {"hello world", "^(%w+)"},
      {"hello world", "(%w+)$"},
      {"key = value", "(%w+)%s*=%s*(%w+)"},
      {"  trim  ", "^%s*(.-)%s*$"},
      {"a,b,,c", "([^,]*)"},
      {"THE (quick) fox", "%((%a+)%)"},
      {"f(a(b)c)d", "%b()"},
      {"THE (quick) fox", "%f[%a]%a+"},
      {"aaa", "a-"},
      {"aaa", "a-b"},
      {"aaab", "a*b"},
      {"abcabc", "(abc)%1"},
      {"x = 1.5e3", "[%d%.e]+"},
      {"[]]", "[]]"},
      {"a-b", "[a%-]+"},
      {"a.b", "%."},
      {"", ""},
      {"abc", ""},
      {"abc", "()"},
      {"abc", "()b()"},
      {"a\0b"s, "%z"},
      {"abc", "[^%a]"},
      {"ABC def", "%u+"},
      {"xyz", "$"},
      {"a$b", "a$b"},
      {"a^b", "a^b"},
      {"abc", "^abc$"},
      {"abc", "(a)(b)(c)"},
      {"abc", "%"},
      {"abc", "[a"},
      {"abc", "(a"},
      {"abc", "a)"},
      {"abc", "%1"},
      {"abc", "%b"},
      {"abc", "%f"},
      {"abc", "%fa"},
      {"abc", "(()"},
      {"abc", "[%"},
      {"hello", "l?"},
      {"hello", "he?l+o?"},
      {"a.b.c", "[.]"},
      {"10 20 30", "%d+"},
  };
  for (const auto& c : cases)
    for (const char* call : kCalls) same(call, c.s, c.p);
}

// Seeded random patterns of a few items over subjects of a small alphabet:
// most are malformed somewhere, so errors are compared as often as results.
TEST_F(Interpreters, PatternFunctionsMatchTheInterpretersOwnOnRandomPatterns) {
  const std::vector<std::string> items = {
      "a", "b",  ".",  "%a", "%d",   "%s",     "%W", "[ab]", "[^a]", "[a-c]", "*", "+",   "-", "?",  "(",
      ")", "()", "%1", "%2", "%b()", "%f[%a]", "^",  "$",    "%",    "[",     "]", "(a)", "x", "%.", " "};
  const std::string alphabet = "aab b(c)1 2.x";
  std::mt19937 gen(20261216);
  for (int round = 0; round < 1500; ++round) {
    std::string p, s;
    const int n_items = 1 + int(gen() % 6);
    for (int i = 0; i < n_items; ++i) p += items[gen() % items.size()];
    const int n_chars = int(gen() % 12);
    for (int i = 0; i < n_chars; ++i) s += alphabet[gen() % alphabet.size()];
    same(kCalls[round % std::size(kCalls)], s, p);
    same("s:find(p)", s, p);
  }
}

// Lua 5.1's matcher recurses once an item and runs out of stack on a
// pattern of some hundred thousand items; ours refuses very deep patterns.
TEST_F(Interpreters, VeryDeepPatternsAreRefused) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "a*";
  const std::string refused = eval(ours_, "s:find(p)", "aaaa", deep);
  EXPECT_TRUE(refused.starts_with("error|") && refused.ends_with(": pattern too complex")) << refused;
  std::string fine;
  for (int i = 0; i < 50; ++i) fine += "a*";
  same("s:find(p)", "aaaa", fine);
}

}  // namespace

}  // namespace script_patterns_test
