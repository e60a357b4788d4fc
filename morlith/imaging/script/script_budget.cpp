#include "morlith/imaging/script/script_budget.h"

#include <cstdlib>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/engine_state.h"

namespace mrl {

const char* const kScriptOutOfTime =
    "the script ran past its time budget and was stopped (an endless loop, or far more work than "
    "the page needs)";

namespace {

// A second or two of the interpreter's time, and 2048 instructions a pixel:
// more than a filter that reads a 7 x 7 neighbourhood of each pixel needs.
constexpr ScriptLimits kEngineLimits{uint64_t(1) << 30, 2048, kMaxAllocationBytes};
// The count hook runs every this many instructions.
constexpr int kHookEvery = 1000;
// One step for this many bytes allocated.
constexpr uint64_t kBytesPerStep = 32;

ScriptLimits g_limits = kEngineLimits;

void* budget_alloc(void* ud, void* ptr, size_t old_size, size_t new_size);

// The budget of a state made by new_budgeted_state; null for another state.
ScriptBudget* budget_of(lua_State* L) {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == budget_alloc ? static_cast<ScriptBudget*>(ud) : nullptr;
}

void count_hook(lua_State* L, lua_Debug*);

// What stops a run whose budget is spent. It is no Lua error: raising one
// first runs the script's error handler (of an xpcall), and inside a hook
// that handler would run with the hooks off, out of the budget's reach. The
// interpreter's protected calls catch any exception all the same; the host
// then knows from the budget what happened.
struct ScriptStopped {};

[[noreturn]] void out_of_time(lua_State* L, ScriptBudget& b) {
  // From now on every instruction of this thread stops it again, so a pcall
  // that catches the stop cannot go on (other threads find the budget spent
  // at their next hook).
  b.spent = true;
  lua_sethook(L, count_hook, LUA_MASKCOUNT, 1);
  throw ScriptStopped{};
}

void count_hook(lua_State* L, lua_Debug*) {
  ScriptBudget* b = budget_of(L);
  if (!b) return;
  b->steps += kHookEvery;
  if (b->spent || b->steps > b->step_limit) out_of_time(L, *b);
}

void* budget_alloc(void* ud, void* ptr, size_t old_size, size_t new_size) {
  ScriptBudget& b = *static_cast<ScriptBudget*>(ud);
  if (new_size == 0) {
    std::free(ptr);
    b.memory -= old_size;
    return nullptr;
  }
  if (new_size > old_size && b.memory - old_size + new_size > b.memory_limit) return nullptr;
  void* p = std::realloc(ptr, new_size);
  if (!p) return nullptr;
  b.memory = b.memory - old_size + new_size;
  if (new_size > old_size) b.steps += (new_size - old_size) / kBytesPerStep;
  return p;
}

}  // namespace

ScriptLimits script_limits() { return g_limits; }
void set_script_limits(const ScriptLimits& limits) { g_limits = limits; }
void reset_script_limits() { g_limits = kEngineLimits; }

namespace {
const bool g_limits_registered =
    own_state("script limits", StateLayer::script, 3, reset_script_limits, {held(g_limits)});
}  // namespace

uint64_t script_step_budget(const ScriptLimits& limits, int32_t width, int32_t height) {
  const uint64_t pixels = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
  return limits.fixed_steps + limits.steps_per_pixel * pixels;
}

lua_State* new_budgeted_state(ScriptBudget& budget) {
  lua_State* L = lua_newstate(budget_alloc, &budget);
  if (L) lua_sethook(L, count_hook, LUA_MASKCOUNT, kHookEvery);
  return L;
}

void charge_steps(lua_State* L, uint64_t steps) {
  ScriptBudget* b = budget_of(L);
  if (!b) return;
  b->steps += steps;
  if (b->spent || b->steps > b->step_limit) out_of_time(L, *b);
}

uint64_t state_memory(lua_State* L) {
  const ScriptBudget* b = budget_of(L);
  return b ? b->memory : 0;
}

}  // namespace mrl
