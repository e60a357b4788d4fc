// The filter names of the dispatcher in dispatch order, each with its block.
// A family of filters adds its blocks by filling in its rows; a row without a
// block behaves as an unknown name. Names that share a block name the same
// function, so the block runs at each of their places in the order.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_settings.h"

namespace mrl {

using FilterBlock = void (*)(FilterRun& run);

struct FilterRow {
  const char* name;
  FilterBlock block;  // null: not built, the name runs nothing
};

constexpr int32_t kFilterNameCount = 215;
extern const FilterRow kFilterTable[kFilterNameCount];

}  // namespace mrl
