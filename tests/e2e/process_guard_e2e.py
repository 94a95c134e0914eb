#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A test killed outright leaves nothing running: a test that has started a display, its
window manager, the game and the game's help viewer is killed (SIGKILL, as ctest's timeout or a
signal ends a test, with no clean-up of its own), and each of those programs must end by itself
soon. Once for a Python session (the e2e scripts), once for the C++ GameHelpE2E fixture.

Usage: process_guard_e2e.py BIN_DIR session|fixture
"""

import os
import pathlib
import signal
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent

# The test that is killed: it prints the process id of each of its programs once all run.
_KILLED_TEST = r"""
import sys
sys.path.insert(0, sys.argv[1])
from game_window import GameWindow
from xsession import XSession, wait_for

x = XSession("zelvora-guard").__enter__()
game = GameWindow(x, sys.argv[2]).start()
game.key("alt+h")
viewer = wait_for("the help viewer", game.viewer_windows, 60)[0][1]
print(" ".join(str(p) for p in [proc.pid for proc in x.procs] + [viewer]), flush=True)
sys.stdin.read()
"""


def identity(pid):
    """The process's name and start time while it runs (not a zombie), else None."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    name = stat[stat.index("(") + 1 : stat.rindex(")")]
    fields = stat[stat.rindex(")") + 2 :].split()
    return None if fields[0] == "Z" else (name, fields[19])


def children(pid):
    """The process ids of pid's children."""
    found = []
    for task in pathlib.Path(f"/proc/{pid}/task").glob("*"):
        try:
            found += map(int, (task / "children").read_text().split())
        except OSError:
            pass
    return found


def session_programs(bin_dir):
    """A Python session's test, and its programs once all run."""
    test = subprocess.Popen(
        [sys.executable, "-c", _KILLED_TEST, str(HERE), bin_dir],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
    )
    return test, list(map(int, test.stdout.readline().split()))


def fixture_programs(bin_dir):
    """The C++ fixture's test, stopped once its X server, window manager and game all run."""
    test = subprocess.Popen(
        [
            os.path.join(bin_dir, "app_e2e_tests"),
            "--gtest_filter=GameHelpE2E.HelpThenPayoutThenExitQuitsTheViewerNamingPayout",
        ],
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
        stdout=subprocess.DEVNULL,
    )
    wanted = {"Xvfb", "openbox", "zelvora"}
    while test.poll() is None:
        running = {identity(pid)[0]: pid for pid in children(test.pid) if identity(pid)}
        if wanted <= running.keys():
            test.send_signal(signal.SIGSTOP)
            return test, [running[name] for name in sorted(wanted)]
        time.sleep(0.005)
    return test, []


def main(argv):
    if len(argv) != 3 or argv[2] not in ("session", "fixture"):
        print(__doc__, file=sys.stderr)
        return 2
    start = session_programs if argv[2] == "session" else fixture_programs
    test, pids = start(argv[1])
    programs = {pid: identity(pid) for pid in pids}
    test.kill()
    test.wait()
    if len(programs) < 3 or None in programs.values():
        print(f"the test did not get its programs running: {pids}", file=sys.stderr)
        return 1

    def running():
        return [pid for pid, was in programs.items() if identity(pid) == was]

    deadline = time.monotonic() + 20
    while running() and time.monotonic() < deadline:
        time.sleep(0.1)
    left = running()
    for pid in left:
        os.kill(pid, signal.SIGKILL)
    if left:
        names = ", ".join(programs[pid][0] for pid in left)
        print(f"still running 20 s after their test was killed: {names}", file=sys.stderr)
        return 1
    print("every program ended with its test")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
