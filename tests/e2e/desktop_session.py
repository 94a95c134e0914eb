# SPDX-License-Identifier: MIT
"""The desktops Debian players start in, each nested on a private Xvfb: GNOME's mutter and
KDE's KWin, on an X11 session (the compositor as the X window manager of the Xvfb) or on a
Wayland session (the compositor draws its output into one window of the Xvfb and runs an
XWayland of its own for X11 clients).

On a Wayland session there are two X displays: the Xvfb, which shows the compositor's output
and takes the pointer and the keys (xdotool's input, import's screenshots), and XWayland, where
the game's X11 windows live and which is asked where they are and what the manager says of them
(xdotool search, xwininfo, xprop). XWayland's root and the compositor's output have the same
coordinates, as both lie at the Xvfb's top-left corner. `run` sends each tool to its display.

Each session has its own session bus, runtime directory and home, so they run side by side.
"""

import os
import pathlib
import re
import shutil
import subprocess
import time

from xsession import E2EError, Image, XSession, wait_for

DESKTOPS = {"gnome": "GNOME", "kde": "KDE"}
WINDOW_MANAGER_NAMES = {"gnome": "Mutter", "kde": "KWin"}
# The xdotool commands that are input, which the compositor takes from the Xvfb.
INPUT_COMMANDS = {"mousemove", "click", "mousedown", "mouseup", "key", "keydown", "keyup"}


