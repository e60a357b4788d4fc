// The pattern functions of the string library as filter scripts get them:
// Lua 5.1's find, match, gmatch and gsub, matched step by step under the run's
// budget (script_budget.h).
#pragma once

#include <lua.h>

namespace mrl {

// Replaces string.find, string.match, string.gmatch and string.gsub (and so
// the string methods of the same names) in the state's string library.
void install_pattern_functions(lua_State* L);

}  // namespace mrl
