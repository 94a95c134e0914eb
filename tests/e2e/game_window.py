# SPDX-License-Identifier: MIT
"""The Zelvora window as a player sees it: where its controls are and what its cells show.

Positions come from the window's fixed layout (client area 573 x 375 below the menu bar);
the menu bar's height is whatever the window is taller than that. Looks are read back from
screenshots, so a test sees what a person would, not what the program says about itself.
"""

import os
import pathlib
import re
import time

from xsession import E2EError, process_report, wait_for

CLIENT_W, CLIENT_H = 573, 375

# Parents, inside their 2-pixel borders.
BOARD = (136 + 2, 0 + 2)
BOTTOM = (0 + 2, 258 + 2)

# Controls on the bottom panel: left, top, width, height.
BOTTOM_CONTROLS = {
    "btnPlay": (176, 8, 177, 33),
    "btnClear": (176, 40, 177, 33),
    "btnReset": (312, 72, 41, 33),
    "BitBtn1": (488, 72, 65, 33),
    "TrackBar1": (360, 80, 105, 28),
    "CheckBox1": (376, 40, 57, 17),
    "chkGame3": (376, 16, 81, 17),
    "LWinLoss": (177, 72, 136, 33),
    "Lwon": (64, 88, 113, 17),
    "SpinEdit1": (488, 24, 65, 34),
}
# Controls on the window itself.
WINDOW_CONTROLS = {
    "btnPlay1": (16, 16, 105, 25),
    "btnPlay2": (440, 16, 105, 25),
    "LChosenA": (24, 56, 89, 101),
    "LChosenB": (448, 56, 97, 105),
}

WHITE, BLACK = (255, 255, 255), (0, 0, 0)
GREEN, SILVER = (0, 128, 0), (192, 192, 192)
OLIVE, GRAY = (128, 128, 0), (128, 128, 128)


