// What every fuzz target defines: the inputs it starts from (made by the
// tests' own fixture builders) and what it does with one input. The driver
// (libFuzzer, or the bounded mutation loop where there is no libFuzzer)
// supplies main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// The starting corpus, written out when MORLITH_FUZZ_SEEDS names a folder.
std::vector<Bytes> seeds();
// Runs one input; must never crash, leak or touch memory it does not own.
void run_one(const uint8_t* data, size_t size);

}  // namespace fuzz
