#!/usr/bin/env bash
# Builds the engine and runs its tests: first the plain build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer (leak detection
# on), then each fuzz target for a bounded time.
# Usage: bash scripts/test.sh [--plain-only]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMORLITH_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${1:-}" != "--plain-only" ]; then
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DMORLITH_SANITIZE=ON -DMORLITH_WERROR=ON \
    -DMORLITH_BENCH=OFF >/dev/null
  cmake --build build-san -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    ctest --test-dir build-san --output-on-failure -j"$jobs"
  # Every fuzz target for a fixed 15 s over the corpus its seeds make.
  bash scripts/fuzz.sh 15
fi