def close_to(colour, target, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def is_red(p):
    return p[0] > 160 and p[1] < 110 and p[2] < 110


def is_yellow(p):
    return p[0] > 150 and p[1] > 150 and p[2] < 90


def is_gray_text(p):
    return 40 < p[0] < 210 and abs(p[0] - p[1]) < 20 and abs(p[1] - p[2]) < 20


def is_dark(p):
    return max(p) < 110


class Cell:
    """What one number cell shows: its background, the kind of its text, and the text's
    shape (the set of text pixels) so that two cells showing the same letter compare equal."""

    def __init__(self, background, ink, shape):
        self.background, self.ink, self.shape = background, ink, shape

    @property
    def state(self):
        if self.background == WHITE and self.ink == "red":
            return "picked"
        if self.background == WHITE and self.ink == "dark":
            return "fresh"
        if self.background == BLACK and self.ink == "yellow":
            return "drawn"
        if self.background == BLACK and self.ink == "gray":
            return "dimmed"
        return f"unexpected ({self.background}, {self.ink})"

    def __repr__(self):
        return self.state


class GameWindow:
    """The game on an X11 display. With scale 2 every place and size is twice the layout's."""

    def __init__(self, session, bin_dir, scale=1, env=None):
        self.x = session
        self.bin_dir = pathlib.Path(bin_dir).absolute()
        self.scale = scale
        self.extra_env = dict(env or {})
        self.proc = None
        self.wid = None
        self.origin = None  # the client area's top-left on screen
        self.menu_height = None
        self.artifacts = None

    # --- start and stop -------------------------------------------------------------------

    def _spawn(self):
        exe = self.bin_dir / "zelvora"
        if not os.access(exe, os.X_OK):
            raise E2EError(f"{exe} is not built yet")
        env = None
        if self.extra_env:
            env = dict(getattr(self.x, "client_env", None) or self.x.env)
            env.update(self.extra_env)
        return self.x.spawn([str(exe)], env=env)

    def start(self, timeout=60):
        self.proc = self._spawn()

        def find():
            if self.proc.poll() is not None:
                raise E2EError(
                    f"zelvora exited with {self.proc.returncode} before its window "
                    f"showed:\n{self.x.log_of('zelvora')}"
                )
            found = self.x.windows_of(self.proc.pid, "^Zelvora$")
            return found[0][0] if found else None

        try:
            self.wid = wait_for("the Zelvora window", find, timeout, interval=0.1)
        except E2EError as exc:
            raise E2EError(
                f"{exc}; the game meanwhile: {process_report(self.proc.pid)}; "
                f"visible windows: {self.x.visible_windows()}; "
                f"{self.x.describe_desktop()}"
            ) from None
        self.refresh_geometry()
        self.wait_until_painted()
        return self

    def refresh_geometry(self):
        x, y, w, h = wait_for(
            "the window to reach its fixed size", lambda: self._settled_geometry(), 10
        )
        self.menu_height = h - CLIENT_H * self.scale
        self.origin = (x, y + self.menu_height)

    def _settled_geometry(self):
        g = self.x.geometry(self.wid)
        k = self.scale
        return (
            g
            if g[2] == CLIENT_W * k and (CLIENT_H + 10) * k <= g[3] <= (CLIENT_H + 60) * k
            else None
        )

    def wait_until_painted(self):
        # The board is the last thing to appear on a fresh window: wait until every cell
        # has its white or black background.
        wait_for(
            "the board to be painted",
            lambda: all(c.background in (WHITE, BLACK) for c in self.cells().values()),
            15,
        )

    def alive(self):
        return self.proc.poll() is None

    def shown(self):
        """The window is still on the screen."""
        return self.x.window_exists(self.wid)

    def wait_closed(self, timeout):
        wait_for(
            "the Zelvora window to close",
            lambda: not self.x.window_exists(self.wid),
            timeout,
            interval=0.1,
        )
        try:
            return self.proc.wait(timeout=timeout)
        except Exception as exc:
            raise E2EError(f"zelvora did not exit after its window closed: {exc}")

    # --- where things are -----------------------------------------------------------------

    def on_window(self, left, top):
        return self.origin[0] + left * self.scale, self.origin[1] + top * self.scale

    def on_board(self, left, top):
        return self.on_window(BOARD[0] + left, BOARD[1] + top)

    def on_bottom(self, left, top):
        return self.on_window(BOTTOM[0] + left, BOTTOM[1] + top)

    def rect(self, name):
        """Screen rectangle x, y, w, h of a named control."""
        k = self.scale
        if name in BOTTOM_CONTROLS:
            left, top, w, h = BOTTOM_CONTROLS[name]
            return (*self.on_bottom(left, top), w * k, h * k)
        left, top, w, h = WINDOW_CONTROLS[name]
        return (*self.on_window(left, top), w * k, h * k)

    @staticmethod
    def cell_place(number):
        r, c = divmod(number - 1, 10)
        return 24 + 24 * c, (8 if r < 4 else 48) + 24 * r

    def cell_rect(self, number):
        return (*self.on_board(*self.cell_place(number)), 25 * self.scale, 25 * self.scale)

    def menu_bar_items(self, shot=None):
        """Left and right x of each group of text in the menu bar, from left to right."""
        shot = shot or self.x.screenshot()
        x0, y0 = self.on_window(0, -self.menu_height)
        background = shot.pixel(x0 + CLIENT_W - 3, y0 + self.menu_height // 2)
        inked = [
            any(
                max(abs(a - b) for a, b in zip(shot.pixel(x0 + i, y0 + j), background)) > 80
                for j in range(2, self.menu_height - 2)
            )
            for i in range(CLIENT_W)
        ]
        groups, start, gap = [], None, 0
        for i, ink in enumerate(inked + [False] * 12):
            if ink:
                if start is None:
                    start = i
                gap = 0
            elif start is not None:
                gap += 1
                if gap > 10:  # wider than a blank between letters
                    groups.append((x0 + start, x0 + i - gap))
                    start = None
        return groups

    # --- acting ---------------------------------------------------------------------------

    def click_control(self, name, dx=None):
        x, y, w, h = self.rect(name)
        self.x.click(x + (w // 2 if dx is None else dx), y + h // 2)

    def click_cell(self, number):
        x, y, w, h = self.cell_rect(number)
        self.x.click(x + w // 2, y + h // 2)

    def focus(self):
        self.x.activate(self.wid)

    def key(self, *keys):
        self.focus()
        self.x.key(*keys)

    # --- looking --------------------------------------------------------------------------

    def cells(self, shot=None):
        shot = shot or self.x.screenshot()
        return {n: self.read_cell(shot, n) for n in range(1, 81)}

    def read_cell(self, shot, number):
        x, y, w, h = self.cell_rect(number)
        # Inside the one-pixel border, clear of the neighbours' shared lines.
        m = 2 * self.scale
        inner = [(xx, yy) for yy in range(y + m, y + h - m) for xx in range(x + m, x + w - m)]
        corner = shot.pixel(x + m + 1, y + m + 1)
        background = (
            WHITE if close_to(corner, WHITE) else BLACK if close_to(corner, BLACK) else corner
        )
        shape = frozenset(
            (xx - x, yy - y) for xx, yy in inner if not close_to(shot.pixel(xx, yy), corner, 30)
        )
        kinds = {"red": 0, "yellow": 0, "gray": 0, "dark": 0}
        for xx, yy in inner:
            p = shot.pixel(xx, yy)
            if close_to(p, corner, 30):
                continue
            if is_red(p):
                kinds["red"] += 1
            elif is_yellow(p):
                kinds["yellow"] += 1
            elif background == BLACK and is_gray_text(p):
                kinds["gray"] += 1
            elif background == WHITE and is_dark(p):
                kinds["dark"] += 1
        ink = max(kinds, key=kinds.get) if any(kinds.values()) else "none"
        return Cell(background, ink, shape)

    def states(self, shot=None):
        counts = {}
        for cell in self.cells(shot).values():
            counts[cell.state] = counts.get(cell.state, 0) + 1
        return counts

    def board_background(self, shot=None):
        """The board's colour in the band between the two blocks, left of its caption."""
        shot = shot or self.x.screenshot()
        return shot.pixel(*self.on_board(12, 125))

    def region(self, name, shot=None):
        shot = shot or self.x.screenshot()
        return shot.region(*self.rect(name))

    def wait_for_states(self, what, wanted, timeout):
        """Waits until the cells' state counts equal wanted (a dict), returns the shot."""
        last = {}

        def probe():
            nonlocal last
            shot = self.x.screenshot()
            last = self.states(shot)
            return shot if last == wanted else None

        try:
            return wait_for(what, probe, timeout, interval=0.1)
        except E2EError as exc:
            raise E2EError(f"{exc}; the board shows {last}, wanted {wanted}") from None

    def other_windows_of_game(self):
        return [w for w in self.x.windows_of(self.proc.pid) if w[0] != self.wid]

    def wait_message_box(self, timeout=10):
        return wait_for("a message box", lambda: self.other_windows_of_game(), timeout)[0][0]

    def viewer_windows(self):
        """Visible windows of the help viewer (a zelvora-help process)."""
        found = []
        for wid, pid, title in self.x.visible_windows():
            if pid is None or pid == self.proc.pid:
                continue
            try:
                exe = os.readlink(f"/proc/{pid}/exe")
            except OSError:
                continue
            if os.path.basename(exe) == "zelvora-help":
                found.append((wid, pid, title))
        return found

    def park_viewer(self, wid):
        """Moves the viewer's window almost off the screen, right of the game's window, so
        it can never cover what the test clicks or reads; it stays mapped and visible."""

        # The viewer places itself again once it learns its own frame; a move that came just
        # before that is undone, so the move is made again until it holds.
        def aside():
            if self.x.geometry(wid)[0] >= self.origin[0] + CLIENT_W:
                return True
            self.x.run(["xdotool", "windowmove", wid, str(self.x.SCREEN[0] - 60), "0"])
            return False

        wait_for("the viewer to move aside", aside, 10)

    def set_fast(self):
        """Drags the speed to its fast end as a player would: click the slider's left end,
        then Home to be sure it sits at the very end."""
        self.click_control("TrackBar1", dx=4)
        self.x.key("Home")

    def elapsed_since(self, start):
        return time.monotonic() - start


def _children_of(pid):
    """The live processes whose parent is pid, with the file names of their programs."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid and fields[0] != "Z":
                found.append((int(entry.name), os.path.basename(os.readlink(entry / "exe"))))
        except (OSError, ValueError, IndexError):
            continue
    return found


class WaylandGameWindow(GameWindow):
    """The game as a Wayland client of weston. A Wayland client cannot be asked where its
    window is, so the window is found on the screen: the client area is the only place in
    exact green, and its top-left corner is green. The window stays where weston put it."""

    # Qt's own title bar and borders around the window's content.
    DECORATION = (3, 30, 3, 3)  # left, top, right, bottom

    def start(self, timeout=60):
        self.proc = self._spawn()

        def find():
            if self.proc.poll() is not None:
                raise E2EError(
                    f"zelvora exited with {self.proc.returncode} before its window "
                    f"showed:\n{self.x.log_of('zelvora')}"
                )
            return self.find_origin(self.x.screenshot())

        self.origin = wait_for("the Zelvora window", find, timeout, interval=0.2)
        self.wait_until_painted()
        # The title bar as it looks now, before any other window can cover it.
        self.first_frame = self.frame()
        self.first_shot = self.x.screenshot()
        return self

    @staticmethod
    def find_origin(shot):
        green = bytes(GREEN)
        at = shot.data.find(green)
        while at >= 0 and at % 3:
            at = shot.data.find(green, at + 1)
        if at < 0:
            return None
        y, x = divmod(at // 3, shot.width)
        # The whole top row of the client area is green, and so is its right end.
        if x + CLIENT_W > shot.width or shot.pixel(x + CLIENT_W - 1, y) != GREEN:
            return None
        return x, y

    def frame(self):
        """The window with its title bar and borders: left, top, right, bottom (exclusive).
        The title bar's top is found by looking up from the client area to the desktop."""
        shot = self.x.screenshot()
        x = self.origin[0] + CLIENT_W // 2
        y = self.origin[1] - 1
        while y > 0 and shot.pixel(x, y) != self.x.BACKGROUND:
            y -= 1
        left, _, right, bottom = self.DECORATION
        return (
            self.origin[0] - left,
            y + 1,
            self.origin[0] + CLIENT_W + right,
            self.origin[1] + CLIENT_H + bottom,
        )

    def maximise_button(self):
        """The centre of the maximise button that Qt draws in the title bar: the middle of
        the three 18-pixel buttons at the right end, 5 pixels apart, 8 from the edge."""
        left, top, right, _ = self.frame()
        return right - 8 - 18 - 5 - 9, top + 15

    def shown(self):
        return self.alive() and self.x.screenshot().pixel(*self.origin) == GREEN

    def wait_closed(self, timeout):
        try:
            rc = self.proc.wait(timeout=timeout)
        except Exception as exc:
            raise E2EError(f"zelvora did not exit: {exc}")
        wait_for(
            "the window to leave the screen",
            lambda: self.x.screenshot().pixel(*self.origin) != GREEN,
            10,
        )
        return rc

    # Spots of bare background, green on the window and silver on the bottom panel, where a
    # click only brings the window to the front.
    BARE_SPOTS = [
        ((60, 200), GREEN),
        ((60, 240), GREEN),
        ((500, 200), GREEN),
        ((500, 240), GREEN),
        ((8, 8), GREEN),
        ((564, 8), GREEN),
        ((174, 265), SILVER),
        ((472, 360), SILVER),
        ((562, 320), SILVER),
    ]

    def focus(self):
        """Clicks a bare spot of the window, or else of its title bar, that no other window
        covers: weston then brings the window to the front and gives it the keys. It waits
        for a still screen first, so that a window still coming up is seen where it will be."""
        shot = self._still_screen()
        for (left, top), colour in self.BARE_SPOTS:
            at = self.on_window(left, top)
            if shot.pixel(*at) == colour:
                self.x.click(*at)
                return
        # The title bar's plain stretches, left and right of the title, above its middle.
        left, top, right, _ = self.first_frame
        for x in (left + 40, left + 60, left + 90, right - 130, right - 110):
            at = (x, top + 6)
            if shot.pixel(*at) == self.first_shot.pixel(*at):
                self.x.click(*at)
                return
        raise E2EError("other windows cover the whole game window")

    def _still_screen(self, timeout=10):
        last = self.x.screenshot()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.2)
            shot = self.x.screenshot()
            if shot.data == last.data:
                return shot
            last = shot
        return last

    def key(self, *keys):
        self.focus()
        self.x.key(*keys)

    def viewer_pids(self):
        return [pid for pid, exe in _children_of(self.proc.pid) if exe == "zelvora-help"]


class WaylandLog:
    """What a client told the compositor and heard back, from its WAYLAND_DEBUG=client output:
    one line per request (marked ->) or event, objects named interface@id."""

    def __init__(self, text):
        self.lines = [
            line.split("]", 1)[1].strip()
            for line in text.splitlines()
            if line.startswith("[") and "]" in line and "@" in line
        ]

    def requests(self, pattern):
        rx = re.compile(pattern)
        return [m for line in self.lines if line.startswith("->") for m in [rx.search(line)] if m]

    def events(self, pattern):
        rx = re.compile(pattern)
        return [
            m for line in self.lines if not line.startswith("->") for m in [rx.search(line)] if m
        ]

    def toplevels(self):
        """The toplevels in the order they were made, as (xdg_toplevel id, xdg_surface id)."""
        return [
            (m.group(2), m.group(1))
            for m in self.requests(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)")
        ]

    def index(self, pattern, start=0):
        """The first line at or after start that matches, or -1."""
        rx = re.compile(pattern)
        for i in range(start, len(self.lines)):
            if rx.search(self.lines[i]):
                return i
        return -1
