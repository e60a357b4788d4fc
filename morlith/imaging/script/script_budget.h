// The budget of one filter-script run, so that a runaway script ends with the
// "Lua Script Error" box instead of freezing the painting program.
//
// Time is counted in steps: one step a virtual-machine instruction (counted
// by the interpreter's count hook), and the work the interpreter does in C on
// the script's behalf charged in the same unit: pattern matching step by
// step, the page passes of flush and merge, sorting and shifting tables, and
// one step for every 32 bytes the interpreter allocates (which covers string
// building and copying). A run may take a fixed allowance plus an allowance a
// pixel of the page, so that a script that visits every pixel of the largest
// page still completes. Once spent, every instruction stops the run again, so
// a script cannot catch the stop and go on.
//
// Memory is counted by the state's allocator and capped at the engine's
// allocation limit; past it an allocation fails and the interpreter reports
// "not enough memory".
#pragma once

#include <lua.h>

#include <cstdint>

namespace mrl {

struct ScriptLimits {
  uint64_t fixed_steps;
  uint64_t steps_per_pixel;
  uint64_t memory_bytes;
};

// The limits in force: the engine's, unless a test set others.
ScriptLimits script_limits();
// Test seam: other limits for the following runs; reset_script_limits() puts
// the engine's back.
void set_script_limits(const ScriptLimits& limits);
void reset_script_limits();

// Steps a run on a width x height page may take.
uint64_t script_step_budget(const ScriptLimits& limits, int32_t width, int32_t height);

struct ScriptBudget {
  uint64_t steps = 0;  // spent so far
  uint64_t step_limit = 0;
  uint64_t memory = 0;  // bytes the state holds
  uint64_t memory_limit = 0;
  bool spent = false;  // set once the steps ran out: every instruction raises
};

// A new interpreter state whose allocator counts into `budget` and whose count
// hook charges its instructions; null when none could be made.
lua_State* new_budgeted_state(ScriptBudget& budget);

// Charges `steps` of work done in C for the script; stops the run once the
// budget is spent (a protected call returns with an error status and the
// budget's `spent` set). Nothing for a state made otherwise.
void charge_steps(lua_State* L, uint64_t steps);
// The bytes a budgeted state holds (0 for another state).
uint64_t state_memory(lua_State* L);

// The text the host shows for a run stopped by its budget.
extern const char* const kScriptOutOfTime;

}  // namespace mrl
