#!/usr/bin/env bash
# Runs a program linked with the engine's shared library on this machine as
# if SANE were not installed: in a mount namespace of its own (root, or a user
# namespace), the system's library folder is replaced by a view of links to
# its entries without libsane.so.1, so the loader cannot find the file at
# all. Then, with the system's own SANE configuration, the first scanner
# probe runs with a throwaway /var/lib/snmp and must leave it empty (the
# network discovery of SANE's backends would make its certificate folder
# there).
# Exits 77 (skipped) where no mount namespace can be made.
# Usage: without_sane.sh <sane_presence program>
set -euo pipefail
program=$1

namespace=()
if unshare --mount --propagation private true 2>/dev/null; then
  namespace=(unshare --mount --propagation private)
elif unshare --user --map-root-user --mount --propagation private true 2>/dev/null; then
  namespace=(unshare --user --map-root-user --mount --propagation private)
else
  echo "no mount namespace here: skipped"
  exit 77
fi

sane=$(ldconfig -p | awk '$1 == "libsane.so.1" && !found { print $NF; found = 1 }')
if [ -z "$sane" ]; then
  # SANE is not installed: the plain run is the real one.
  exec "$program" hidden
fi
folder=$(dirname "$(readlink -f "$sane")")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/system" "$tmp/view"

# Inside the namespace: the folder seen through a second mount, and the view
# of links to it put over the folder.
# shellcheck disable=SC2016
"${namespace[@]}" bash -c '
  set -euo pipefail
  folder=$1 tmp=$2 program=$3
  mount --bind "$folder" "$tmp/system"
  ln -s "$tmp/system"/* "$tmp/view/"
  rm -f "$tmp/view"/libsane.so*
  mount --bind "$tmp/view" "$folder"
  "$program" hidden
' sh "$folder" "$tmp" "$program"
echo "ran without libsane.so.1 on the loader's path"

if [ -d /var/lib/snmp ]; then
  # shellcheck disable=SC2016
  "${namespace[@]}" bash -c '
    set -euo pipefail
    mount -t tmpfs tmpfs /var/lib/snmp
    (cd "$2" && env -u SANE_CONFIG_DIR "$1" probe)
    if [ -n "$(ls -A /var/lib/snmp)" ]; then
      echo "the scanner probe wrote into /var/lib/snmp:" >&2
      ls -lA /var/lib/snmp >&2
      exit 1
    fi
  ' sh "$program" "$tmp"
  echo "the scanner probe wrote nothing into /var/lib/snmp"
fi
