#!/usr/bin/env bash
# Installs the engine into a temporary prefix and builds against it as another
# project would: one example through pkg-config, and the examples folder on
# its own through find_package(morlith); the programs must run. The shared
# library's name and the CMake package follow the version the header states
# by one rule (within 0.x, one minor version is compatible).
# Usage: install_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libmorlith.so' | head -n 1)")
# The effect-script files come along in their folders.
test -f "$prefix/share/morlith/effects/Backgrounds/Utility/checker.fx"
test -f "$prefix/share/morlith/effects/Displacement/Nature/waves.fx"
if find "$prefix" -name '*tablet*' | grep -q .; then
  echo "test-only libraries were installed" >&2
  exit 1
fi

# The version, the library's name and the package's rule.
version() { sed -n "s/^#define MORLITH_VERSION_$1 \\([0-9]*\\).*/\\1/p" "$prefix/include/morlith.h"; }
major=$(version MAJOR)
minor=$(version MINOR)
if [ "$major" = 0 ]; then
  soname=libmorlith.so.0.$minor
  incompatible=(0.$((minor + 1)) 1.0)
else
  soname=libmorlith.so.$major
  incompatible=($((major + 1)).0)
fi
readelf -d "$libdir/libmorlith.so" | grep -q "SONAME.*\\[$soname\\]" || {
  echo "the library is not named $soname:" >&2
  readelf -d "$libdir/libmorlith.so" | grep SONAME >&2
  exit 1
}
request() {
  rm -rf "$tmp/request"
  cmake -S "$src/tests/install/version_request" -B "$tmp/request" -DCMAKE_PREFIX_PATH="$prefix" \
    -DWANTED="$1" >/dev/null 2>&1
}
request "$major.$minor"
for v in "${incompatible[@]}"; do
  if request "$v"; then
    echo "the package of $major.$minor accepts a request for $v" >&2
    exit 1
  fi
done

export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
cc -Wall -Wextra -o "$tmp/undo_redo_pc" "$src/examples/undo_redo.c" $(pkg-config --cflags --libs morlith)
LD_LIBRARY_PATH=$libdir "$tmp/undo_redo_pc" >/dev/null

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$src/examples" -B "$tmp/examples" "${generator[@]}" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/examples" --parallel >/dev/null
"$tmp/examples/morlith_undo_redo" >/dev/null
"$tmp/examples/morlith_demo" "$tmp/demo.png" >/dev/null
test -s "$tmp/demo.png"
echo "installed as $soname, and built against it through pkg-config and the examples' own find_package"
