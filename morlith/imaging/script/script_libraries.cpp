// The standard libraries as filter scripts get them. A filter script is a
// program the user chose to run: it has Lua's standard libraries and the
// user's rights. What the host changes keeps its own promises:
// - only source text is loaded, through every door (the script file, load,
//   loadstring, loadfile, dofile and require's searcher): the interpreter
//   does not check precompiled code, and a damaged chunk could crash the
//   program;
// - no native module is loaded at all: package.loadlib is gone and require
//   searches only package.preload and Lua source along package.path, whatever
//   package.cpath says; native code enters the program only as a plug-in;
// - the count hook that keeps the run's budget cannot be removed
//   (debug.sethook), and the work done in C for table sorting, shifting and
//   full collections is charged to the budget;
// - the tables behind the host's userdata (metatables, environments, the
//   registry) are out of reach, so a script cannot give a userdata a
//   finalizer of its own: finalizers run with the interpreter's hooks off
//   (out of the budget's reach) and when the host closes the state, after
//   the run;
// - os.exit is refused, as it would end the painting program and lose the
//   open page.
#include "morlith/imaging/script/script_libraries.h"

#include <lauxlib.h>
#include <lualib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morlith/imaging/script/script_budget.h"
#include "morlith/imaging/script/script_patterns.h"

namespace mrl {

namespace {

constexpr char kNoBytecode[] = "precompiled scripts are not accepted";

[[noreturn]] void not_available(lua_State* L, const char* what) {
  luaL_error(L, "%s is not available to filter scripts", what);
  std::abort();  // luaL_error does not return
}

// ---- source only ----

// Hands a chunk's pieces on and stops at once when the chunk begins as a
// precompiled one.
struct SourceOnly {
  lua_Reader inner;
  void* inner_ud;
  bool started = false;
  bool binary = false;
};

const char* source_only(lua_State* L, void* ud, size_t* size) {
  SourceOnly& s = *static_cast<SourceOnly*>(ud);
  if (s.binary) {
    *size = 0;
    return nullptr;
  }
  const char* piece = s.inner(L, s.inner_ud, size);
  if (!s.started && piece && *size > 0) {
    s.started = true;
    if (piece[0] == LUA_SIGNATURE[0]) {
      s.binary = true;
      *size = 0;
      return nullptr;
    }
  }
  return piece;
}

// lua_load of source text only: 0 with the function on the stack, or an
// error status with its text there.
int load_source(lua_State* L, lua_Reader reader, void* ud, const char* chunk_name, const char* what) {
  SourceOnly s{reader, ud};
  const int status = lua_load(L, source_only, &s, chunk_name);
  if (status == 0 && s.binary) {
    lua_pop(L, 1);
    lua_pushfstring(L, "cannot load %s: %s", what, kNoBytecode);
    return LUA_ERRSYNTAX;
  }
  return status;
}

// The script file's reader, as luaL_loadfile reads: a first line beginning
// with '#' is skipped but still counts as a line.
struct SourceFile {
  std::FILE* f = nullptr;
  bool close = false;
  bool extra_newline = false;
  char buf[LUAL_BUFFERSIZE];
  ~SourceFile() {
    if (f && close) std::fclose(f);
  }
};

const char* read_file_piece(lua_State*, void* ud, size_t* size) {
  SourceFile& s = *static_cast<SourceFile*>(ud);
  if (s.extra_newline) {
    s.extra_newline = false;
    *size = 1;
    return "\n";
  }
  if (std::feof(s.f)) return nullptr;
  *size = std::fread(s.buf, 1, sizeof s.buf, s.f);
  return *size > 0 ? s.buf : nullptr;
}

struct StringChunk {
  const char* s;
  size_t n;
};

const char* read_string_piece(lua_State*, void* ud, size_t* size) {
  StringChunk& c = *static_cast<StringChunk*>(ud);
  if (c.n == 0) return nullptr;
  *size = c.n;
  c.n = 0;
  return c.s;
}

// load's reader: the function at index 1 gives the pieces; index 3 keeps the
// last one alive.
const char* read_function_piece(lua_State* L, void*, size_t* size) {
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, 3);
  return lua_tolstring(L, 3, size);
}

// The function, or nil and the error text.
int loaded_or_nil(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int lib_loadfile(lua_State* L) {
  return loaded_or_nil(L, load_source_file(L, luaL_optstring(L, 1, nullptr)));
}

int lib_dofile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const int n = lua_gettop(L);
  if (load_source_file(L, path) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - n;
}

int lib_loadstring(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* name = luaL_optstring(L, 2, s);
  StringChunk c{s, n};
  return loaded_or_nil(L, load_source(L, read_string_piece, &c, name, "the string"));
}

int lib_load(lua_State* L) {
  const char* name = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);  // the function, the name and a slot for the last piece
  return loaded_or_nil(L, load_source(L, read_function_piece, nullptr, name, "the chunk"));
}

// require's searcher of Lua source along package.path (the package table is
// its upvalue): the chunk, or the text of the files tried.
int search_lua_source(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "path");
  const char* path = lua_tostring(L, -1);
  if (!path) luaL_error(L, "'package.path' must be a string");
  std::string file_name = name;
  for (char& c : file_name)
    if (c == '.') c = '/';
  std::string tried;
  for (const char* t = path; *t;) {
    const char* sep = std::strchr(t, ';');
    const std::string pattern(t, sep ? size_t(sep - t) : std::strlen(t));
    t += pattern.size() + (sep ? 1 : 0);
    if (pattern.empty()) continue;
    std::string candidate;
    for (char c : pattern)
      if (c == '?')
        candidate += file_name;
      else
        candidate += c;
    if (std::FILE* f = std::fopen(candidate.c_str(), "r")) {
      std::fclose(f);
      if (load_source_file(L, candidate.c_str()) != 0)
        luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, candidate.c_str(),
                   lua_tostring(L, -1));
      return 1;
    }
    tried += "\n\tno file '" + candidate + "'";
  }
  lua_pushlstring(L, tried.data(), tried.size());
  return 1;
}

