#!/usr/bin/env bash
# Peak memory and time of every hostile input through the reading exports,
# measured with /usr/bin/time -v on the read driver, one process each, one
# after another: the image reproducers through every file-reading export (raw
# and import are ImageMagick's door) under a policy that leaves ImageMagick's
# own limits open, as on a system without one; effect scripts as a
# displacement map; filter scripts as "Lua Filter".
# A run is stopped after LIMIT seconds (default 60). Each runs with its
# address space capped at MEMCAP GiB (default 12) and ImageMagick's disk
# cache at 8 GiB in a folder of its own, so that a run cannot take the
# machine's memory or disk. LIB=<folder> measures the libmorlith.so of
# another build with this build's driver.
# Columns: the export's result (- when it did not return), the largest block
# the process asked for, the peak resident size, wall and CPU time, and how
# the run ended.
# Usage: bash scripts/hostile_costs.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
limit=${LIMIT:-60}
memcap=${MEMCAP:-12}
lib=${LIB:-$PWD/$build}
command -v /usr/bin/time >/dev/null || { echo "install time (apt-get install time)"; exit 1; }
cmake --build "$build" -j"${JOBS:-3}" --target morlith_read_driver morlith_hostile_files >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/cache"
cat >"$dir/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="64GiB"/>
  <policy domain="resource" name="map" value="64GiB"/>
  <policy domain="resource" name="disk" value="8GiB"/>
  <policy domain="resource" name="area" value="64GP"/>
  <policy domain="resource" name="width" value="4GP"/>
  <policy domain="resource" name="height" value="4GP"/>
</policymap>
POLICY
printf '| file | bytes | export | result | largest ask MB | peak MB | elapsed s | CPU s | ended |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
"$build/tests/morlith_hostile_files" "$dir" >"$dir/list"
while read -r exp name; do
  # timeout stops the driver past the limit (exit 124); time, its parent,
  # still reports what the driver cost, as timeout waits for it.
  status=0
  (
    ulimit -v $((memcap * 1024 * 1024))
    LD_LIBRARY_PATH=$lib MAGICK_CONFIGURE_PATH=$dir MAGICK_TEMPORARY_PATH=$dir/cache \
      exec /usr/bin/time -v -o "$dir/time" timeout -k 2 "$limit" \
      "$build/tests/morlith_read_driver" "$exp" "$dir/$name"
  ) >"$dir/out" 2>/dev/null </dev/null || status=$?
  rm -f "$dir/cache"/*
  awk -v name="$name" -v what="$exp" -v bytes="$(stat -c %s "$dir/$name")" -v limit="$limit" \
      -v status="$status" -v out="$(cat "$dir/out")" '
    /Maximum resident set size/ { rss = $NF }
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); wall = t[n] + (n > 1 ? 60 * t[n - 1] : 0) + (n > 2 ? 3600 * t[n - 2] : 0) }
    /User time/ { cpu += $NF }
    /System time/ { cpu += $NF }
    END {
      result = "-"; ask = "-"
      if (match(out, /: -?[0-9]+, import/)) result = substr(out, RSTART + 2, RLENGTH - 10)
      if (match(out, /largest allocation [0-9]+/)) ask = sprintf("%.1f", substr(out, RSTART + 19, RLENGTH - 19) / 1048576)
      ended = status == 0 ? "returned" : status == 124 || status == 137 ? "stopped at " limit " s" : "failed (" status ")"
      printf "| %s | %d | %s | %s | %s | %.0f | %.2f | %.2f | %s |\n", name, bytes, what, result, ask, rss / 1024, wall, cpu, ended
    }' "$dir/time"
done <"$dir/list"
