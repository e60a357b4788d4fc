#!/usr/bin/env bash
# Prints the table of the cheap filters beside their peers: each filter by
# name through the dispatcher, its kernel alone, OpenCV and (second table)
# libvips, on one thread and on all cores, with the ratios, and first the
# round trip every named filter pays. Builds the table program optimised in
# $BUILD_DIR (default build-release; ccache is used when it is installed).
# Usage: bash scripts/peer-table.sh [repetitions] [filter-name-substring]
# Run it on a quiet machine: every time is the fastest of at least that many
# runs (default 7; short ones are repeated for a quarter of a second). The
# load printed before and after says how quiet it was.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-release}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target morlith_peer_table >/dev/null
echo "$(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build"/bench/morlith_peer_table "$@"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
