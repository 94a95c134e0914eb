#!/usr/bin/env python3
"""Runs rules_bench pinned to one core and prints its figures as ratios to the generator limit.

    bench/rules.py --build BUILD_DIR [--cpu N] [--repetitions N]
"""
import argparse
import json
import os
import subprocess
import sys

TARGET_DRAWS_PER_SECOND = 5_000_000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()

    bench = os.path.join(os.path.abspath(args.build), "bin", "rules_bench")
    out = subprocess.run(["taskset", "-c", str(args.cpu), bench, "--benchmark_format=json",
                          f"--benchmark_repetitions={args.repetitions}", "--benchmark_min_time=0.2",
                          "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True)
    report = json.loads(out.stdout)
    ns = {b["run_name"]: b["cpu_time"] for b in report["benchmarks"] if b.get("aggregate_name") == "median"}
    limit = ns["eightyGeneratorSteps"]
    print(f"rules_bench on CPU {args.cpu}, median of {args.repetitions} repetitions "
          f"({report['context']['num_cpus']} CPUs at {report['context']['mhz_per_cpu']} MHz, "
          f"{report['context']['library_build_type']} benchmark library)")
    for name in ("wholeDraw", "shuffleOnly", "settleOnly", "eightyBoundedDraws", "eightyGeneratorSteps"):
        print(f"  {name:22s} {ns[name]:8.1f} ns  {1e9 / ns[name] / 1e6:6.2f} M/s  "
              f"x{ns[name] / limit:5.2f} of 80 generator steps")
    draws = 1e9 / ns["wholeDraw"]
    verdict = "reached" if draws >= TARGET_DRAWS_PER_SECOND else "NOT reached"
    print(f"  whole draws per second: {draws / 1e6:.2f} M (target {TARGET_DRAWS_PER_SECOND / 1e6:.0f} M: {verdict})")


if __name__ == "__main__":
    sys.exit(main())
