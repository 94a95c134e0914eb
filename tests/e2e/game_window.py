# SPDX-License-Identifier: MIT
"""The Zelvora window as a player sees it: where its controls are and what its cells show.

Positions come from the window's fixed layout (client area 573 x 375 below the menu bar);
the menu bar's height is whatever the window is taller than that. Looks are read back from
screenshots, so a test sees what a person would, not what the program says about itself.
"""

import os
import pathlib
import time

from xsession import E2EError, wait_for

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
}
# Controls on the window itself.
WINDOW_CONTROLS = {
    "btnPlay1": (16, 16, 105, 25),
    "btnPlay2": (440, 16, 105, 25),
    "LChosenA": (24, 56, 89, 101),
    "LChosenB": (448, 56, 97, 105),
}

WHITE, BLACK = (255, 255, 255), (0, 0, 0)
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
    def __init__(self, session, bin_dir):
        self.x = session
        self.bin_dir = pathlib.Path(bin_dir).absolute()
        self.proc = None
        self.wid = None
        self.origin = None  # the client area's top-left on screen
        self.menu_height = None

    # --- start and stop -------------------------------------------------------------------

    def start(self, timeout=30):
        exe = self.bin_dir / "zelvora"
        if not os.access(exe, os.X_OK):
            raise E2EError(f"{exe} is not built yet")
        self.proc = self.x.spawn([str(exe)])

        def find():
            if self.proc.poll() is not None:
                raise E2EError(f"zelvora exited with {self.proc.returncode} before its window "
                               f"showed:\n{self.x.log_of('zelvora')}")
            found = self.x.windows_of(self.proc.pid, "^Zelvora$")
            return found[0][0] if found else None

        self.wid = wait_for("the Zelvora window", find, timeout, interval=0.1)
        self.refresh_geometry()
        self.wait_until_painted()
        return self

    def refresh_geometry(self):
        x, y, w, h = wait_for("the window to reach its fixed size",
                              lambda: self._settled_geometry(), 10)
        self.menu_height = h - CLIENT_H
        self.origin = (x, y + self.menu_height)

    def _settled_geometry(self):
        g = self.x.geometry(self.wid)
        return g if g[2] == CLIENT_W and CLIENT_H + 10 <= g[3] <= CLIENT_H + 60 else None

    def wait_until_painted(self):
        # The board is the last thing to appear on a fresh window: wait until every cell
        # has its white or black background.
        wait_for("the board to be painted",
                 lambda: all(c.background in (WHITE, BLACK) for c in self.cells().values()), 15)

    def alive(self):
        return self.proc.poll() is None

    def wait_closed(self, timeout):
        wait_for("the Zelvora window to close", lambda: not self.x.window_exists(self.wid),
                 timeout, interval=0.1)
        try:
            return self.proc.wait(timeout=timeout)
        except Exception as exc:
            raise E2EError(f"zelvora did not exit after its window closed: {exc}")

    # --- where things are -----------------------------------------------------------------

    def on_window(self, left, top):
        return self.origin[0] + left, self.origin[1] + top

    def on_board(self, left, top):
        return self.on_window(BOARD[0] + left, BOARD[1] + top)

    def on_bottom(self, left, top):
        return self.on_window(BOTTOM[0] + left, BOTTOM[1] + top)

    def rect(self, name):
        """Screen rectangle x, y, w, h of a named control."""
        if name in BOTTOM_CONTROLS:
            left, top, w, h = BOTTOM_CONTROLS[name]
            return (*self.on_bottom(left, top), w, h)
        left, top, w, h = WINDOW_CONTROLS[name]
        return (*self.on_window(left, top), w, h)

    @staticmethod
    def cell_place(number):
        r, c = divmod(number - 1, 10)
        return 24 + 24 * c, (8 if r < 4 else 48) + 24 * r

    def cell_rect(self, number):
        return (*self.on_board(*self.cell_place(number)), 25, 25)

    def menu_bar_items(self, shot=None):
        """Left and right x of each group of text in the menu bar, from left to right."""
        shot = shot or self.x.screenshot()
        x0, y0 = self.on_window(0, -self.menu_height)
        background = shot.pixel(x0 + CLIENT_W - 3, y0 + self.menu_height // 2)
        inked = [any(max(abs(a - b) for a, b in zip(shot.pixel(x0 + i, y0 + j), background)) > 80
                     for j in range(2, self.menu_height - 2))
                 for i in range(CLIENT_W)]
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
        inner = [(xx, yy) for yy in range(y + 2, y + h - 2) for xx in range(x + 2, x + w - 2)]
        corner = shot.pixel(x + 3, y + 3)
        background = WHITE if close_to(corner, WHITE) else BLACK if close_to(corner, BLACK) \
            else corner
        shape = frozenset((xx - x, yy - y) for xx, yy in inner
                          if not close_to(shot.pixel(xx, yy), corner, 30))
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
        self.x.run(["xdotool", "windowmove", wid, str(self.x.SCREEN[0] - 60), "0"])
        wait_for("the viewer to move aside",
                 lambda: self.x.geometry(wid)[0] >= self.origin[0] + CLIENT_W, 10)

    def set_fast(self):
        """Drags the speed to its fast end as a player would: click the slider's left end,
        then Home to be sure it sits at the very end."""
        self.click_control("TrackBar1", dx=4)
        self.x.key("Home")

    def elapsed_since(self, start):
        return time.monotonic() - start
