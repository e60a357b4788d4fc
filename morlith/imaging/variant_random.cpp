#include "morlith/imaging/variant_random.h"

#include <atomic>

namespace mrl {

namespace {

// The generator of the filter running on this thread. The layer's effects
// draw on the calling thread only; a draw from any other thread meanwhile
// goes to the source that was in place before the filter.
thread_local VariantRandom* t_current = nullptr;
std::atomic<IsRandomSource> g_outside{nullptr};

int32_t variant_draw() {
  if (VariantRandom* r = t_current) return r->next();
  const IsRandomSource outside = g_outside.load(std::memory_order_relaxed);
  return outside ? outside() : 0;
}

}  // namespace

VariantRandom::VariantRandom(const FilterSettings& s)
    : state_(static_cast<uint32_t>(s.variant)), outer_(t_current), previous_(is_random_source()) {
  if (!outer_) g_outside.store(previous_, std::memory_order_relaxed);
  t_current = this;
  is_set_random_source(variant_draw);
}

VariantRandom::~VariantRandom() {
  t_current = outer_;
  is_set_random_source(previous_);
}

}  // namespace mrl
