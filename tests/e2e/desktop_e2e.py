#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game on the desktops Debian players start in: GNOME (mutter) and KDE (KWin), on X11 and
on Wayland, each nested on a private Xvfb at 1280x1024, the game started as that desktop's
session starts it (no QT_QPA_PLATFORM). One session runs every check, as starting a compositor
costs more than the checks.

Usage: desktop_e2e.py BIN_DIR DESKTOP SESSION [ARTIFACT_DIR]
DESKTOP is gnome or kde; SESSION is x11, wayland (the game's own choice: through XWayland) or
wayland-native (QT_QPA_PLATFORM=wayland, as a player may set it). "openbox panels" runs the
game between a top and a bottom panel, "openbox scale-3" three times too large for its screen.
"""

import pathlib
import re
import sys
import time
import traceback

from desktop_session import DesktopSession
from game_window import CLIENT_H, CLIENT_W, GREEN, GameWindow, WaylandGameWindow
from xsession import E2EError, XSession, wait_for
from zelvora_e2e import (
    _frame,
    _overlap,
    _steady_frame,
    check,
    close_during_draw,
    dismiss_message_box,
    document_title,
    pick,
)

# How far a message box's centre may lie from the game's: Qt centres the box's frame over the
# game's frame by the frame it expects the manager to draw, which may differ a little from the
# one it draws.
BOX_CENTRE_TOLERANCE = 12


def _centre(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


def _save(x, artifacts, name, crop=None):
    if artifacts:
        artifacts.mkdir(parents=True, exist_ok=True)
        x.save_png(artifacts / f"{name}.png", crop=crop)


def _viewer(game, name):
    title = document_title(game, name)
    return wait_for(
        f"the viewer to show {name}",
        lambda: [w for w in game.viewer_windows() if title in w[2]],
        30,
    )[0][0]


def _wait_centred(x, game):
    """The game's frame once the manager has framed it (a title bar at least: mutter draws no
    side borders), centred on the screen within a pixel; fails naming the frames seen."""
    screen = (x.SCREEN[0] / 2, x.SCREEN[1] / 2)
    seen = []

    def centred():
        frame = _frame(x, game.wid)
        seen.append(frame)
        framed = frame[3] > game.menu_height + CLIENT_H
        centre = _centre(frame)
        return framed and abs(centre[0] - screen[0]) <= 1 and abs(centre[1] - screen[1]) <= 1

    try:
        wait_for("the frame in the centre of the screen", centred, 30)
    except E2EError:
        raise E2EError(
            f"the frame is not centred on the screen at {screen}: frames seen "
            f"{sorted(set(seen))}"
        ) from None
    return seen[-1]


def _click_help(game):
    """The Help item of the menu bar, clicked as a player clicks it."""
    items = game.menu_bar_items()
    check(len(items) == 2, f"menu bar items: {items}")
    left, right = items[1]
    game.x.click((left + right) // 2, game.origin[1] - game.menu_height // 2)


def x11_checks(x, game, artifacts, label):
    """The window, a message box, the viewer, a second Help and Exit in a draw, through X11:
    the desktop's window manager tells where each window is and what it allows."""
    # The window: the client area below the menu bar, one fixed size, no maximise.
    _, _, w, h = x.geometry(game.wid)
    check(w == CLIENT_W and 15 <= h - CLIENT_H <= 40, f"the window is {w}x{h}")
    hints = x.prop(game.wid, "WM_NORMAL_HINTS")
    check(
        f"minimum size: {w} by {h}" in hints and f"maximum size: {w} by {h}" in hints,
        f"the window can be resized:\n{hints}",
    )
    actions = x.prop(game.wid, "_NET_WM_ALLOWED_ACTIONS")
    check("MAXIMIZE" not in actions, f"the window manager offers to maximise it: {actions}")
    check(
        "_NET_WM_ACTION_MINIMIZE" in actions and "_NET_WM_ACTION_CLOSE" in actions,
        f"minimise or close is missing: {actions}",
    )
    frame = _wait_centred(x, game)
    # Where it was measured as it showed, it may have been before the game centred it.
    game.refresh_geometry()
    # The title bar as drawn, for a person to see that it shows no maximise button.
    _save(
        x, artifacts, f"{label}-title-bar", crop=(frame[2], game.origin[1] - frame[1], *frame[:2])
    )

    # A refused pick: the message box is a dialog of the game, centred over it.
    pick(game, [7])
    game.click_cell(7)
    box = game.wait_message_box()
    box_frame = _steady_frame(x, box)
    (bx, by), (gx, gy) = _centre(box_frame), _centre(frame)
    check(
        abs(bx - gx) <= BOX_CENTRE_TOLERANCE and abs(by - gy) <= BOX_CENTRE_TOLERANCE,
        f"the message box {box_frame} is centred at {bx, by}, the game {frame} at {gx, gy}",
    )
    _save(x, artifacts, f"{label}-message-box")
    dismiss_message_box(game, box)

    # Help: the viewer beside the game; at 1280x1024 there is room for it to cover nothing.
    _click_help(game)
    viewer = _viewer(game, "Zelvora.hlp")
    screen = (0, 0, *x.SCREEN)
    last = []

    def beside():
        place = _steady_frame(x, viewer)
        last[:] = [place]
        return (
            _overlap(place, _frame(x, game.wid)) == 0
            and _overlap(place, screen) == place[2] * place[3]
        )

    try:
        wait_for("the viewer beside the game", beside, 20)
    except E2EError:
        raise E2EError(
            f"the viewer {last[0]} covers the game {_frame(x, game.wid)} or leaves the screen"
        ) from None
    _save(x, artifacts, f"{label}-help")

    # A click on the game brings it forward; Help again brings the viewer forward over it.
    wid, viewer_id = int(game.wid), int(viewer)

    def above(upper, lower):
        order = x.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    x.click(*game.on_window(60, 200))
    wait_for("the game in front after a click on it", lambda: above(wid, viewer_id), 10)
    _click_help(game)
    wait_for(
        "the viewer in front again after a second Help",
        lambda: above(viewer_id, wid),
        10,
    )

    # Exit in a draw: the draw ends first, then the game, and its viewer with it.
    x.click(*game.on_window(60, 200))
    wait_for("the game in front", lambda: above(wid, viewer_id), 10)
    close_during_draw(game, lambda: game.click_control("BitBtn1"), "Exit")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)


