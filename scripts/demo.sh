#!/usr/bin/env bash
# Builds the engine and runs the demo, which paints strokes of several brushes
# and mix codes through the engine's interface and writes the rendered page
# as a PNG file (demo.png unless a path is given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target morlith_demo
./build/morlith_demo "${1:-demo.png}"
