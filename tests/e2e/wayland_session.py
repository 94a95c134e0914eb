# SPDX-License-Identifier: MIT
"""A private Wayland desktop: weston on its X11 backend inside a private Xvfb.

Weston's X11 backend shows its output as one X window, so the same tools as on X11 look at it
(import) and drive it (xdotool): pointer and keys reach weston as input from the X server, and
weston hands them to its Wayland clients. Clients get only WAYLAND_DISPLAY, never DISPLAY, so
they cannot fall back to X11. Each session has its own runtime directory and socket name, so
sessions run side by side.

Weston follows the X pointer by relative motion and takes its position afresh only when the
pointer enters its window, so every click first leaves the window and comes back in: weston's
pointer then lies exactly where the X pointer is.
"""

import os
import pathlib
import re
import shutil

from xsession import E2EError, XSession, wait_for

WESTON_INI = """\
[core]
idle-time=0

[shell]
background-color=0xff{background}
panel-position=none
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none

[keyboard]
keymap_layout=us
"""


class WaylandSession(XSession):
    # Weston's output, at the X screen's top-left corner; the X screen has a margin beside and
    # below it where the pointer can leave weston's window.
    OUTPUT = (1280, 900)
    SCREEN = (1320, 940)
    BACKGROUND = (0x20, 0x40, 0x60)

    def __init__(self, name="zelvora-wayland", screen=None, shell="desktop-shell.so"):
        super().__init__(name)
        self.shell = shell
        self.client_env = None
        self.socket = None
        self.weston_window = None

    def _start_wm(self):
        if shutil.which("weston") is None:
            raise E2EError("weston is not installed (see tools/debian-packages.txt)")
        ini = self.tmp / "weston.ini"
        ini.write_text(WESTON_INI.format(background="%02x%02x%02x" % self.BACKGROUND))
        self.socket = f"wayland-zelvora-{os.getpid()}"
        w, h = self.OUTPUT
        self.spawn(
            [
                "weston",
                "--backend=x11-backend.so",
                f"--shell={self.shell}",
                "--use-pixman",
                f"--width={w}",
                f"--height={h}",
                f"--socket={self.socket}",
                f"--config={ini}",
                f"--log={self.tmp / 'weston-own.log'}",
            ],
            env=self.env,
        )
        wait_for("weston's socket", lambda: (self.runtime / self.socket).exists(), 30)

        def mapped():
            tree = self.run(["xwininfo", "-root", "-children"], check=False)
            m = re.search(r"^\s*(0x[0-9a-f]+) .*Weston Compositor", tree, re.M)
            return m.group(1) if m else None

        self.weston_window = wait_for("weston's window", mapped, 30)
        # Keys go to weston's window wherever the pointer is.
        self.run(["xdotool", "windowfocus", "--sync", self.weston_window], check=False)
        wait_for(
            "weston's desktop to be drawn",
            lambda: self.screenshot().pixel(w // 2, h - 2) == self.BACKGROUND,
            30,
        )
        self.client_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.client_env.update(
            {
                "WAYLAND_DISPLAY": self.socket,
                "QT_QPA_PLATFORM": "wayland",
                "XDG_SESSION_TYPE": "wayland",
            }
        )

    def spawn(self, argv, cwd=None, env=None):
        """Starts a program; a Wayland client unless env says otherwise."""
        return super().spawn(argv, cwd=cwd, env=env or self.client_env)

    # --- input ----------------------------------------------------------------------------

    def _park(self):
        self.run(
            ["xdotool", "mousemove", "--sync", str(self.SCREEN[0] - 4), str(self.SCREEN[1] - 4)]
        )

    def point(self, x, y):
        """Puts weston's pointer on x, y (it enters weston's window there)."""
        self._park()
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def _rest(self):
        # Weston draws its pointer into the output, so screenshots would show it: it rests in
        # the output's bottom-right corner, where all but a few of its pixels fall outside.
        self.run(
            ["xdotool", "mousemove", "--sync", str(self.OUTPUT[0] - 1), str(self.OUTPUT[1] - 1)]
        )

    def click(self, x, y):
        self.point(x, y)
        self.run(["xdotool", "click", "1"])
        self._rest()

    def drag(self, start, end, steps=6):
        self.point(*start)
        self.run(["xdotool", "mousedown", "1"])
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.run(["xdotool", "mouseup", "1"])
        self._rest()

    def key(self, *keys):
        self.run(["xdotool", "key", "--window", self.weston_window, "--clearmodifiers", *keys])

    # --- looking --------------------------------------------------------------------------

    def background_pixels(self, shot=None):
        """How many pixels show the bare desktop (no other colour on screen has its bytes)."""
        shot = shot or self.screenshot()
        return shot.data.count(bytes(self.BACKGROUND))

    def log_path(self, program):
        return pathlib.Path(self.tmp / (pathlib.Path(program).name + ".log"))
