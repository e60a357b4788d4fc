#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with clang when it is installed, else the
# bounded mutation loop) and runs each for a fixed time over the corpus its
# seeds make. Usage: bash scripts/fuzz.sh [seconds per target, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
jobs=${JOBS:-$(nproc)}
# Warnings are the gcc builds' gate (-Werror there); clang's own are not
# made errors here.
compilers=()
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
  -DMORLITH_FUZZ=ON -DMORLITH_BUILD_BENCH=OFF \
  -DMORLITH_WERROR=OFF "${compilers[@]}" >/dev/null
cmake --build build-fuzz -j"$jobs" --target morlith_fuzz_targets
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
while read -r name; do
  [ -n "$name" ] || continue
  corpus=build-fuzz/corpus/$name
  rm -rf "$corpus" && mkdir -p "$corpus"
  MORLITH_FUZZ_SEEDS=$corpus "build-fuzz/fuzz/fuzz_$name" >/dev/null
  echo "fuzzing $name for ${seconds}s over $(ls "$corpus" | wc -l) seeds"
  log=build-fuzz/fuzz_$name.log
  if ! "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=1024 \
      -artifact_prefix=build-fuzz/"$name"- "$corpus" >"$log" 2>&1; then
    cat "$log"
    echo "fuzz target $name failed (the input is kept as build-fuzz/$name-*)"
    exit 1
  fi
  tail -n 1 "$log"
done < build-fuzz/fuzz_targets.txt
