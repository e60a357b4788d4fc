#!/usr/bin/env bash
# Installs the engine into a temporary prefix and builds one example against
# it twice, as another project would: through pkg-config and through
# find_package(morlith). Both programs must run.
# Usage: install_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libmorlith.so' | head -n 1)")
# The library carries a versioned SONAME; only the engine is installed.
readelf -d "$libdir/libmorlith.so" | grep -q 'SONAME.*libmorlith\.so\.0'
# The effect-script files come along in their folders.
test -f "$prefix/share/morlith/effects/Backgrounds/Utility/checker.fx"
test -f "$prefix/share/morlith/effects/Displacement/Nature/waves.fx"
if find "$prefix" -name '*tablet*' | grep -q .; then
  echo "test-only libraries were installed" >&2
  exit 1
fi

export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
cc -Wall -Wextra -o "$tmp/undo_redo_pc" "$src/examples/undo_redo.c" $(pkg-config --cflags --libs morlith)
LD_LIBRARY_PATH=$libdir "$tmp/undo_redo_pc" >/dev/null

cmake -S "$src/tests/install/consumer" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE="$src/examples/undo_redo.c" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
"$tmp/consumer/consumer" >/dev/null
echo "installed, and built against it through pkg-config and find_package"
