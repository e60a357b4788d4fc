#!/usr/bin/env python3
"""Two builds' benchmarks side by side: after's speed / before's, case by case.

The two benchmark programs take turns (the first to run swaps every round, so
that neither always finds the machine the other has just warmed), with no
thread limit in the environment: a case runs on every core unless it sets its
own thread count. Each case keeps the best of its rounds (--stat best, the
default: a shared virtual machine slows whole minutes down, by up to 1.7x on
the development machine) or their median. A case is measured by its pixel
rate (Mpix_s) where it reports one, else by its merge or render time, else by
its wall time per iteration.

Usage: scripts/compare_builds.py BEFORE/morlith_bench AFTER/morlith_bench [--filter REGEX] [--rounds N]
       [--pin CORE] [--stat best|median] [--min-time S]
"""
import argparse, json, math, os, re, statistics, subprocess

# (counter, higher is faster)
METRICS = (("Mpix_s", True), ("merge_ms", False), ("render_ms", False))
UNIT_S = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def measure(b):
    for key, higher in METRICS:
        if key in b:
            return b[key], higher
    return b["real_time"] * UNIT_S[b["time_unit"]] * 1e3, False


def run(binary, a):
    env = dict(os.environ)
    env.pop("MORLITH_THREADS", None)
    env.pop("OMP_NUM_THREADS", None)
    cmd = [binary, f"--benchmark_filter={a.filter}", f"--benchmark_min_time={a.min_time}", "--benchmark_format=json"]
    if a.pin is not None:
        cmd = ["taskset", "-c", str(a.pin)] + cmd
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, check=True)
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            yield re.sub(r"/min_time:[0-9.]+", "", b.get("run_name", b["name"])), measure(b)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--filter", default=".")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--pin", type=int, default=None, help="run both on this processor only")
    ap.add_argument("--stat", choices=("best", "median"), default="best")
    ap.add_argument("--min-time", default="0.1")
    a = ap.parse_args()
    samples = {"before": {}, "after": {}}  # side -> case -> ([values], higher is faster)
    for r in range(a.rounds):
        sides = ("before", "after") if r % 2 == 0 else ("after", "before")
        for side in sides:
            for name, (v, higher) in run(getattr(a, side), a):
                samples[side].setdefault(name, ([], higher))[0].append(v)

    def pick(values, higher):
        if a.stat == "median":
            return statistics.median(values)
        return max(values) if higher else min(values)

    print(f"{'case':<84} {'before':>10} {'after':>10} {'speed':>7}")
    logs = []
    for name, (vb, higher) in samples["before"].items():
        if name not in samples["after"]:
            continue
        b, f = pick(vb, higher), pick(samples["after"][name][0], higher)
        speed = f / b if higher else b / f
        logs.append(math.log(speed))
        print(f"{name:<84} {b:>10.3f} {f:>10.3f} {speed:>7.2f}")
    if logs:
        print(f"geometric mean of after/before speed over {len(logs)} cases: {math.exp(sum(logs) / len(logs)):.3f}"
              f" (worst {math.exp(min(logs)):.2f})")


if __name__ == "__main__":
    main()
