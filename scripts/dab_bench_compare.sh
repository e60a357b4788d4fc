#!/usr/bin/env bash
# The dab's speed in two builds side by side: the one-thread dabs of BM_Dab
# and the pick-up dabs of BM_DabPickUp, the two binaries taking turns on one
# pinned core, each case's best batch (Mpix_s) as the median over the rounds.
#   scripts/dab_bench_compare.sh BEFORE/morlith_bench AFTER/morlith_bench [rounds] [core] [filter]
set -euo pipefail
exec python3 "$(dirname "$0")/compare_builds.py" "$1" "$2" --rounds "${3:-3}" --pin "${4:-3}" \
  --filter "${5:-BM_Dab/.*threads:1/|BM_DabPickUp/}" --stat median
