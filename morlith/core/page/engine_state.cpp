#include "morlith/core/page/engine_state.h"

#include <algorithm>
#include <utility>

namespace mrl {

namespace {

// Where each layer's resets run (by StateLayer): the seams, then the layers
// from the top down.
constexpr int32_t kResetRank[] = {0 /* seams */, 4 /* core */, 3 /* exchange */, 2 /* imaging */,
                                  1 /* script */};

bool runs_before(const StateOwner& a, const StateOwner& b) {
  const int32_t ra = kResetRank[static_cast<uint8_t>(a.layer)];
  const int32_t rb = kResetRank[static_cast<uint8_t>(b.layer)];
  return ra != rb ? ra < rb : a.order < b.order;
}

// Kept in the order the resets run (registration order across translation
// units is the loader's).
std::vector<StateOwner>& owners() {
  static std::vector<StateOwner> list;
  return list;
}

}  // namespace

bool own_state(const char* area, StateLayer layer, int32_t order, void (*reset)(),
               std::initializer_list<StateRecord> records) {
  StateOwner owner{area, layer, order, reset, std::vector<StateRecord>(records)};
  auto& list = owners();
  list.insert(std::upper_bound(list.begin(), list.end(), owner, runs_before), std::move(owner));
  return true;
}

void reset_engine() {
  for (const StateOwner& owner : owners())
    if (owner.reset) owner.reset();
}

std::span<const StateOwner> state_owners() { return owners(); }

}  // namespace mrl
