#!/usr/bin/env bash
# Builds the engine as users build it and runs its tests: the Release build
# with warnings as errors (the library, tests and examples; the benchmarks
# are built by a developer's own tree, where MORLITH_BUILD_BENCH is on) and
# its tests; then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on), in the build that also makes
# the fuzz targets (scripts/sanitizer-build.sh); then each fuzz target for a
# bounded time (scripts/fuzz.sh). Both builds are configured afresh on every
# run (no cache entry carries over); in a fresh clone, as in CI, everything is
# compiled. It first installs what the library builds with and what the
# tests need (scripts/install-deps.sh --tests), not the benchmarks' peers.
# Usage: bash scripts/test.sh [--plain-only]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
jobs=$(nproc)
# A phase's end: the wall time so far and the CPU time of the commands run so
# far (user and system; `times` in this shell, not in a pipe's subshell).
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
phase() {
  times >"$times_file"
  local cpu
  cpu=$(tail -n 1 "$times_file" | awk '{ s = 0; for (i = 1; i <= NF; ++i) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%.0f", s }')
  echo "[test.sh] $1 done at ${SECONDS}s wall, ${cpu}s CPU"
}

# ctest over a build; when it fails, the names of the tests that failed (or
# did not finish), from the output of their suites.
run_tests() {
  local dir=$1
  if ctest --test-dir "$dir" --output-on-failure -j"$jobs"; then return 0; fi
  echo "Tests that failed in $dir:"
  awk '/^\[ RUN      \] / { run = $4 }
       /^\[       OK \] / { run = "" }
       /^\[  FAILED  \] [^ ]+\.[^ ]+/ { name = $4; sub(/,$/, "", name); print "  " name; run = "" }
       /^<end of output>/ { if (run != "") print "  " run " (did not finish)"; run = "" }' \
    "$dir/Testing/Temporary/LastTest.log" | sort -u
  return 1
}

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake --fresh -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DMORLITH_WERROR=ON \
  -DBUILD_TESTING=ON -DMORLITH_BUILD_BENCH=OFF -DMORLITH_BUILD_EXAMPLES=ON >/dev/null
cmake --build build -j"$jobs"
phase "Release build"
run_tests build
phase "Release tests"

if [ "${1:-}" != "--plain-only" ]; then
  JOBS=$jobs bash scripts/sanitizer-build.sh --fresh
  phase "sanitizer build"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
  run_tests build-san
  phase "sanitizer tests"
  # Every fuzz target for a fixed time over the corpus its seeds make.
  JOBS=$jobs bash scripts/fuzz.sh 10
  phase "fuzz targets"
fi
