#!/usr/bin/env bash
# Configures and builds build-san: the engine, its tests and the fuzz targets
# under AddressSanitizer and UndefinedBehaviorSanitizer, unoptimised. With
# clang (when installed) the engine's objects also carry the coverage that
# libFuzzer steers by, so the fuzz targets link the very objects the tests
# link and nothing is compiled twice; with another compiler the fuzz targets
# link the bounded mutation loop instead. Warnings are the Release build's
# gate (-Werror there), so they are not made errors here.
# Usage: bash scripts/sanitizer-build.sh [--fresh] [targets...] (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=()
if [ "${1:-}" = "--fresh" ]; then
  fresh=(--fresh)
  shift
fi
compilers=()
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# Ninja where it is installed, for a new build (an existing one keeps its own).
generator=()
if command -v ninja >/dev/null && { [ ${#fresh[@]} -gt 0 ] || [ ! -f build-san/CMakeCache.txt ]; }; then
  generator=(-G Ninja)
fi
# Unoptimised, with line tables only for the reports' stacks: at -O1 the
# tests ran in half the time but the build took twice as long, more in all.
cmake "${fresh[@]}" -S . -B build-san "${generator[@]}" "${compilers[@]}" -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" \
  -DMORLITH_SANITIZE=ON -DMORLITH_FUZZ=ON -DMORLITH_WERROR=OFF \
  -DBUILD_TESTING=ON -DMORLITH_BUILD_BENCH=OFF -DMORLITH_BUILD_EXAMPLES=ON >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build-san -j"${JOBS:-$(nproc)}" "${targets[@]}"
