#!/usr/bin/env python3
"""All cores against one thread, for the demo and every benchmark family.

Runs the demo and the benchmarks of the engine (peers such as MagickWand,
libmypaint, OpenCV and libvips left out) once limited to one thread and once
on every core, on a quiet machine and again with one busy loop per core of
its own running beside them, and prints per family the worst ratio
one-thread time / all-core time (at least 1: the cores do not slow it down).

Each case of the all-core run reports the engine loops that ran on more than
one thread ("parallel_loops", from the benchmark program's main, its set-up
included). A case with fewer than one such loop every two timed iterations
ran the same code as on one thread where it was timed (its loops ran on the
calling thread, or only its set-up used the workers): its ratio is the
machine's noise between two processes, and the table gives it apart from the
cases that used the workers.

Benchmarks that set their own thread count (they report it as the counter
"engine_threads") ignore the environment's limit: each all-core case is paired with
the one-thread case whose name differs from it in one argument only, the best
of both runs. The others are paired across the run with MORLITH_THREADS=1 and
the run without it; those two runs alternate family by family, so that a
change in the machine's load between them weighs on both sides alike. Cases
that set one thread and have no all-core twin are listed, not compared.

Then the schedulers of bench/threads_bench.cpp (the engine's pool, oneTBB,
OpenMP), each backend in a process of its own, quiet and loaded: the cost of
one loop call, the narrow pixel loop on every core, and the CPU the workers
burn while the caller sleeps after a loop.

The cases slower on all cores that used the workers run again, both sides
(up to four times, --reruns), and every case keeps its best time: on a shared virtual machine
two processes of one program doing the same serial work differ by up to a
half, by the processor they land on.

--control runs the all-core side limited to one thread too (the cases paired
through the environment only): the table then shows what two processes of
the same code differ by, the noise a same-code row is to be read against.

Usage: bench/thread_scaling.py BUILD_DIR [--filter REGEX] [--min-time S] [--no-quiet | --no-loaded] [--no-schedulers]
       [--reruns N] [--control]
"""
import argparse, json, multiprocessing, os, re, subprocess, sys, time

# Parallel loops per timed iteration from which a case counts as using the
# workers.
USED = 0.5

PEERS = (r"Magick|Mypaint|mypaint|OpenCv|OpenCV|Cv|Vips|vips|^BM_Memcpy|ToneMemcpy|Pixman|LoopCall|NarrowLoop|"
         r"IdleAfterLoop|RowCopy|^peers/[^/]+/(opencv|vips)/")


def busy_loops(n):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(n)]


def bench_env(env_threads):
    env = dict(os.environ)
    env.pop("MORLITH_THREADS", None)
    env.pop("OMP_NUM_THREADS", None)
    if env_threads:
        env["MORLITH_THREADS"] = str(env_threads)
    return env


def family(name):
    parts = name.split("/")
    return "/".join(parts[:2]) if parts[0] == "peers" else parts[0]


def families(binary, flt):
    """The selected benchmark names, family by family, in the binary's order."""
    out = subprocess.run([binary, f"--benchmark_filter={flt}", "--benchmark_list_tests"],
                         capture_output=True, text=True, check=True)
    fams = {}
    for name in filter(None, (line.strip() for line in out.stdout.splitlines())):  # names hold spaces
        if not re.search(PEERS, name):
            fams.setdefault(family(name), []).append(name)
    return fams


def posix_escape(name):
    """name as a POSIX extended regular expression that matches only itself
    (the benchmark program's filter; Python's re.escape also escapes
    characters such as '-' and ' ', which POSIX leaves undefined)"""
    return re.sub(r"([.\[\]{}()\\*+?|^$])", r"\\\1", name)


