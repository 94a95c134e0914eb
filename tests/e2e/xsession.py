# SPDX-License-Identifier: MIT
"""A private X display with a window manager, and the means to look at it and poke it.

Each XSession has its own Xvfb (a free display number chosen by Xvfb itself, no TCP), an
openbox, and a private runtime directory and home, so tests can run side by side without
sharing anything. Everything waits by polling with a
deadline: on a loaded machine a fixed sleep is either too short or wastes time. Every program
starts through process_guard.spawn, so none outlives the test, however the test ends.
"""

import os
import pathlib
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from process_guard import spawn


# The tests' and benchmarks' one way to start a private sound server.
PULSEAUDIO = pathlib.Path(__file__).resolve().parent.parent / "support" / "private-pulseaudio"


class E2EError(AssertionError):
    pass


def wait_for(what, probe, timeout, interval=0.05):
    """Calls probe until it returns something true and returns that, or fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def process_report(pid):
    """What a process's threads are doing: name, state, where each waits in the kernel and the
    CPU time it has had, to tell a program starved of time from one blocked on something."""
    ticks = os.sysconf("SC_CLK_TCK")
    threads = []
    for task in sorted(pathlib.Path(f"/proc/{pid}/task").glob("*")):
        try:
            stat = (task / "stat").read_text()
            wchan = (task / "wchan").read_text().strip() or "-"
        except OSError:
            continue
        name = stat[stat.index("(") + 1 : stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2 :].split()
        cpu = (int(fields[11]) + int(fields[12])) / ticks
        threads.append(f"{name} {fields[0]} in {wchan} after {cpu:.2f} s of CPU")
    report = "; ".join(threads) or "gone"
    # Where each thread is, when a debugger is at hand.
    if threads and shutil.which("gdb"):
        try:
            trace = subprocess.run(
                ["gdb", "-batch", "-nx", "-p", str(pid), "-ex", "thread apply all bt 25"],
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
                text=True,
                timeout=60,
            ).stdout
            report += "\n" + "\n".join(
                line for line in trace.splitlines() if line.startswith(("#", "Thread "))
            )
        except subprocess.TimeoutExpired:
            report += "\n(gdb took over a minute)"
    return report


class Image:
    """A screenshot as RGB bytes; pixel() takes screen coordinates."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise E2EError(f"pixel {x},{y} lies outside the {self.width}x{self.height} screen")
        i = 3 * (y * self.width + x)
        return tuple(self.data[i : i + 3])

    def region(self, x, y, w, h):
        """The pixels of a rectangle, row by row, as a tuple (comparable between shots)."""
        return tuple(self.pixel(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w))

    @staticmethod
    def from_ppm(blob):
        # P6 header: magic, width, height, maxval, each separated by whitespace (no comments
        # from ImageMagick), then one whitespace byte before the samples.
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos : pos + 1].isspace():
                pos += 1
            start = pos
            while not blob[pos : pos + 1].isspace():
                pos += 1
            fields.append(blob[start:pos])
        pos += 1
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise E2EError(f"unexpected screenshot format {fields!r}")
        width, height = int(fields[1]), int(fields[2])
        data = blob[pos : pos + 3 * width * height]
        if len(data) != 3 * width * height:
            raise E2EError("screenshot is truncated")
        return Image(width, height, data)