void replace_loaders(lua_State* L) {
  const luaL_Reg base[] = {{"loadfile", lib_loadfile},
                           {"dofile", lib_dofile},
                           {"loadstring", lib_loadstring},
                           {"load", lib_load},
                           {nullptr, nullptr}};
  for (const luaL_Reg* f = base; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, LUA_GLOBALSINDEX, f->name);
  }
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // Searchers: package.preload as it was, then Lua source; no native ones.
  lua_getfield(L, -1, "loaders");
  lua_newtable(L);
  if (lua_istable(L, -2)) {
    lua_rawgeti(L, -2, 1);
    lua_rawseti(L, -2, 1);
  }
  lua_pushvalue(L, -3);
  lua_pushcclosure(L, search_lua_source, 1);
  lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
  lua_setfield(L, -3, "loaders");
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
}

// ---- the host's userdata ----

// newproxy without a metatable only: a proxy's metatable would take a
// finalizer.
int lib_newproxy(lua_State* L) {
  if (lua_toboolean(L, 1)) not_available(L, "newproxy with a metatable");
  lua_newuserdata(L, 0);
  return 1;
}

// A debug function of the upvalue refused for a userdata first argument (or,
// where the second upvalue is true, a C function too).
int debug_guard(lua_State* L) {
  const int t = lua_type(L, 1);
  const bool c_function = t == LUA_TFUNCTION && lua_iscfunction(L, 1);
  if (t == LUA_TUSERDATA || (c_function && lua_toboolean(L, lua_upvalueindex(3))))
    not_available(L, lua_tostring(L, lua_upvalueindex(2)));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int refuse_registry(lua_State* L) { not_available(L, "debug.getregistry"); }
int refuse_sethook(lua_State* L) { not_available(L, "debug.sethook"); }

void guard_debug(lua_State* L) {
  lua_getglobal(L, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  struct Guarded {
    const char* name;
    const char* full_name;
    bool c_functions;  // a C function's environment is the host's too
  };
  const Guarded guarded[] = {{"getmetatable", "debug.getmetatable of a userdata", false},
                             {"setmetatable", "debug.setmetatable of a userdata", false},
                             {"getfenv", "debug.getfenv of a userdata or C function", true},
                             {"setfenv", "debug.setfenv of a userdata or C function", true}};
  for (const Guarded& g : guarded) {
    lua_getfield(L, -1, g.name);
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushstring(L, g.full_name);
    lua_pushboolean(L, g.c_functions);
    lua_pushcclosure(L, debug_guard, 3);
    lua_setfield(L, -2, g.name);
  }
  lua_pushcfunction(L, refuse_registry);
  lua_setfield(L, -2, "getregistry");
  lua_pushcfunction(L, refuse_sethook);
  lua_setfield(L, -2, "sethook");
  lua_pop(L, 1);
}

// The file handles' metatable: its methods move to a table of their own (it
// was its own __index, so file.__index reached it), and getmetatable of a
// file gives false.
void protect_file_metatable(lua_State* L) {
  luaL_getmetatable(L, LUA_FILEHANDLE);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, -3) != 0) {
    const bool method = lua_type(L, -2) == LUA_TSTRING && std::strncmp(lua_tostring(L, -2), "__", 2) != 0;
    if (method) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -4);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_setfield(L, -2, "__index");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

// ---- work in C, charged to the budget ----

// The original function of upvalue 1 with the arguments, after `steps`.
int call_original(lua_State* L, uint64_t steps) {
  charge_steps(L, steps);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

uint64_t length_of(lua_State* L) { return lua_type(L, 1) == LUA_TTABLE ? uint64_t(lua_objlen(L, 1)) : 0; }

// table.sort: n log n comparisons.
int charged_sort(lua_State* L) {
  const uint64_t n = length_of(L);
  return call_original(L, n * uint64_t(std::log2(double(n) + 1) + 1) * 2);
}

// table.insert and table.remove at a position: the elements after it move.
int charged_shift(lua_State* L) {
  const bool at_position = lua_gettop(L) >= (lua_toboolean(L, lua_upvalueindex(2)) ? 3 : 2);
  return call_original(L, at_position ? length_of(L) : 0);
}

// table.maxn walks every key.
int charged_maxn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_Number most = 0;
  uint64_t keys = 0;
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pop(L, 1);
    if (++keys % 1024 == 0) charge_steps(L, 1024);
    if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > most) most = lua_tonumber(L, -1);
  }
  lua_pushnumber(L, most);
  return 1;
}

