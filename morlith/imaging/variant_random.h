// The random numbers of a filter whose choices follow its variant: while a
// VariantRandom lives, the imaging layer's random effects draw on its thread
// from a generator of the filter's own, the engine's formula (state x 214013
// + 2531011, bits 16..30) started at the variant. The engine's own generator
// is left as it was, so the dabs and filters after the filter draw what they
// would have drawn without it.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_settings.h"
#include "libraries/isl/random_source.h"

namespace mrl {

class VariantRandom {
 public:
  explicit VariantRandom(const FilterSettings& s);
  ~VariantRandom();
  VariantRandom(const VariantRandom&) = delete;
  VariantRandom& operator=(const VariantRandom&) = delete;

  int32_t next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_;
  VariantRandom* outer_;     // a generator this one stands inside of, or null
  IsRandomSource previous_;  // the layer's source before this one
};

}  // namespace mrl
