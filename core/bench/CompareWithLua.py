#!/usr/bin/env python3
"""Runs the script benchmarks of core_bench and the same loops in Lua 5.4 on
this machine, interleaved round by round (who goes first swaps every round),
both timed in CPU time, and prints per loop the median time per pass of each
side, the quartiles of the per-round ratios (the noise of the run) and, last,
the median of the per-round ratios beside the target it is held to.

Usage: CompareWithLua.py [path/to/core_bench] [--lua lua5.4] [--rounds 9]
Lua is needed only here (Debian package lua5.4), never by the build or CI.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Each benchmark runs this many loop passes per iteration (PASSES in ScriptBench.cpp).
PASSES_PER_ITERATION = 1000
TARGETS = {"ScriptIntLoop": 2.0, "ScriptCallLoop": 1.5, "ScriptAddLoop": 2.5}


def project_times(bench):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [bench, "--benchmark_filter=^Script(IntLoop|CallLoop|AddLoop)$",
             f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
            check=True, capture_output=True, text=True)
        runs = json.load(open(out.name))["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
        times[run["run_name"]] = run["cpu_time"] * scale / PASSES_PER_ITERATION
    return times


def lua_times(lua):
    # One run of each loop: a round of its own, as the project side's.
    out = subprocess.run([lua, os.path.join(HERE, "ScriptLoops.lua"), "2000000", "1"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for line in out.splitlines():
        name, ns = line.split()
        times[name] = float(ns)
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench", nargs="?", default="build-rel/core/core_bench")
    parser.add_argument("--lua", default="lua5.4")
    parser.add_argument("--rounds", type=int, default=9)
    args = parser.parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit(f"no benchmark program at {args.bench} (build the core_bench target in a Release build)")
    if not shutil.which(args.lua):
        sys.exit(f"{args.lua} not found (apt-get install lua5.4; it is used by this comparison only)")
    # Each round runs both sides once, the first side swapping every round, and
    # keeps the ratio of that round: a busy moment of the machine weighs on
    # both sides of one pair alike, not on one side's best of a few.
    sides = (lambda: project_times(args.bench), lambda: lua_times(args.lua))
    ratios, project, reference = {}, {}, {}
    for round_number in range(args.rounds):
        order = (0, 1) if round_number % 2 == 0 else (1, 0)
        got = [None, None]
        for side in order:
            got[side] = sides[side]()
        for name in TARGETS:
            if name in got[0] and name in got[1] and got[1][name] > 0:
                ratios.setdefault(name, []).append(got[0][name] / got[1][name])
                project.setdefault(name, []).append(got[0][name])
                reference.setdefault(name, []).append(got[1][name])
    print(f"{'loop':<16} {'project ns':>11} {'Lua ns':>9} {'rounds':>7} {'ratio quartiles':>16} {'target':>7} {'verdict':>8}  ratio")
    for name, target in TARGETS.items():
        if name not in ratios:
            print(f"{name:<16} missing")
            continue
        ratio = median(ratios[name])
        verdict = "met" if ratio <= target else "missed"
        spread = f"{quantile(ratios[name], 0.25):.2f}..{quantile(ratios[name], 0.75):.2f}"
        print(f"{name:<16} {median(project[name]):>11.2f} {median(reference[name]):>9.2f} {len(ratios[name]):>7} "
              f"{spread:>16} {target:>7.2f} {verdict:>8}  {ratio:.2f}")


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    return ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2


def quantile(values, q):
    ordered = sorted(values)
    return ordered[int(q * (len(ordered) - 1) + 0.5)]


if __name__ == "__main__":
    main()
