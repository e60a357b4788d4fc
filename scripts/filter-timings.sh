#!/usr/bin/env bash
# Times every named filter (bench/filter_timings.cpp) in a Release build and
# prints the tables; the output is also kept in build-timings/filter-timings.md.
# Usage: bash scripts/filter-timings.sh [options of morlith_filter_timings]
#   e.g. --names "Haze Blur,Adaptive Sharpen" --slowest 0
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-timings -DCMAKE_BUILD_TYPE=Release -DMORLITH_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-timings -j4 --target morlith_filter_timings >/dev/null
build-timings/bench/morlith_filter_timings "$@" | tee build-timings/filter-timings.md
