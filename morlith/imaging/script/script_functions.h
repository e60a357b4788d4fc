// What the script host shares with the functions it registers: the pixel
// record of the running filter, the function tables, and the guard that keeps
// C++ exceptions from crossing the interpreter.
//
// The interpreter is the C++ build of Lua 5.1: a Lua error unwinds as a C++
// exception of the interpreter's own type, so destructors of our frames run
// and a registered function may call the API anywhere. What our own code
// raises (std::exception) is turned into a Lua error by the guard.
#pragma once

#include <lauxlib.h>
#include <lua.h>

#include <cstdint>
#include <exception>
#include <span>

namespace mrl {

// The two page images of the running filter; empty outside a run.
struct ScriptPixels {
  uint8_t* source = nullptr;       // IPLSrcBuffer32
  uint8_t* destination = nullptr;  // IPLDstBuffer32
  int32_t width = 0, height = 0;   // the page
  uint8_t single_buffer = 0;       // reads come from the destination
};

extern ScriptPixels g_script_pixels;

struct ScriptFunction {
  const char* name;
  lua_CFunction fn;
};

// Registration order: the pixel and utility functions (get_value .. bit_shfl),
// the painting functions (paint_open .. paint_rotate_brush), then
// output_debug_string.
std::span<const ScriptFunction> pixel_functions();
std::span<const ScriptFunction> paint_functions();
std::span<const ScriptFunction> debug_functions();

// The name the running function was called by, for error texts.
const char* called_name(lua_State* L);

// Runs Body; a std::exception it raises becomes the Lua error "<name> Excpt".
// Anything else is the interpreter's own error unwinding and goes on.
template <lua_CFunction Body>
int guarded_script_function(lua_State* L) {
  try {
    return Body(L);
  } catch (const std::exception&) {
  }
  return luaL_error(L, "%s Excpt", called_name(L));
}

// Script numbers: arguments read as lua_tonumber does (0 when missing or not a
// number); integers by the engine's one saturating truncation (NaN gives 0).
inline double arg_number(lua_State* L, int index) { return lua_tonumber(L, index); }
int32_t arg_int(lua_State* L, int index);

}  // namespace mrl
