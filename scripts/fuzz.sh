#!/usr/bin/env bash
# Builds the fuzz targets in the sanitizer build (scripts/sanitizer-build.sh:
# libFuzzer with clang when it is installed, else the bounded mutation loop)
# and runs each for a fixed time over the corpus its seeds make, as many at
# once as there are cores. Usage: bash scripts/fuzz.sh [seconds per target, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
jobs=${JOBS:-$(nproc)}
bash scripts/sanitizer-build.sh morlith_fuzz_targets
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
out=build-san/fuzz-runs

# One target: its seeds, then the run; the log is printed when it fails.
run_one() {
  local name=$1 seconds=$2 out=$3
  local corpus=$out/corpus/$name log=$out/$name.log
  rm -rf "$corpus" && mkdir -p "$corpus"
  MORLITH_FUZZ_SEEDS=$corpus "build-san/fuzz/fuzz_$name" >/dev/null
  if ! "build-san/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=1024 \
      -artifact_prefix="$out/$name-" "$corpus" >"$log" 2>&1; then
    cat "$log"
    echo "fuzz target $name failed (the input is kept as $out/$name-*)"
    return 1
  fi
  echo "fuzzed $name for ${seconds}s, corpus now $(ls "$corpus" | wc -l) files: $(tail -n 1 "$log")"
}
export -f run_one
mkdir -p "$out"
grep -v '^$' build-san/fuzz_targets.txt |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$out"