def run_bench(binary, names, min_time, env_threads):
    """name -> (best seconds of the repetitions, the "engine_threads" counter or None,
    the parallel loops per timed iteration)"""
    flt = "^(" + "|".join(posix_escape(n) for n in names) + ")$"
    out = subprocess.run([binary, f"--benchmark_filter={flt}", f"--benchmark_min_time={min_time}",
                          "--benchmark_repetitions=3", "--benchmark_format=json"],
                         env=bench_env(env_threads), capture_output=True, text=True, check=True)
    if not out.stdout.strip():
        raise RuntimeError(f"no benchmark matched {flt}: {out.stderr.strip()}")
    data = json.loads(out.stdout)
    best, iterations, loops = {}, {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        t = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        name = b.get("run_name", b["name"])
        threads = int(b["engine_threads"]) if "engine_threads" in b else None
        # The count covers the case's set-up and every repetition alike.
        loops[name] = int(b.get("parallel_loops", 0))
        iterations[name] = iterations.get(name, 0) + int(b["iterations"])
        if name not in best or t < best[name][0]:
            best[name] = (t, threads)
    return {name: (t, threads, loops[name] / max(iterations[name], 1)) for name, (t, threads) in best.items()}


def time_demo(demo, out_png, env_threads, repeats=3):
    best = 1e30
    for _ in range(repeats):
        t0 = time.monotonic()
        subprocess.run([demo, out_png], env=bench_env(env_threads), check=True, capture_output=True)
        best = min(best, time.monotonic() - t0)
    return best


def keep_best(into, run):
    """the best time of each case; its parallel loops count if any run of it had them"""
    for name, (t, threads, loops) in run.items():
        old = into.get(name)
        if old is None or t < old[0]:
            into[name] = (t, threads, max(loops, old[2] if old else 0))
        else:
            into[name] = (old[0], old[1], max(loops, old[2]))


def pairs(one, many):
    """(family, name, one-thread seconds, all-core seconds, the cases that
    gave them, the all-core case's parallel loops) and the unpaired one-thread
    cases of benchmarks that set their own threads"""
    result = []
    own = {}  # name -> (seconds, threads, loops): the best of both runs
    for run in (one, many):
        keep_best(own, {name: v for name, v in run.items() if v[1] is not None})
    singles = {}  # (family, number of name parts) -> one-thread names
    for name, (_, threads, _) in own.items():
        if threads == 1:
            singles.setdefault((family(name), name.count("/")), []).append(name)
    paired = set()
    for name, (t_many, threads, loops) in own.items():
        if threads == 1:
            continue
        parts = name.split("/")
        for single in singles.get((family(name), len(parts) - 1), []):
            if sum(a != b for a, b in zip(parts, single.split("/"))) == 1:
                result.append((family(name), name, own[single][0], t_many, (name, single), loops))
                paired.add(single)
                break
    for name, (t_many, threads, loops) in many.items():
        if threads is None and name in one:
            result.append((family(name), name, one[name][0], t_many, (name,), loops))
    unpaired = sorted(n for n, (_, threads, _) in own.items() if threads == 1 and n not in paired)
    return result, unpaired


def measure(build, flt, min_time, reruns, many_threads=None):
    binary = os.path.join(build, "bench", "morlith_bench")
    demo = os.path.join(build, "morlith_demo")
    one, many = {}, {}
    fams = families(binary, flt)

    def run_families(selected):
        for i, names in enumerate(selected):
            # Alternate which run goes first, so that neither side always runs
            # on a machine the other has just warmed.
            order = ((1, one), (many_threads, many)) if i % 2 == 0 else ((many_threads, many), (1, one))
            for env_threads, into in order:
                keep_best(into, run_bench(binary, names, min_time, env_threads))

    run_families(list(fams.values()))
    # The cases slower on all cores run again, both sides, and keep their
    # best: two processes of one program doing the same serial work differ
    # by up to a half on a shared virtual machine (measured: one kernel
    # 2.9 ms on some processors and 4.6 ms on others, the same minute), and
    # more samples tell that noise from a real loss. A case whose loops all
    # ran on the caller ran the same code on both sides: its difference is
    # that noise by construction (--control measures it), and running it
    # again would only cost time (the file writers beside MagickWand take
    # minutes a run).
    rerun = []
    for _ in range(reruns):
        rows, _ = pairs(one, many)
        slow = {}
        for fam, _, t1, tn, cases, loops in rows:
            if t1 < tn and loops >= USED:
                slow.setdefault(fam, set()).update(cases)
        if not slow:
            break
        rerun.append(sum(len(c) for c in slow.values()))
        run_families([sorted(c) for _, c in sorted(slow.items())])
    rows, unpaired = pairs(one, many)
    if many_threads == 1:  # the benchmarks that set their own threads are not limited by the environment
        rows = [r for r in rows if len(r[4]) == 1]
    d1 = time_demo(demo, "/tmp/thread_scaling_demo.png", 1)
    dn = time_demo(demo, "/tmp/thread_scaling_demo.png", many_threads)
    if d1 < dn:  # the demo too: both sides again
        d1 = min(d1, time_demo(demo, "/tmp/thread_scaling_demo.png", 1))
        dn = min(dn, time_demo(demo, "/tmp/thread_scaling_demo.png", many_threads))
    return rows, (d1, dn), unpaired, rerun


BACKENDS = ("pool", "oneTBB", "OpenMP")
SCHEDULER_CASES = [("loop call, 8 items (us)", r"BM_LoopCall/backend:{b}/items:8$", "real_time", 1e6),
                   ("loop call, 1024 items (us)", r"BM_LoopCall/backend:{b}/items:1024$", "real_time", 1e6),
                   ("narrow loop, 64000 px, all cores (us)", r"BM_NarrowLoop/backend:{b}/pixels:64000/threads:0$",
                    "real_time", 1e6),
                   ("narrow loop, 3 Mpx, all cores (us)", r"BM_NarrowLoop/backend:{b}/pixels:3000000/threads:0$",
                    "real_time", 1e6),
                   ("idle CPU after a loop (cores)", r"BM_IdleAfterLoop/backend:{b}$", "idle_cpu", 1.0)]


def schedulers(build, min_time):
    binary = os.path.join(build, "bench", "morlith_bench")
    cells = {}
    for b, name in enumerate(BACKENDS):
        flt = "|".join(c[1].format(b=b) for c in SCHEDULER_CASES)
        out = subprocess.run([binary, f"--benchmark_filter={flt}", f"--benchmark_min_time={min_time}",
                              "--benchmark_repetitions=3", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True)
        for r in json.loads(out.stdout)["benchmarks"]:
            if r.get("run_type", "iteration") != "iteration":
                continue
            for label, pattern, field, scale in SCHEDULER_CASES:
                if re.search(pattern.format(b=b), r.get("run_name", r["name"])):
                    v = r[field]
                    if field == "real_time":
                        v *= {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[r["time_unit"]] * scale
                    key = (label, name)
                    cells[key] = min(cells.get(key, v), v)
    return cells


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--filter", default=".")
    ap.add_argument("--min-time", default="0.05")
    ap.add_argument("--no-quiet", action="store_true")
    ap.add_argument("--no-loaded", action="store_true")
    ap.add_argument("--no-schedulers", action="store_true")
    ap.add_argument("--reruns", type=int, default=4,
                    help="times the cases slower on all cores run again")
    ap.add_argument("--control", action="store_true", help="both sides on one thread: the noise of the same code")
    a = ap.parse_args()
    many_threads = 1 if a.control else None
    cores = multiprocessing.cpu_count()
    results, sched = {}, {}
    if not a.no_quiet:
        results["quiet"] = measure(a.build, a.filter, a.min_time, a.reruns, many_threads)
        if not a.no_schedulers:
            sched["quiet"] = schedulers(a.build, a.min_time)
    if not a.no_loaded:
        loops = busy_loops(cores)
        try:
            results["loaded"] = measure(a.build, a.filter, a.min_time, a.reruns, many_threads)
            if not a.no_schedulers:
                sched["loaded"] = schedulers(a.build, a.min_time)
        finally:
            for p in loops:
                p.kill()
    print(f"cores: {cores}")
    print("Per family and condition: the worst case among those whose all-core run used the workers (1 thread ms |"
          " all cores ms | ratio), then the cases that ran on the calling thread alone on all cores (the same code"
          " on both sides) as count: worst ratio.")
    print("| | " + " | ".join(f"{k}: 1 thread | {k}: all cores | {k}: ratio | {k}: same code" for k in results)
          + " |")
    print("|---|" + "---|---|---|---|" * len(results))
    print("| morlith_demo (s, best of 3, of 6 when slower) | " + " | ".join(
        f"{d1:.2f} | {dn:.2f} | {d1 / dn:.2f} | " for _, (d1, dn), _, _ in results.values()) + " |")
    families = {}  # family -> (condition, used the workers) -> (ratio, name, t1, tn, cases)
    for cond, (rows, _, _, _) in results.items():
        for fam, name, t1, tn, _, loops in rows:
            key = (cond, loops >= USED)
            worst = families.setdefault(fam, {}).get(key)
            n = worst[4] + 1 if worst else 1
            if worst is None or t1 / tn < worst[0]:
                families[fam][key] = (t1 / tn, name, t1, tn, n)
            else:
                families[fam][key] = worst[:4] + (n,)
    for fam in sorted(families):
        cells = []
        for cond in results:
            w = families[fam].get((cond, True))
            same = families[fam].get((cond, False))
            cells.append((f"{w[2] * 1e3:.3f} | {w[3] * 1e3:.3f} | {w[0]:.2f}" if w else " | | ") + " | " +
                         (f"{same[4]}: {same[0]:.2f}" if same else ""))
        print(f"| {fam} (worst: ms) | " + " | ".join(cells) + " |")
    if sched:
        print()
        print("| scheduler case | " + " | ".join(f"{c}: {b}" for c in sched for b in BACKENDS) + " |")
        print("|---|" + "---|" * (len(sched) * len(BACKENDS)))
        for label, *_ in SCHEDULER_CASES:
            row = [sched[c].get((label, b)) for c in sched for b in BACKENDS]
            print(f"| {label} | " + " | ".join("" if v is None else f"{v:.3g}" for v in row) + " |")
    for cond, (_, _, _, rerun) in results.items():
        if rerun:
            print(f"\n{cond}: cases run again (slower on all cores before): " + ", ".join(map(str, rerun)))
    unpaired = sorted({n for _, _, u, _ in results.values() for n in u})
    if unpaired:
        print("\nOne thread only (set by the benchmark, no all-core case), not compared:")
        for n in unpaired:
            print(f"  {n}")
    slower = [(fam, cond, used, w) for fam, d in families.items() for (cond, used), w in d.items() if w[0] < 1.0]
    for fam, cond, used, w in sorted(slower):
        what = "used the workers" if used else "same code on both sides"
        print(f"slower on all cores ({cond}, {what}): {w[1]}: {w[2] * 1e3:.3f} ms -> {w[3] * 1e3:.3f} ms")

if __name__ == "__main__":
    main()
