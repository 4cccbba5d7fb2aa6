#!/usr/bin/env python3
"""Runs the script benchmarks of core_bench and the same loops in Lua 5.4 on
this machine, in turn for a few rounds, and prints the best time per loop pass
of each with their ratio beside the target it is held to.

Usage: CompareWithLua.py [path/to/core_bench] [--lua lua5.4] [--rounds 3]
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
TARGETS = {"ScriptIntLoop": 2.0, "ScriptCallLoop": 2.0, "ScriptAddLoop": 3.0}


def project_times(bench):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [bench, "--benchmark_filter=^Script(IntLoop|CallLoop|AddLoop)$",
             "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
             f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
            check=True, capture_output=True, text=True)
        runs = json.load(open(out.name))["benchmarks"]
    times = {}
    for run in runs:
        if run.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
        times[run["run_name"]] = run["cpu_time"] * scale / PASSES_PER_ITERATION
    return times


def lua_times(lua):
    out = subprocess.run([lua, os.path.join(HERE, "ScriptLoops.lua")],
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
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit(f"no benchmark program at {args.bench} (build the core_bench target in a Release build)")
    if not shutil.which(args.lua):
        sys.exit(f"{args.lua} not found (apt-get install lua5.4; it is used by this comparison only)")
    # The two sides run in turn, a few rounds each, and each keeps its best
    # round: on a shared machine other work slows a round, never speeds it up.
    project, reference = {}, {}
    for _ in range(args.rounds):
        for times, run in ((project, lambda: project_times(args.bench)), (reference, lambda: lua_times(args.lua))):
            for name, ns in run().items():
                times[name] = min(ns, times.get(name, ns))
    print(f"{'loop':<16} {'project ns':>11} {'Lua ns':>9} {'ratio':>7} {'target':>7}  verdict")
    for name, target in TARGETS.items():
        if name not in project or name not in reference:
            print(f"{name:<16} missing")
            continue
        ratio = project[name] / reference[name]
        verdict = "met" if ratio <= target else "missed"
        print(f"{name:<16} {project[name]:>11.2f} {reference[name]:>9.2f} {ratio:>7.2f} {target:>7.2f}  {verdict}")


if __name__ == "__main__":
    main()
