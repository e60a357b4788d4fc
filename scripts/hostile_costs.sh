#!/usr/bin/env bash
# Peak memory and time of every hostile input through the reading exports,
# measured with /usr/bin/time -v on the read driver, one process each: the
# image reproducers through ImageMagick's door (raw) under a policy that
# leaves ImageMagick's own limits open, as on a system without one, and
# through the imaging layer (read); effect scripts as a displacement map;
# filter scripts as "Lua Filter". A run is stopped after LIMIT seconds
# (default 60). LIB=<folder> measures the libmorlith.so of another build with
# this build's driver.
# Usage: bash scripts/hostile_costs.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
limit=${LIMIT:-60}
lib=${LIB:-$PWD/$build}
command -v /usr/bin/time >/dev/null || { echo "install time (apt-get install time)"; exit 1; }
cmake --build "$build" -j4 --target morlith_read_driver morlith_hostile_files >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="64GiB"/>
  <policy domain="resource" name="map" value="64GiB"/>
  <policy domain="resource" name="disk" value="64GiB"/>
  <policy domain="resource" name="area" value="64GP"/>
  <policy domain="resource" name="width" value="4GP"/>
  <policy domain="resource" name="height" value="4GP"/>
</policymap>
POLICY
printf '| file | bytes | export | peak MB | elapsed s | CPU s | ended |\n|---|---|---|---|---|---|---|\n'
"$build/tests/morlith_hostile_files" "$dir" >"$dir/list"
while read -r exp name; do
  LD_LIBRARY_PATH=$lib MAGICK_CONFIGURE_PATH=$dir /usr/bin/time -v -o "$dir/time" \
    "$build/tests/morlith_read_driver" "$exp" "$dir/$name" >/dev/null 2>&1 </dev/null &
  timer=$!
  # Past the limit the driver (the one child of time) is stopped; time still
  # reports what it cost.
  start=$SECONDS
  while kill -0 "$timer" 2>/dev/null && ((SECONDS - start < limit)); do
    sleep 0.2
  done
  if kill -0 "$timer" 2>/dev/null; then
    driver=$(pgrep -P "$timer" || true)
    [ -n "$driver" ] && kill -KILL "$driver"
  fi
  wait "$timer" || true
  awk -v name="$name" -v what="$exp" -v bytes="$(stat -c %s "$dir/$name")" -v limit="$limit" '
    /Maximum resident set size/ { rss = $NF }
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); wall = t[n] + (n > 1 ? 60 * t[n - 1] : 0) + (n > 2 ? 3600 * t[n - 2] : 0) }
    /User time/ { cpu += $NF }
    /System time/ { cpu += $NF }
    /Command terminated by signal 9/ { stopped = 1 }
    END { printf "| %s | %d | %s | %.0f | %.2f | %.2f | %s |\n", name, bytes, what, rss / 1024, wall, cpu,
                  stopped ? "stopped at " limit " s" : "returned" }' "$dir/time"
done <"$dir/list"
