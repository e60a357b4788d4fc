// The owners of the engine's state.
//
// Every area of the engine keeps its state in records it owns and registers,
// when the library loads, those records and one reset that frees what they
// own and puts them back as the library loaded them. reset_engine() runs
// every registered reset: the seams first (test hooks and service settings),
// then the areas of the higher layers before the lower ones, each layer in
// the order its registrations give, so that a record is restored after
// everything that borrows from it has let go.
//
// A registration sits beside the record's definition:
//
//   void reset_history() { ...free the steps...; g_undo = UndoHistory{}; }
//   const bool g_history_registered =
//       own_state("undo history", StateLayer::core, 30, reset_history, {held(g_undo)});
//
// (a load-time registration flag is named *_registered).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

namespace mrl {

// The layers the state lives in. Resets run: seams, script, imaging,
// exchange, core.
enum class StateLayer : uint8_t { seams, core, exchange, imaging, script };

// One record an owner holds (for a thread-local record, the instance of the
// thread that registered it: the one that draws).
struct StateRecord {
  const void* at;
  uint64_t bytes;
  bool plain;  // trivially copyable: its bytes say everything it holds
};

template <class T>
StateRecord held(const T& record) {
  return {&record, sizeof(T), std::is_trivially_copyable_v<T>};
}

struct StateOwner {
  const char* area;
  StateLayer layer;
  int32_t order;    // within the layer, lowest first
  void (*reset)();  // frees what the records own and restores them; null: kept for the process
  std::vector<StateRecord> records;
};

// Registers an owner when the library loads; returns true.
bool own_state(const char* area, StateLayer layer, int32_t order, void (*reset)(),
               std::initializer_list<StateRecord> records);

// Every registered reset, in the order above: the engine as it was loaded.
void reset_engine();

// The registered owners, in the order their resets run.
std::span<const StateOwner> state_owners();

}  // namespace mrl
