#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Start-up, peak memory and idle wake-ups of the game against a bare Qt window.

Both programs run on the same private Xvfb with the same Qt platform plugin (xcb) and the same
environment, alternately, each measured from outside by bench_launch: milliseconds from process
start to the first paint of the window, peak resident memory, and context switches of all its
threads while it is left alone. Prints the medians and the ratios game / bare window.

    bench/desktop.py --build BUILD_DIR [--runs N] [--idle-s S] [--idle-runs N] [--json FILE]
                     [--baseline OTHER_BUILD_DIR]

With --baseline, the game of another build (say, the tree before a change) takes its turn in
the same alternation, and the ratios game / that game are printed too: a before-and-after
from one run.
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile


def start_xvfb():
    """A private Xvfb on a free display well above the ones that tests and desktops use."""
    for attempt in range(20):
        number = random.randrange(300, 900)
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            [
                "Xvfb",
                f":{number}",
                "-displayfd",
                str(write_end),
                "-screen",
                "0",
                "1280x1024x24",
                "-nolisten",
                "tcp",
            ],
            pass_fds=[write_end],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        with os.fdopen(read_end) as f:
            ready = f.readline().strip()  # written once the server accepts connections
        if ready == str(number) and xvfb.poll() is None:
            return xvfb, f":{number}"
        xvfb.kill()
        xvfb.wait()
    sys.exit("desktop.py: could not start Xvfb")


def launch(launcher, command, env, idle_s=0, settle_ms=500, xvfb=None):
    if xvfb is not None and xvfb.poll() is not None:
        sys.exit("desktop.py: the private Xvfb has gone")
    out = subprocess.run(
        [launcher, "--settle-ms", str(settle_ms), "--idle-s", str(idle_s), "--"] + command,
        env=env,
        capture_output=True,
        text=True,
        timeout=120,
    )
    if out.returncode != 0:
        sys.exit(f"desktop.py: {' '.join(command)}: {out.stderr.strip()}")
    return json.loads(out.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="build directory holding bin/")
    parser.add_argument("--runs", type=int, default=10, help="start-up runs of each program")
    parser.add_argument("--idle-s", type=int, default=10, help="seconds left alone per idle run")
    parser.add_argument("--idle-runs", type=int, default=3, help="idle runs of each program")
    parser.add_argument("--json", help="also write every measurement to this file")
    parser.add_argument("--baseline", help="another build whose game runs in the same alternation")
    args = parser.parse_args()

    bin_dir = os.path.join(os.path.abspath(args.build), "bin")
    launcher = os.path.join(bin_dir, "bench_launch")
    game = [os.path.join(bin_dir, "zelvora")]
    baseline = (
        [os.path.join(os.path.abspath(args.baseline), "bin", "zelvora")] if args.baseline else None
    )
    for path in (launcher, game[0], os.path.join(bin_dir, "bench_minimal_window")) + tuple(
        baseline or ()
    ):
        if not os.access(path, os.X_OK):
            sys.exit(f"desktop.py: {path} is not built")

    xvfb, display = start_xvfb()
    runtime = tempfile.mkdtemp(prefix="zelvora-bench-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)

    def run(command, **kwargs):
        return launch(launcher, command, env, xvfb=xvfb, **kwargs)

    try:
        # A first run of each warms the page cache and tells the game window's size, which the
        # bare window then takes too.
        first = run(game)
        bare = [
            os.path.join(bin_dir, "bench_minimal_window"),
            str(first["width"]),
            str(first["height"]),
        ]
        text = bare + ["text"]
        run(bare)
        run(text)
        if baseline:
            run(baseline)

        # The bare window with one line of text is a second, informational baseline: it shows
        # how much of the difference is loading fonts at all.
        runs = {"game": [], "bare": [], "text": []}
        if baseline:
            runs["baseline"] = []
        for _ in range(args.runs):
            runs["game"].append(run(game))
            runs["bare"].append(run(bare))
            runs["text"].append(run(text))
            if baseline:
                runs["baseline"].append(run(baseline))
        idle = {"game": [], "bare": []}
        for _ in range(args.idle_runs):
            idle["game"].append(run(game, idle_s=args.idle_s, settle_ms=2000))
            idle["bare"].append(run(bare, idle_s=args.idle_s, settle_ms=2000))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)

    def median(group, key):
        return statistics.median(r[key] for r in group)

    paint = {k: median(runs[k], "first_paint_ms") for k in runs}
    rss = {k: median(runs[k], "max_rss_kib") for k in runs}
    wake = {k: median(idle[k], "idle_switches") for k in idle}
    print(
        f"window {first['width']} x {first['height']}, {args.runs} alternating runs each, medians"
    )
    print(
        f"  first paint   game {paint['game']:7.1f} ms   bare {paint['bare']:7.1f} ms   "
        f"ratio {paint['game'] / paint['bare']:.2f}"
    )
    print(
        f"  peak RSS      game {rss['game'] / 1024:7.1f} MiB  bare {rss['bare'] / 1024:7.1f} MiB  "
        f"ratio {rss['game'] / rss['bare']:.2f}"
    )
    print(
        f"  with text     bare window with one label: first paint {paint['text']:7.1f} ms "
        f"(game / it {paint['game'] / paint['text']:.2f}), peak RSS {rss['text'] / 1024:5.1f} MiB "
        f"(game / it {rss['game'] / rss['text']:.2f})"
    )
    wake_ratio = f"ratio {wake['game'] / wake['bare']:.2f}" if wake["bare"] else "(bare window: 0)"
    print(
        f"  idle {args.idle_s} s     game {wake['game']:7.0f} sw   "
        f"bare {wake['bare']:7.0f} sw   {wake_ratio}"
        f"   ({args.idle_runs} runs each; context switches of all threads)"
    )
    if baseline:
        print(
            f"  baseline      {args.baseline}: first paint {paint['baseline']:7.1f} ms "
            f"(game / it {paint['game'] / paint['baseline']:.2f}), peak RSS "
            f"{rss['baseline'] / 1024:5.1f} MiB (game / it {rss['game'] / rss['baseline']:.2f})"
        )
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"startup": runs, "idle": idle}, f, indent=1)


if __name__ == "__main__":
    main()