# --- natively on Wayland ----------------------------------------------------------------------

# What each compositor decides that a Wayland client cannot: the limits of the native session,
# each checked for as far as it goes.
NATIVE_LIMITS = {
    "gnome": {
        # mutter places a new window where its first-fit rule finds room, and Wayland gives a
        # client no way to ask for the centre.
        "centred": False,
        # Qt 6.4 draws its own title bar under mutter, with a maximise button on every window,
        # the message box's too; the size guard puts a maximised window back
        # (e2e.wayland.maximise).
        "maximise drawn": True,
        # xdg-shell carries no modal hint, so mutter places a dialog as any window.
        "box centred": False,
        # mutter puts the viewer, sized for the room beside the game, in that room.
        "viewer beside": True,
    },
    "kde": {
        "centred": True,
        # KWin draws its own title bar (Breeze), with no maximise for a fixed-size window.
        "maximise drawn": False,
        "box centred": True,
        # KWin centres every new window, the viewer too, whatever its size.
        "viewer beside": False,
    },
}


# mutter dithers its background afresh with each repaint: a pixel of it may move by one or two.
NOISE = 8


def _differs(p, q):
    return any(abs(a - b) > NOISE for a, b in zip(p, q))


def _changed(before, after, step=2, ignore=(0, 0, 0, 0), within=None):
    """The bounding box x, y, w, h of what differs between two shots, looked at on a grid of
    step pixels, outside the rectangle ignore (and inside within); or None."""
    il, it, iw, ih = ignore
    wl, wt, ww, wh = within or (0, 0, after.width, after.height)
    xs, ys = [], []
    for y in range(max(wt, 0), min(wt + wh, after.height), step):
        row = slice(3 * y * after.width, 3 * (y + 1) * after.width)
        if before.data[row] == after.data[row]:
            continue
        for x in range(max(wl, 0), min(wl + ww, after.width), step):
            if il <= x < il + iw and it <= y < it + ih:
                continue
            if _differs(before.pixel(x, y), after.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) - min(xs) + step, max(ys) - min(ys) + step)


