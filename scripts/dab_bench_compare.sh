#!/usr/bin/env bash
# The dab's speed in two builds side by side: the one-thread dabs of BM_Dab
# and the pick-up dabs of BM_DabPickUp, the two binaries taking turns on one
# pinned core, each case's best batch (Mpix_s) as the median over the rounds.
#   scripts/dab_bench_compare.sh BEFORE/morlith_bench AFTER/morlith_bench [rounds] [core] [filter]
set -euo pipefail
before=$1
after=$2
rounds=${3:-3}
core=${4:-3}
filter=${5:-'BM_Dab/.*threads:1/|BM_DabPickUp/'}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for r in $(seq 1 "$rounds"); do
  for side in before after; do
    bin=$before
    [ "$side" = after ] && bin=$after
    taskset -c "$core" "$bin" --benchmark_filter="$filter" --benchmark_format=json \
      >"$out/$side.$r.json" 2>/dev/null
  done
done
python3 - "$out" "$rounds" <<'EOF'
import json, math, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def load(side):
    runs = {}
    for r in range(1, rounds + 1):
        for b in json.load(open(f"{out}/{side}.{r}.json"))["benchmarks"]:
            runs.setdefault(b["name"], []).append(b["Mpix_s"])
    return {k: statistics.median(v) for k, v in runs.items()}
before, after = load("before"), load("after")
print(f"{'case':<72} {'before':>9} {'after':>9} {'after/before':>12}")
logs = []
for name in before:
    if name not in after:
        continue
    ratio = after[name] / before[name]
    logs.append(math.log(ratio))
    print(f"{name:<72} {before[name]:>9.1f} {after[name]:>9.1f} {ratio:>12.3f}")
print(f"geometric mean of after/before over {len(logs)} cases: {math.exp(sum(logs) / len(logs)):.3f}")
EOF
