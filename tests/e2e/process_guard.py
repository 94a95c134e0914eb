# SPDX-License-Identifier: MIT
"""Starts a test's processes so that none outlives the test, however the test ends.

A session ends what it started in close(). A test killed before that (ctest's timeout, a
signal, Ctrl-C) runs no close(); and each program runs in a session of its own, so that no
terminal's signal reaches it, so nothing else ends it either. Hence the guard: a small process
started with the first program, reading a pipe whose only writer is the test's process. When
the test's process ends, however it ends, the pipe reaches end of file, and the guard ends
every process that carries this test's mark in its environment: each program started here, and
whatever they started in turn (the game's help viewer, a build's compilers), wherever they went
(another process group, another session, reparented to init). A program that clears its whole
environment would escape; none of those a test starts does.

    from process_guard import spawn
    proc = spawn(["Xvfb", ...], stdout=subprocess.DEVNULL)
"""

import os
import secrets
import signal
import subprocess
import sys
import time

MARK = "ZELVORA_TEST_PROCESS"
_token = None
_guard = None


def _marked(token):
    """The live processes whose environment carries the token, this one and its guard aside."""
    wanted = f"{MARK}={token}".encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if wanted in environ.read():
                    found.append(int(entry))
        except OSError:
            continue  # gone, or a zombie's, which has no environment left
    return found


def end_marked(token, grace=3.0):
    """Ends every process with the token's mark: SIGTERM, then SIGKILL to what is left after
    grace seconds, so an X server still gets to remove its lock file."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = _marked(token)
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while _marked(token) and time.monotonic() < deadline:
            time.sleep(0.05)


def token():
    """This test's mark, with its guard started."""
    global _token, _guard
    if _guard is None:
        _token = f"{os.getpid()}-{secrets.token_hex(8)}"
        # Unmarked itself: a guard of a test that another test started must outlive that
        # one's guard long enough to end its own.
        env = {k: v for k, v in os.environ.items() if k != MARK}
        _guard = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), _token],
            env=env,
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        # The guard's first process only forks the guard itself and ends.
        _guard.wait()
    return _token


def spawn(argv, env=None, **popen_args):
    """subprocess.Popen in a session of its own, marked for the guard. env defaults to this
    process's environment."""
    env = dict(os.environ if env is None else env)
    env[MARK] = token()
    return subprocess.Popen(argv, env=env, start_new_session=True, **popen_args)


def _guard_main(token):
    # Out of the test's tree of processes, so that whoever ends that tree (ctest walks it on a
    # timeout) leaves the guard to end what has left the tree.
    if os.fork() > 0:
        os._exit(0)
    # Only the test's process holds the pipe's other end.
    sys.stdin.buffer.read()
    end_marked(token)


if __name__ == "__main__":
    _guard_main(sys.argv[1])