class DesktopSession(XSession):
    SCREEN = (1280, 1024)

    def __init__(self, name, desktop, wayland, native=False, screen=None):
        super().__init__(name, screen)
        if desktop not in DESKTOPS:
            raise E2EError(f"no such desktop {desktop!r}")
        self.desktop = desktop
        self.wayland = wayland
        self.native = native
        self.client_env = None  # the game's, as the desktop's session gives it
        self.tools_env = None  # for asking the X display that holds the game's windows
        self.socket = None
        self.output_window = None
        self.bare = None

    # --- start-up -------------------------------------------------------------------------

    def _start_wm(self):
        self._start_session_bus()
        # The compositors are Qt or GLib programs with platforms of their own.
        self.env.pop("QT_QPA_PLATFORM", None)
        if not self.wayland:
            self._start_x11_manager()
            self.tools_env = self.env
            self.client_env = dict(self.env, XDG_SESSION_TYPE="x11")
        else:
            xwayland = self._start_compositor()
            self.tools_env = dict(self.env, **xwayland)
            self.client_env = dict(
                self.env, WAYLAND_DISPLAY=self.socket, XDG_SESSION_TYPE="wayland", **xwayland
            )
            if self.native:
                self.client_env["QT_QPA_PLATFORM"] = "wayland"
            self._wait_for_manager(self.tools_env)
            # The keys go to the compositor's window wherever the pointer is.
            self.run(["xdotool", "windowfocus", "--sync", self.output_window], check=False)
            # The desktop as it is bare, against which a Wayland client's windows are found.
            self.bare = self.still_screen()
        self.client_env["XDG_CURRENT_DESKTOP"] = DESKTOPS[self.desktop]

    def _start_session_bus(self):
        if shutil.which("dbus-daemon") is None:
            raise E2EError("dbus-daemon is not installed (see tools/debian-packages.txt)")
        path = self.runtime / "bus"
        self.spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={path}"]
        )
        wait_for("the session bus", path.exists, 30)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={path}"

    def _require(self, program):
        found = shutil.which(program)
        if found is None:
            raise E2EError(f"{program} is not installed (see tools/debian-packages.txt)")
        return found

    def _start_x11_manager(self):
        if self.desktop == "gnome":
            argv = [self._require("mutter"), "--x11", "--replace", "--sm-disable"]
        else:
            argv = [self._require("kwin_x11"), "--replace"]
        self.wm = self.spawn(argv)
        self._wait_for_manager(self.env)

    def _wait_for_manager(self, env):
        """Until the desktop's window manager has taken the X display: its check window on the
        root names it."""
        wanted = WINDOW_MANAGER_NAMES[self.desktop]

        def named():
            if self.wm.poll() is not None:
                raise E2EError(
                    f"{self.wm.args[0]} ended with {self.wm.returncode}: "
                    f"{self.log_of(pathlib.Path(self.wm.args[0]).name)}"
                )
            out = self._run_in(env, ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            m = re.search(r"window id # (0x[0-9a-f]+)", out)
            if not m:
                return False
            name = self._run_in(env, ["xprop", "-id", m.group(1), "_NET_WM_NAME"], check=False)
            return wanted in name

        wait_for(f"{wanted} to manage the display", named, 60, interval=0.1)

    def _start_compositor(self):
        """Starts the Wayland compositor nested on the Xvfb; returns its XWayland's DISPLAY and
        XAUTHORITY."""
        w, h = self.SCREEN
        self.socket = f"wayland-zelvora-{os.getpid()}"
        if self.desktop == "gnome":
            env = dict(self.env, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{w}x{h}")
            self.wm = self.spawn(
                [
                    self._require("mutter"),
                    "--nested",
                    "--wayland",
                    "--sm-disable",
                    "--wayland-display",
                    self.socket,
                ],
                env=env,
            )
            log = "mutter"
        else:
            # Debian's kwin_wayland carries a file capability that a container refuses to
            # grant ("Operation not permitted"); a copy carries none. It keeps its name, by
            # which KWin finds its own files.
            folder = self.tmp / "kwin"
            folder.mkdir()
            kwin = folder / "kwin_wayland"
            shutil.copy(self._require("kwin_wayland"), kwin)
            started = self.tmp / "kwin-session.env"
            self.wm = self.spawn(
                [
                    str(kwin),
                    "--x11-display",
                    self.display,
                    "--socket",
                    self.socket,
                    "--no-lockscreen",
                    "--xwayland",
                    "--width",
                    str(w),
                    "--height",
                    str(h),
                    # KWin starts this once XWayland is up, with the session's environment;
                    # it ends at once (KWin starts it in a session of its own, which the
                    # harness would not end), and KWin runs on.
                    f"sh -c 'env > {started}.part && mv {started}.part {started}'",
                ]
            )
            log = "kwin_wayland"

        def output():
            if self.wm.poll() is not None:
                raise E2EError(f"{log} ended with {self.wm.returncode}: {self.log_of(log)}")
            tree = self.run(["xwininfo", "-root", "-children"], check=False)
            m = re.search(rf"^\s*(0x[0-9a-f]+) .*\b{w}x{h}\+0\+0", tree, re.M)
            return m.group(1) if m else None

        self.output_window = wait_for("the compositor's output window", output, 60)
        wait_for("the compositor's socket", lambda: (self.runtime / self.socket).exists(), 30)
        if self.desktop == "gnome":
            found = wait_for(
                "mutter's XWayland",
                lambda: re.search(r"Using public X11 display (:\d+)", self.log_of(log)),
                30,
            )
            auth = wait_for(
                "XWayland's authority file",
                lambda: sorted(self.runtime.glob(".mutter-Xwaylandauth.*")),
                30,
            )
            return {"DISPLAY": found.group(1), "XAUTHORITY": str(auth[0])}
        text = wait_for("KWin's XWayland", lambda: started.exists() and started.read_text(), 60)
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        if not values.get("DISPLAY"):
            raise E2EError(f"KWin started no XWayland: {self.log_of(log)}")
        return {"DISPLAY": values["DISPLAY"], "XAUTHORITY": values.get("XAUTHORITY", "")}

    # --- processes and tools --------------------------------------------------------------

    def spawn(self, argv, cwd=None, env=None):
        return super().spawn(argv, cwd=cwd, env=env or self.env)

    def _run_in(self, env, argv, check=True, binary=False):
        saved = self.env
        self.env = env
        try:
            return super().run(argv, check=check, binary=binary)
        finally:
            self.env = saved

    def run(self, argv, check=True, binary=False):
        host = argv[0] == "import" or (
            argv[0] == "xdotool" and len(argv) > 1 and argv[1] in INPUT_COMMANDS
        )
        env = self.env if host or self.tools_env is None else self.tools_env
        return self._run_in(env, argv, check=check, binary=binary)

    def describe_desktop(self):
        tree = self.run(["xwininfo", "-root", "-tree"], check=False)
        name = pathlib.Path(self.wm.args[0]).name if self.wm else "none"
        return f"windows:\n{tree}\n{name}'s output: {self.log_of(name)}"

    def stacking(self):
        """The managed windows from bottom to top, as the window manager tells them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def active_window(self):
        out = self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
        m = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(m.group(1), 16) if m else None

    def screenshot(self):
        shot = super().screenshot()
        if self.wayland or self.desktop != "gnome":
            return shot
        # mutter composites the X11 desktop itself, and on a loaded machine its output was
        # seen to stay seconds behind the windows (a pick shown in the game's window and not on
        # the screen): each managed window's own content is laid over it, bottom to top.
        data = bytearray(shot.data)
        for wid in self.stacking():
            try:
                left, top, _, _ = self.geometry(str(wid))
                grab = subprocess.run(
                    ["import", "-display", self.display, "-window", str(wid)]
                    + ["-depth", "8", "ppm:-"],
                    env=self.env,
                    stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL,
                    timeout=5,
                    check=True,
                )
                window = Image.from_ppm(grab.stdout)
            except (E2EError, subprocess.SubprocessError):
                continue  # gone or unmapped meanwhile: import may then wait for ever
            x0, x1 = max(left, 0), min(left + window.width, shot.width)
            if x1 <= x0:
                continue
            for row in range(max(-top, 0), min(window.height, shot.height - top)):
                src = 3 * (row * window.width + x0 - left)
                dst = 3 * ((top + row) * shot.width + x0)
                data[dst : dst + 3 * (x1 - x0)] = window.data[src : src + 3 * (x1 - x0)]
        return Image(shot.width, shot.height, bytes(data))

    def still_screen(self, timeout=10):
        """A screenshot once two taken 0.2 s apart agree (or the last one after timeout)."""
        last = self.screenshot()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.2)
            shot = self.screenshot()
            if shot.data == last.data:
                return shot
            last = shot
        return last
