// The standard libraries as filter scripts get them (what the host changes
// and why: script_libraries.cpp).
#pragma once

#include <lua.h>

namespace mrl {

// After luaL_openlibs: source-only loading, no native modules, the budget's
// charges, the host's userdata out of reach, os.exit refused, and the pattern
// functions under the budget.
void restrict_libraries(lua_State* L);

// Loads the file's Lua source as a chunk, as loadfile does (a first line
// beginning with '#' skipped; a precompiled chunk refused): 0 with the
// function on the stack, else an error status with the text there. A null
// path reads standard input.
int load_source_file(lua_State* L, const char* path);

}  // namespace mrl
