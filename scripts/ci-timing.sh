#!/usr/bin/env bash
# Times what the build and test loop cost, on a fresh clone of a commit
# (default HEAD) pinned to two cores (taskset -c 0,1), without ccache:
#   1. the library alone: the README's install line (configure, build,
#      install into a scratch prefix), and what else that line built;
#   2. .ci/run (scripts/test.sh: the Release build and its tests, the
#      sanitizer build and its tests, the fuzz targets), with its phases;
#   3. ctest alone in the Release build .ci/run made.
# The load average is printed beside each figure: a busy machine stretches them.
# Usage: bash scripts/ci-timing.sh [commit] [work folder, default a new temporary one]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$src" rev-parse "${1:-HEAD}")
work=${2:-$(mktemp -d /tmp/morlith-timing.XXXXXX)}
cores=0,1
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1
pin() { taskset -c "$cores" "$@"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
results=()
row() {
  results+=("$(printf '%-44s %6s s wall %6s s CPU   load %s' "$1" "$2" "$3" "$4")")
  echo "== $1: $2 s wall, $3 s CPU (load $4)"
}
now() { date +%s.%N; }
# CPU: the user and system time of the commands this shell has waited for, in
# seconds. `times` runs in this shell: in a pipe or $(...) it would run in a
# subshell, which has waited for nothing.
cpu() {
  times >"$work/.times"
  CPU=$(tail -n 1 "$work/.times" | awk '{ s = 0; for (i = 1; i <= NF; ++i) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%.1f", s }')
}
# <label> <command...>: runs it pinned, records its wall time and CPU time (the
# CPU time depends far less on the machine's load) and a failure.
timed() {
  local label=$1 start load0 cpu0 status=0
  shift
  load0=$(load)
  cpu
  cpu0=$CPU
  start=$(now)
  pin "$@" || status=$?
  local took used
  took=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.0f", b - a }')
  cpu
  used=$(awk -v a="$cpu0" -v b="$CPU" 'BEGIN { printf "%.0f", b - a }')
  [ "$status" = 0 ] || label="$label (FAILED, status $status)"
  row "$label" "$took" "$used" "$load0 -> $(load)"
}

git clone -q "$src" "$work/lib" && git -C "$work/lib" checkout -q "$commit"
cp -r "$work/lib" "$work/ci"
echo "commit $(git -C "$work/lib" log --oneline -1), work in $work"

# 1. The README's install line, on the library's own clone.
cd "$work/lib"
bash scripts/install-deps.sh
timed "configure (README install line)" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DMORLITH_BUILD_BENCH=OFF -DMORLITH_BUILD_EXAMPLES=OFF
timed "library alone (cmake --build build -j\$(nproc))" cmake --build build -j"$(pin nproc)"
timed "install into a scratch prefix" cmake --install build --prefix "$work/prefix"
built=$(find build -type f \( -name '*.so*' -o -perm -u+x \) ! -path '*/CMakeFiles/*' ! -name '*.sh' | sort)
echo "built by the install line:"; echo "$built" | sed 's/^/  /'
others=$(echo "$built" | grep -v 'libmorlith\.so' || true)
results+=("install line built besides the library: ${others:-nothing}")

# 2. .ci/run on its own clone, and 3. ctest alone in its Release build.
cd "$work/ci"
timed ".ci/run" bash -c 'bash .ci/run >"$0" 2>&1' "$work/ci-run.log"
grep -E '^\[test\.sh\]' "$work/ci-run.log" | sed 's/^/  /' || true
while read -r line; do results+=("  $line"); done < <(grep -E '^\[test\.sh\]' "$work/ci-run.log" || true)
timed "ctest -j2 (Release build)" ctest --test-dir build -j2 >"$work/ctest.log"
tail -n 3 "$work/ctest.log"

# The costliest translation units of each build, from Ninja's log (wall
# seconds of each compile, with two compiles at a time).
for b in build build-san; do
  [ -f "$b/.ninja_log" ] || continue
  echo "costliest compiles in $b (s):"
  awk 'NR > 1 { printf "%8.1f %s\n", ($2 - $1) / 1000, $4 }' "$b/.ninja_log" | sort -rn | head -n 12
  awk 'NR > 1 { s += ($2 - $1) / 1000 } END { printf "  sum of all steps: %.0f s\n", s }' "$b/.ninja_log"
done

echo
echo "commit $(git -C "$work/ci" log --oneline -1), cores $cores"
printf '%s\n' "${results[@]}"
