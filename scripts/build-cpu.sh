#!/usr/bin/env bash
# Sums what each step of a finished build took, from its .ninja_log (each
# output's last run): the layers' compiles (the library's own code), the
# rest, and the whole; also how many compiles the layers took and how many of
# those were batches of files. On a machine with no other load a step's time
# is close to its CPU time.
# Usage: bash scripts/build-cpu.sh [build folders...] (default: build build-san,
# in the current folder)
set -euo pipefail
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(build build-san)
layers='^CMakeFiles/(platform_[a-z]+|libraries_[a-z]+|morlith_(outside|core|exchange|imaging|script))\.dir/'
printf '%-24s %10s %10s %10s %9s %8s\n' build "layers s" "other s" "whole s" compiles batches
for d in "${dirs[@]}"; do
  [ -f "$d/.ninja_log" ] || { echo "$d: no .ninja_log" >&2; continue; }
  # Only the outputs of the build as it is configured now (the log keeps
  # those of earlier configurations too).
  ninja -C "$d" -t targets all | sed 's/: [^:]*$//' >"$d/.build-cpu-outputs"
  awk -v name="$d" -v layers="$layers" '
    FNR == NR { current[$0] = 1; next }
    FNR > 1 && !/^#/ && ($4 in current) { t[$4] = ($2 - $1) / 1000.0 }
    END {
      for (o in t) {
        all += t[o]
        if (o ~ layers && (o ~ /\.o$/ || o ~ /\.pch$/)) { lib += t[o]; n++; if (o ~ /\/Unity\/unity_/) b++ }
      }
      printf "%-24s %10.1f %10.1f %10.1f %9d %8d\n", name, lib, all - lib, all, n, b
    }' "$d/.build-cpu-outputs" "$d/.ninja_log"
  rm -f "$d/.build-cpu-outputs"
done
