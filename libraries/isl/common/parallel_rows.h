// The imaging library's row loops over the engine's thread pool.
#pragma once

#include <cstdint>

#include "platform/threads/parallel.h"

namespace isl {

// Images from this many pixels on are split among threads.
constexpr int64_t kParallelPixels = 1 << 16;

// The per-pixel loops of the library (a pixel costs from about 2 ns to a
// few hundred): rows run in parallel from kParallelPixels pixels on, at
// least 16384 pixels a thread, so that a worker's wake-up (as much as 20-40
// thousand of the cheapest pixels) stays a small part of its share
// (bench/threads_bench.cpp).
constexpr par::Grain kPixelGrain{kParallelPixels, 1 << 14};

// body(y) for every row y of an image `cols` pixels wide, on the threads
// kPixelGrain gives it.
template <class F>
void parallel_rows(int64_t rows, int64_t cols, F&& body) {
  par::for_each(rows, cols, kPixelGrain, body);
}

}  // namespace isl
