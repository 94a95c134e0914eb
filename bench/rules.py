#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs rules_bench pinned to one core and prints its figures as ratios to the generator limit.

The repetitions of all benchmarks are interleaved at random and each benchmark is read at its
fastest repetition: on a shared machine the fastest run is the one least disturbed by others.

    bench/rules.py --build BUILD_DIR [--cpu N] [--repetitions N]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

TARGET_DRAWS_PER_SECOND = 5_000_000
NAMES = (
    "wholeDraw",
    "shuffleOnly",
    "settleOnly",
    "eightyBoundedDraws",
    "eightyGeneratorSteps",
    "eightyInlineSteps",
)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--repetitions", type=int, default=10)
    args = parser.parse_args()

    bench = os.path.join(os.path.abspath(args.build), "bin", "rules_bench")
    out = subprocess.run(
        [
            "taskset",
            "-c",
            str(args.cpu),
            bench,
            "--benchmark_format=json",
            f"--benchmark_repetitions={args.repetitions}",
            "--benchmark_min_time=0.1",
            "--benchmark_enable_random_interleaving=true",
        ],
        capture_output=True,
        text=True,
        check=True,
    )
    report = json.loads(out.stdout)
    times = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "iteration":
            times.setdefault(b["run_name"], []).append(b["cpu_time"])
    best = {name: min(t) for name, t in times.items()}
    limit = best["eightyGeneratorSteps"]
    print(
        f"rules_bench on CPU {args.cpu}: {args.repetitions} interleaved repetitions, "
        "fastest and median "
        f"({report['context']['num_cpus']} CPUs at {report['context']['mhz_per_cpu']} MHz)"
    )
    for name in NAMES:
        print(
            f"  {name:22s} {best[name]:7.1f} ns (median {statistics.median(times[name]):7.1f})  "
            f"{1e3 / best[name]:6.2f} M/s  x{best[name] / limit:5.2f} of 80 generator steps"
        )
    draws = 1e9 / best["wholeDraw"]
    verdict = "reached" if draws >= TARGET_DRAWS_PER_SECOND else "NOT reached"
    print(
        f"  whole draws per second: {draws / 1e6:.2f} M "
        f"(target {TARGET_DRAWS_PER_SECOND / 1e6:.0f} M: {verdict})"
    )


if __name__ == "__main__":
    sys.exit(main())