def native_frame(x, game, bare):
    """The game's frame x, y, w, h: its decoration found against the bare desktop."""
    shot = x.still_screen()
    ox, oy = game.origin
    mid = ox + CLIENT_W // 2
    top = oy - 1
    while top > 0 and _differs(shot.pixel(mid, top), bare.pixel(mid, top)):
        top -= 1
    row = oy + CLIENT_H // 2
    left, right = ox - 1, ox + CLIENT_W
    while left > 0 and _differs(shot.pixel(left, row), bare.pixel(left, row)):
        left -= 1
    while right < shot.width - 1 and _differs(shot.pixel(right, row), bare.pixel(right, row)):
        right += 1
    bottom = oy + CLIENT_H
    while bottom < shot.height - 1 and _differs(shot.pixel(mid, bottom), bare.pixel(mid, bottom)):
        bottom += 1
    return (left + 1, top + 1, right - left - 1, bottom - top - 1)


# At most as many pixels as a text cursor covers, of every other one of every other row.
CARET_PIXELS = 20
# The height of a title bar, Qt's own or the compositor's.
DECORATION_TOP = 30


class NativeGameWindow(WaylandGameWindow):
    """The game as a Wayland client of the desktop's compositor, found on the screen."""

    def frame(self):
        left, top, w, h = native_frame(self.x, self, self.x.bare)
        return left, top, left + w, top + h


def native_checks(x, game, artifacts, label):
    """The same as far as the compositor lets a Wayland client: what it decides is named in
    NATIVE_LIMITS and checked to be as named."""
    limits = NATIVE_LIMITS[x.desktop]
    frame = native_frame(x, game, x.bare)
    check(frame[2] >= CLIENT_W and frame[3] > CLIENT_H + 15 + 20, f"no title bar: {frame}")
    centre, screen = _centre(frame), (x.SCREEN[0] / 2, x.SCREEN[1] / 2)
    centred = abs(centre[0] - screen[0]) <= 1 and abs(centre[1] - screen[1]) <= 1
    check(
        centred == limits["centred"],
        f"the frame {frame} is centred at {centre}, the screen at {screen}; expected "
        f"{'centred' if limits['centred'] else 'placed by the compositor'}",
    )
    _save(
        x, artifacts, f"{label}-title-bar", crop=(frame[2], game.origin[1] - frame[1], *frame[:2])
    )

    # A refused pick: the box over the game where the compositor centres dialogs, and always
    # on the screen; Return closes it and the game plays on.
    pick(game, [7])
    before = x.still_screen()
    game.click_cell(7)
    box = wait_for("the message box", lambda: _changed(before, x.still_screen()), 10)
    box_centre, game_centre = _centre(box), _centre(frame)
    box_centred = all(abs(a - b) <= BOX_CENTRE_TOLERANCE for a, b in zip(box_centre, game_centre))
    check(
        box_centred == limits["box centred"],
        f"the message box {box} is centred at {box_centre}, the game at {game_centre}",
    )
    _save(x, artifacts, f"{label}-message-box")
    x.key("Return")
    wait_for("the message box to close", lambda: _changed(before, x.still_screen()) is None, 10)

    # Help: a window of its own; beside the game where the compositor puts it there. Asked
    # from the keyboard, so that the pointer stays put and only the viewer changes the screen.
    # The game's title bar changes as it loses the focus: that is no part of the viewer.
    game.focus()
    before = x.still_screen()
    x.key("alt+h")
    title_bar = (*frame[:3], DECORATION_TOP)
    viewer = wait_for(
        "the viewer on the screen",
        lambda: (lambda box: box if box and box[2] > 300 and box[3] > 200 else None)(
            _changed(before, x.still_screen(), ignore=title_bar)
        ),
        30,
    )
    board = (*game.on_window(136, 0), 289, 257)
    check(
        (_overlap(viewer, frame) == 0) == limits["viewer beside"],
        f"the viewer {viewer} and the game {frame}: expected "
        f"{'beside' if limits['viewer beside'] else 'where the compositor centres it'}",
    )
    check(
        _overlap(viewer, (0, 0, *x.SCREEN)) == viewer[2] * viewer[3],
        f"the viewer {viewer} leaves the screen",
    )
    if limits["viewer beside"]:
        check(_overlap(viewer, board) == 0, f"the viewer {viewer} covers the board {board}")
    _save(x, artifacts, f"{label}-help")

    # A click on the game takes the focus from the viewer, whose title bar shows it; a second
    # Help brings the viewer forward again, active, as it was.
    active = x.still_screen()

    def as_active():
        # As it was but for its text cursor, which may blink meanwhile: a greyed title or a
        # window over it changes far more.
        now = x.still_screen()
        left, top, w, h = viewer
        changed = sum(
            _differs(now.pixel(xx, yy), active.pixel(xx, yy))
            for yy in range(top, top + h, 2)
            for xx in range(left, left + w, 2)
        )
        return changed <= CARET_PIXELS

    game.focus()
    wait_for("the viewer's title bar to show it has lost the focus", lambda: not as_active(), 10)
    x.key("alt+h")
    wait_for("the viewer in front and active after a second Help", as_active, 15)

    # Exit in a draw: the draw ends first, then the game, and the viewer with it.
    game.focus()
    close_during_draw(game, lambda: game.click_control("BitBtn1"), "Exit")
    wait_for("the viewer to quit", lambda: not game.viewer_pids(), 20)


