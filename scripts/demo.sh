#!/usr/bin/env bash
# Builds the engine and runs the demo, which creates a page and layers through
# the engine's interface and prints what it did (the path argument is for the
# picture it will paint).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target morlith_demo
./build/morlith_demo "${1:-demo.png}"