class XSession:
    SCREEN = (1024, 768)

    def __init__(self, name="zelvora-e2e", screen=None):
        if screen:
            self.SCREEN = screen
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix=name + "-"))
        self.runtime = self.tmp / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.home = self.tmp / "home"
        self.home.mkdir()
        self.procs = []
        self.wm = None
        self.display = None
        self.env = None

    # --- lifetime -------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start_x()
            self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start_x(self):
        for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
            if shutil.which(tool) is None:
                raise E2EError(f"{tool} is not installed (see tools/debian-packages.txt)")
        read_end, write_end = os.pipe()
        w, h = self.SCREEN
        xvfb = spawn(
            [
                "Xvfb",
                "-displayfd",
                str(write_end),
                "-nolisten",
                "tcp",
                "-noreset",
                "-screen",
                "0",
                f"{w}x{h}x24",
                "-dpi",
                "96",
            ],
            env=None,
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        self.procs.append(xvfb)
        number = b""
        # Only a hung server takes this long, however loaded the machine.
        deadline = time.monotonic() + 90
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if xvfb.poll() is not None:
                raise E2EError("Xvfb exited before it chose a display")
            if time.monotonic() > deadline:
                raise E2EError(f"Xvfb chose no display within 90 s: {process_report(xvfb.pid)}")
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                chunk = None
            if chunk == b"":
                break
            if chunk:
                number += chunk
            else:
                time.sleep(0.02)
        os.close(read_end)
        if not number.strip().isdigit():
            raise E2EError(f"Xvfb reported no display number ({number!r})")
        self.display = ":" + number.strip().decode()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            # Fixed pixels: the layout is checked in device-independent pixels at 96 dpi.
            "QT_ENABLE_HIGHDPI_SCALING": "0",
            "QT_SCALE_FACTOR": "1",
            # No sound server here, and none may be started on the game's behalf.
            "PULSE_SERVER": "unix:" + str(self.runtime / "no-pulse-server"),
            # No session bus either. Without an address libdbus forks dbus-launch from the
            # game's threaded process to make one; once on a busy machine that child never
            # answered and the game hung before its window. An address nobody serves fails at
            # once.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + str(self.runtime / "no-session-bus"),
        }
        # A sanitizer build's settings (suppressions, abort on error) reach the game too.
        self.env.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})

    def _start_wm(self):
        # openbox names its check window on the root well before its start-up ends, and a
        # window mapped in between was once in a few hundred starts left unmanaged and
        # unmapped until some later event woke openbox. The start-up command runs once
        # openbox has managed what was there and listens: only then may the game come.
        ready = self.tmp / "openbox-started"
        self.wm = self.spawn(
            ["openbox", "--sm-disable", "--startup", "touch " + shlex.quote(str(ready))]
        )

        def started():
            if self.wm.poll() is not None:
                raise E2EError(
                    f"openbox ended with {self.wm.returncode} as it started: "
                    f"{self.log_of('openbox')}"
                )
            return ready.exists()

        wait_for("openbox to end its start-up", started, 20, interval=0.02)

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- processes ------------------------------------------------------------------------

    def spawn(self, argv, cwd=None, env=None):
        """Starts a program on this display in its own process group; close() ends it."""
        log = open(self.tmp / (pathlib.Path(argv[0]).name + ".log"), "ab")
        proc = spawn(
            argv,
            env=env or self.env,
            cwd=cwd or self.tmp,
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=log,
        )
        log.close()
        self.procs.append(proc)
        return proc

    def describe_desktop(self):
        """The window manager's state and every window of the screen, mapped or not: for a
        window that was expected and never showed."""
        if self.wm is None:
            wm = "none started"
        elif self.wm.poll() is not None:
            wm = f"ended with {self.wm.returncode}"
        else:
            wm = process_report(self.wm.pid)
        tree = self.run(["xwininfo", "-root", "-tree"], check=False)
        return f"openbox: {wm}\nwindows:\n{tree}\nopenbox's output: {self.log_of('openbox')}"

    def log_of(self, program):
        path = self.tmp / (program + ".log")
        return path.read_text(errors="replace") if path.exists() else ""

    def run(self, argv, check=True, binary=False):
        res = subprocess.run(
            argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30
        )
        if check and res.returncode != 0:
            raise E2EError(f"{' '.join(argv)} failed: {res.stderr.decode(errors='replace')}")
        return res.stdout if binary else res.stdout.decode(errors="replace")

    # --- windows --------------------------------------------------------------------------

    def visible_windows(self):
        """(window id, pid or None, title) of every visible top-level window with a title."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False)
        found = []
        for wid in out.split():
            title = self.run(["xdotool", "getwindowname", wid], check=False).strip()
            pid = self.run(["xdotool", "getwindowpid", wid], check=False).strip()
            found.append((wid, int(pid) if pid.isdigit() else None, title))
        return found

    def windows_of(self, pid, title=None):
        return [
            w
            for w in self.visible_windows()
            if w[1] == pid and (title is None or re.search(title, w[2]))
        ]

    def window_exists(self, wid):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False)
        return wid in out.split()

    def geometry(self, wid):
        """Absolute x, y and the width and height of a window's own area (no frame)."""
        out = self.run(["xwininfo", "-id", wid])

        def field(label):
            m = re.search(label + r":\s+(-?\d+)", out)
            if not m:
                raise E2EError(f"xwininfo gave no {label} for window {wid}")
            return int(m.group(1))

        return (
            field("Absolute upper-left X"),
            field("Absolute upper-left Y"),
            field("Width"),
            field("Height"),
        )

    def prop(self, wid, name):
        return self.run(["xprop", "-id", wid, name], check=False)

    def activate(self, wid):
        self.run(["xdotool", "windowactivate", "--sync", wid], check=False)
        wait_for(
            f"window {wid} to take the focus",
            lambda: self.run(["xdotool", "getactivewindow"], check=False).strip() == wid,
            10,
        )

    # --- input and output -----------------------------------------------------------------

    def click(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])

    def key(self, *keys):
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def screenshot(self):
        return Image.from_ppm(
            self.run(
                ["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                binary=True,
            )
        )

    def save_png(self, path, crop=None):
        """Saves the screen (or a crop w, h, x, y of it) as a PNG."""
        argv = ["import", "-display", self.display, "-window", "root"]
        if crop:
            w, h, x, y = crop
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.run(argv + [str(path)])
