#!/usr/bin/env bash
# The dab's instructions in two builds side by side, independent of the
# machine's load: each case of the dab benchmarks runs under callgrind with
# only mrl::run_dab_rows collected, and the table gives instructions per dab
# (the rows of every dab, inclusive) with the number of dabs counted.
#   scripts/dab_callgrind_compare.sh BEFORE/morlith_bench AFTER/morlith_bench [core]
set -euo pipefail
before=$1
after=$2
core=${3:-6}
cases=(
  'BM_Dab/size:36/hard:1/opacity:100/opaque:1/code:32/threads:1/lanes:0'
  'BM_Dab/size:36/hard:1/opacity:100/opaque:1/code:32/threads:1/lanes:1'
  'BM_Dab/size:36/hard:1/opacity:50/opaque:1/code:32/threads:1/lanes:0'
  'BM_Dab/size:36/hard:1/opacity:50/opaque:1/code:32/threads:1/lanes:1'
  'BM_Dab/size:301/hard:1/opacity:100/opaque:1/code:32/threads:1/lanes:0'
  'BM_Dab/size:301/hard:1/opacity:100/opaque:1/code:32/threads:1/lanes:1'
  'BM_Dab/size:301/hard:0/opacity:50/opaque:0/code:32/threads:1/lanes:0'
  'BM_Dab/size:301/hard:0/opacity:50/opaque:0/code:32/threads:1/lanes:1'
  'BM_Dab/size:101/hard:0/opacity:100/opaque:1/code:47/threads:1/lanes:0'
  'BM_Dab/size:101/hard:0/opacity:100/opaque:1/code:47/threads:1/lanes:1'
  'BM_Dab/size:101/hard:0/opacity:100/opaque:1/code:252/threads:1/lanes:0'
  'BM_Dab/size:101/hard:0/opacity:100/opaque:1/code:252/threads:1/lanes:1'
  'BM_DabPickUp/size:101/remix:0/lanes:0'
  'BM_DabPickUp/size:101/remix:0/lanes:1'
  'BM_DabPickUp/size:101/remix:1/lanes:0'
  'BM_DabPickUp/size:101/remix:1/lanes:1'
)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=0
for c in "${cases[@]}"; do
  for side in before after; do
    bin=$before
    [ "$side" = after ] && bin=$after
    taskset -c "$core" valgrind --tool=callgrind --collect-atstart=no --toggle-collect='mrl::run_dab_rows*' \
      --callgrind-out-file="$out/$side.$i.out" "$bin" --benchmark_filter="^$c/" >/dev/null 2>&1
  done
  i=$((i + 1))
done
python3 - "$out" "${cases[@]}" <<'EOF'
import math, re, sys
out, cases = sys.argv[1], sys.argv[2:]
def per_dab(path):
    # Every collected instruction lies inside run_dab_rows; each of its calls
    # picks its row kernel once (select_dab_row), which counts the dabs.
    names, calls, total, pending = {}, 0, 0, False
    for line in open(path):
        m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
        if m:
            if m.group(2):
                names[m.group(1)] = m.group(2).strip()
            pending = line.startswith("cfn") and names.get(m.group(1), "").startswith("mrl::select_dab_row")
            continue
        if pending and line.startswith("calls="):
            calls += int(line.split()[0][6:])
            pending = False
        elif line.startswith("totals:") or line.startswith("summary:"):
            total = int(line.split()[1])
    return calls, total / max(calls, 1)
print(f"{'case':<72} {'dabs':>5} {'Ir/dab before':>14} {'Ir/dab after':>13} {'after/before':>12}")
logs = []
for i, c in enumerate(cases):
    nb, b = per_dab(f"{out}/before.{i}.out")
    na, a = per_dab(f"{out}/after.{i}.out")
    if a <= 0 or b <= 0:
        print(f"{c:<72} no dabs counted")
        continue
    logs.append(math.log(a / b))
    dabs = str(nb) if nb == na else f"{nb}/{na}"
    print(f"{c:<72} {dabs:>5} {b:>14.0f} {a:>13.0f} {a / b:>12.3f}")
print(f"geometric mean of after/before over {len(logs)} cases: {math.exp(sum(logs) / len(logs)):.3f}")
EOF