# --- panels and small screens, under openbox -------------------------------------------------

PANELS = {"top": 24, "bottom": 44}  # GNOME's top bar; a KDE panel at the bottom


def _work_area(x):
    out = x.run(["xprop", "-root", "_NET_WORKAREA"], check=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(map(int, m.groups())) if m else None


def panels_checks(x, game, artifacts, label):
    """With a panel at the top and one at the bottom the game is centred in the work area
    between them, and the viewer, on either page, covers neither the panels nor the game's
    title bar and menu."""
    area = _work_area(x)
    centre = _centre(area)
    seen = []

    def centred():
        frame = _frame(x, game.wid)
        seen.append(frame)
        c = _centre(frame)
        framed = frame[3] > game.menu_height + CLIENT_H
        return framed and abs(c[0] - centre[0]) <= 1 and abs(c[1] - centre[1]) <= 1

    try:
        wait_for("the game centred in the work area", centred, 30)
    except E2EError:
        raise E2EError(f"the work area {area} has its centre at {centre}; frames {seen}") from None
    frame = seen[-1]
    game.refresh_geometry()
    title_and_menu = (*frame[:3], game.origin[1] - frame[1])
    for keys, name in (("alt+h", "Zelvora.hlp"), ("alt+t", "Payout.hlp")):
        game.key(keys)
        viewer = _viewer(game, name)
        last = []

        def placed():
            place = _steady_frame(x, viewer)
            last[:] = [place]
            return (
                _overlap(place, title_and_menu) == 0
                and _overlap(place, area) == place[2] * place[3]
            )

        try:
            wait_for(f"the viewer on {name} clear of the panels and title bar", placed, 20)
        except E2EError:
            raise E2EError(
                f"the viewer {last[0]} on {name}: the work area is {area}, the game's title "
                f"bar and menu {title_and_menu}"
            ) from None
        _save(x, artifacts, f"{label}-{name.split('.')[0]}")
        game.focus()
    game.key("alt+x")
    check(game.wait_closed(20) == 0, "zelvora did not exit cleanly")


class OversizedGameWindow(GameWindow):
    """The game larger than its screen: only what lies on the screen can be looked at."""

    def wait_until_painted(self):
        corner = self.on_window(4, 4)
        w, h = self.x.SCREEN
        check(
            0 <= corner[0] < w and 0 <= corner[1] < h,
            f"the window's client area starts off the screen, at {self.origin}",
        )
        wait_for(
            "the window's top-left corner to be painted",
            lambda: self.x.screenshot().pixel(*corner) == GREEN,
            15,
        )


def oversized_checks(x, game, artifacts, label):
    """Three times larger than its 1024x768 screen allows, the window's frame starts at the
    screen's top-left corner: its title bar and menu on the screen, the menu working."""
    frame = _steady_frame(x, game.wid)
    # At scale 3 the game knows its frame only to whole device-independent pixels, three of
    # the screen's; the title bar must lie wholly on the screen.
    check(
        abs(frame[0]) <= 3 and 0 <= frame[1] <= 3,
        f"the frame {frame} does not start at the screen's corner",
    )
    check(0 <= game.origin[1] - game.menu_height < x.SCREEN[1], "the menu is off the screen")
    _save(x, artifacts, label)
    # The menu's Help item, about 70 pixels from the window's left at scale 1.
    x.click(game.origin[0] + 70 * 3, game.origin[1] - game.menu_height // 2)
    _viewer(game, "Zelvora.hlp")


SESSIONS = {"x11": (False, False), "wayland": (True, False), "wayland-native": (True, True)}
OPENBOX = {"panels": panels_checks, "scale-3": oversized_checks}


def _checked(x, game, artifacts, label, checks):
    """Starts the game and runs the checks on it; on a failure says what failed, leaves a
    screenshot of the screen and the game's output, and answers False."""
    try:
        game.start()
        checks(x, game, artifacts, label)
        return True
    except Exception:
        traceback.print_exc()
        try:
            _save(x, artifacts, f"{label}-failure")
        except Exception as exc:
            print(f"no screenshot of the failure: {exc}", file=sys.stderr)
        log = x.log_of("zelvora")
        if log:
            print("zelvora's output:\n" + log, file=sys.stderr)
        return False


def main_openbox(bin_dir, case, artifacts):
    label = f"desktop-openbox-{case}"
    with XSession("zelvora-" + label) as x:
        env = {}
        if case == "panels":
            for edge, height in PANELS.items():
                x.spawn(
                    [
                        sys.executable,
                        str(pathlib.Path(__file__).with_name("dock.py")),
                        edge,
                        str(height),
                    ]
                )
            wanted = (0, PANELS["top"], x.SCREEN[0], x.SCREEN[1] - PANELS["top"] - PANELS["bottom"])
            wait_for("the panels to reserve their room", lambda: _work_area(x) == wanted, 20)
            game = GameWindow(x, bin_dir)
        else:
            env = {"QT_SCALE_FACTOR": "3"}
            game = OversizedGameWindow(x, bin_dir, scale=3, env=env)
        if not _checked(x, game, artifacts, label, OPENBOX[case]):
            return 1
    print(f"{label}: passed")
    return 0


def main(argv):
    if len(argv) >= 4 and argv[2] == "openbox" and argv[3] in OPENBOX:
        return main_openbox(argv[1], argv[3], pathlib.Path(argv[4]) if len(argv) > 4 else None)
    if len(argv) < 4 or argv[2] not in ("gnome", "kde") or argv[3] not in SESSIONS:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, desktop, session = argv[1], argv[2], argv[3]
    artifacts = pathlib.Path(argv[4]) if len(argv) > 4 else None
    label = f"desktop-{desktop}-{session}"
    wayland, native = SESSIONS[session]
    started = time.monotonic()
    with DesktopSession("zelvora-" + label, desktop, wayland, native) as x:
        ready = time.monotonic()
        window_class = NativeGameWindow if native else GameWindow
        game = window_class(x, bin_dir, env=x.client_env)
        game.artifacts = artifacts
        if not _checked(x, game, artifacts, label, native_checks if native else x11_checks):
            return 1
    done = time.monotonic()
    print(
        f"{label}: passed (the desktop took {ready - started:.1f} s to start, "
        f"the checks {done - ready:.1f} s)"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
