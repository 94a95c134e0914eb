#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The pace of a real draw with a real sound server: bench_pacing against a private PulseAudio
server with a null sink, first running, then stopped (SIGSTOP: it takes connections and
answers nothing, a hung server).

    bench/pacing_sound.py --build BUILD_DIR [--fast-draws N] [--no-stopped]

Prints bench_pacing's own report for each server. The figures to read are each beep's cost on
the window's thread and the win sounds' times: with a running server the win sound lasts as long
as the sound; with a stopped one the first win sound waits its bound and every later sound
returns at once.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time


PULSEAUDIO = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support", "private-pulseaudio"
)


def start_server(directory):
    socket = os.path.join(directory, "native")
    log = open(os.path.join(directory, "server.log"), "w")
    server = subprocess.Popen(
        [PULSEAUDIO, directory, "bench_sink", "44100", "1"],
        stdout=log,
        stderr=subprocess.STDOUT,
    )
    for _ in range(100):
        if os.path.exists(socket):
            return server, "unix:" + socket
        if server.poll() is not None:
            break
        time.sleep(0.1)
    server.kill()
    sys.exit("pacing_sound.py: could not start pulseaudio")


def run_pacing(build, address, directory, fast_draws):
    env = dict(
        os.environ,
        BENCH_PACING_KEEP_SOUND="1",
        PULSE_SERVER=address,
        PULSE_RUNTIME_PATH=os.path.join(directory, "client-runtime"),
        XDG_RUNTIME_DIR=directory,
    )
    out = subprocess.run(
        [
            os.path.join(build, "bin", "bench_pacing"),
            "--fast-draws",
            str(fast_draws),
            "--slow-draws",
            "1",
        ],
        env=env,
        capture_output=True,
        text=True,
        timeout=3600,
    )
    sys.stdout.write(
        "".join(line + "\n" for line in out.stdout.splitlines() if "propagateSizeHints" not in line)
    )
    if out.returncode != 0:
        sys.exit(f"pacing_sound.py: bench_pacing failed: {out.stderr.strip()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="build directory holding bin/")
    parser.add_argument("--fast-draws", type=int, default=20)
    parser.add_argument("--no-stopped", action="store_true", help="only the running server")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zelvora-pacing-sound-") as directory:
        server, address = start_server(directory)
        try:
            print("== sound server running (private PulseAudio, null sink)")
            run_pacing(args.build, address, directory, args.fast_draws)
            if not args.no_stopped:
                server.send_signal(signal.SIGSTOP)
                print("== sound server stopped (SIGSTOP) before the first sound")
                run_pacing(args.build, address, directory, args.fast_draws)
        finally:
            server.kill()
            server.wait()


if __name__ == "__main__":
    main()