// collectgarbage: a full collection (or a step) walks the heap.
int charged_collect(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  const bool walks = std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0;
  return call_original(L, walks ? state_memory(L) / 32 : 0);
}

void wrap(lua_State* L, const char* table, const char* name, lua_CFunction fn, int extra_upvalue = -1) {
  if (table)
    lua_getglobal(L, table);
  else
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  if (extra_upvalue >= 0) {
    lua_pushboolean(L, extra_upvalue);
    lua_pushcclosure(L, fn, 2);
  } else {
    lua_pushcclosure(L, fn, 1);
  }
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// os.exit would end the painting program and lose the open page.
int refuse_exit(lua_State* L) { return luaL_error(L, "os.exit is not available to filter scripts"); }

}  // namespace

int load_source_file(lua_State* L, const char* path) {
  SourceFile s;
  std::string chunk_name;
  if (path) {
    s.f = std::fopen(path, "r");
    if (!s.f) {
      lua_pushfstring(L, "cannot open %s: %s", path, std::strerror(errno));
      return LUA_ERRFILE;
    }
    s.close = true;
    chunk_name = std::string("@") + path;
  } else {
    s.f = stdin;
    chunk_name = "=stdin";
  }
  const char* shown = path ? path : "stdin";
  int c = std::getc(s.f);
  if (c == '#') {
    s.extra_newline = true;
    while ((c = std::getc(s.f)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(s.f);
  }
  if (c == LUA_SIGNATURE[0]) {
    lua_pushfstring(L, "cannot load %s: %s", shown, kNoBytecode);
    return LUA_ERRFILE;
  }
  if (c != EOF) std::ungetc(c, s.f);
  const int status = load_source(L, read_file_piece, &s, chunk_name.c_str(), shown);
  if (std::ferror(s.f)) {
    lua_settop(L, -2);
    lua_pushfstring(L, "cannot read %s", shown);
    return LUA_ERRFILE;
  }
  return status;
}

void restrict_libraries(lua_State* L) {
  replace_loaders(L);
  lua_pushcfunction(L, lib_newproxy);
  lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");
  guard_debug(L);
  protect_file_metatable(L);
  wrap(L, "table", "sort", charged_sort);
  wrap(L, "table", "insert", charged_shift, 1);
  wrap(L, "table", "remove", charged_shift, 0);
  lua_getglobal(L, "table");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, charged_maxn);
    lua_setfield(L, -2, "maxn");
  }
  lua_pop(L, 1);
  wrap(L, nullptr, "collectgarbage", charged_collect);
  lua_getglobal(L, "os");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, refuse_exit);
    lua_setfield(L, -2, "exit");
  }
  lua_pop(L, 1);
  install_pattern_functions(L);
}

}  // namespace mrl
