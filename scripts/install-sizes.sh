#!/usr/bin/env bash
# What the install tiers and the library cost, in Debian packages and MB:
#   1. each tier of scripts/install-deps.sh (and the demo, the README's
#      install line and CI), as apt would install it with --no-install-recommends
#      on a fresh Debian 12 machine: a simulation (apt-get -s) against a
#      package status of the packages a minimal Debian 12 holds (priority
#      required and essential, apt, and what they depend on), taken from this
#      machine's own status; apt's package lists must be current;
#   2. the run-time closure of a built libmorlith.so: its NEEDED libraries,
#      all the libraries loaded with it, the Debian packages holding them and
#      the installed packages those depend on (Depends and Pre-Depends).
# Nothing is installed or written outside a temporary folder.
# Usage: bash scripts/install-sizes.sh [path/to/libmorlith.so]
set -euo pipefail
cd "$(dirname "$0")/.."
library=${1:-build/libmorlith.so}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A fresh machine's package status.
base=$( (dpkg-query -W -f='${Package} ${Priority} ${Essential}\n' |
  awk '$2 == "required" || $3 == "yes" { print $1 }'; echo apt) | sort -u)
deps() {
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$@" 2>/dev/null | grep -v '^ ' | grep -v '^<' | sort -u
}
# shellcheck disable=SC2086
deps $base >"$tmp/base"
awk -v list="$tmp/base" 'BEGIN { while ((getline p < list) > 0) keep[p] = 1; RS = ""; ORS = "\n\n" }
  { for (i = 1; i <= NF; ++i) if ($i == "Package:") { if (keep[$(i + 1)]) print; break } }' \
  /var/lib/dpkg/status >"$tmp/status"

# The lists of install-deps.sh, read from the script itself.
tier() { sed -n "/^$1=(/,/)/p" scripts/install-deps.sh | sed 's/#.*//; s/^[a-z]*=(//; s/)//'; }
read -ra build <<<"$(tier build | tr '\n' ' ')"
read -ra tests <<<"$(tier tests | tr '\n' ' ')"
read -ra bench <<<"$(tier bench | tr '\n' ' ')"

# Packages apt would install on the fresh machine, their count and sizes.
simulate() {
  local inst
  inst=$(apt-get -s -o Dir::State::status="$tmp/status" -o Dir::Cache::pkgcache= \
    -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1 install --no-install-recommends "$@" 2>/dev/null |
    awk '/^Inst / { print $2 }')
  # shellcheck disable=SC2086
  apt-cache show --no-all-versions $inst 2>/dev/null |
    awk -v n="$(echo "$inst" | grep -c .)" '/^Installed-Size:/ { kb += $2 } /^Size:/ { b += $2 }
      END { printf "%d packages, %.0f MB installed (%.0f MB to download)", n, kb / 1024, b / 1048576 }'
}
echo "On a fresh Debian 12 ($(wc -l <"$tmp/base") packages), with --no-install-recommends:"
printf '  %-44s %s\n' "the library (install line, demo)" "$(simulate "${build[@]}")"
printf '  %-44s %s\n' "--tests (scripts/test.sh, CI)" "$(simulate "${build[@]}" "${tests[@]}")"
printf '  %-44s %s\n' "--tests --bench (everything)" "$(simulate "${build[@]}" "${tests[@]}" "${bench[@]}")"

if [ -f "$library" ]; then
  needed=$(readelf -d "$library" | grep -c NEEDED)
  ldd "$library" | awk '$3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' | sort -u >"$tmp/loaded"
  # The owner of a library, under any of its names (a merged /usr lists a
  # file as /lib/... or /usr/lib/..., by the name or by the link's target).
  owner() {
    local real
    real=$(readlink -f "$1")
    for p in "$1" "$real" "${real#/usr}" "/usr${1#/usr}"; do
      if dpkg -S "$p" >"$tmp/owner" 2>/dev/null; then
        awk -F: 'NR == 1 { print $1 }' "$tmp/owner"
        return
      fi
    done
    echo "no package holds $1" >&2
  }
  while read -r f; do owner "$f"; done <"$tmp/loaded" | sort -u >"$tmp/owners"
  # What they depend on, as installed here (an alternative not installed is
  # left out).
  # shellcheck disable=SC2046
  deps $(cat "$tmp/owners") | xargs dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Installed-Size}\n' \
    2>/dev/null | awk '$1 == "ii" { print $2, $3 }' >"$tmp/closure" || true
  mb=$(awk '{ s += $2 } END { printf "%.0f", s / 1024 }' "$tmp/closure")
  echo "$library: $needed NEEDED, $(wc -l <"$tmp/loaded") libraries loaded with it, in" \
    "$(wc -l <"$tmp/owners") packages; with what they depend on $(wc -l <"$tmp/closure") packages, $mb MB"
fi
