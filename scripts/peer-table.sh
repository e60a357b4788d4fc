#!/usr/bin/env bash
# Prints issue 44's table of the cheap filters beside their peers: each filter
# by name through the dispatcher, its kernel alone, OpenCV and (second table)
# libvips, on one thread and on all cores, with the ratios, and first the
# round trip every named filter pays. Built optimised in build-release.
# Usage: bash scripts/peer-table.sh [repetitions] [filter-name-substring]
# Run it on a quiet machine: every time is the fastest of at least that many
# runs (default 7; short ones are repeated for a quarter of a second).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)" --target morlith_peer_table >/dev/null
uptime
exec build-release/bench/morlith_peer_table "$@"
