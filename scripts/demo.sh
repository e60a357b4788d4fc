#!/usr/bin/env bash
# Builds the engine and runs the demo, which paints strokes of several brushes
# and mix codes through the engine's interface and writes the rendered page
# as a PNG file (demo.png unless a path is given). Installs only what the
# library builds with (the demo needs nothing more), and builds in build-demo
# with neither the tests nor the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMORLITH_BUILD_BENCH=OFF \
  -DMORLITH_BUILD_EXAMPLES=ON >/dev/null
cmake --build build-demo -j"$(nproc)" --target morlith_demo
./build-demo/morlith_demo "${1:-demo.png}"
