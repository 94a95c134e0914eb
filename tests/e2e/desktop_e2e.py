#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game on the desktops Debian players start in: GNOME (mutter) and KDE (KWin), on X11 and
on Wayland, each nested on a private Xvfb at 1280x1024, the game started as that desktop's
session starts it (no QT_QPA_PLATFORM). One session runs every check, as starting a compositor
costs more than the checks.

Usage: desktop_e2e.py BIN_DIR DESKTOP SESSION [ARTIFACT_DIR]
DESKTOP is gnome or kde; SESSION is x11, wayland (the game's own choice: through XWayland) or
wayland-native (QT_QPA_PLATFORM=wayland, as a player may set it).
"""

import pathlib
import sys
import time
import traceback

from desktop_session import DesktopSession
from game_window import CLIENT_H, CLIENT_W, GREEN, GameWindow, WaylandGameWindow
from xsession import E2EError, wait_for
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
    # The title bar as drawn, for a person to see that it shows no maximise button.
    _save(x, artifacts, f"{label}-title-bar", crop=(frame[2], game.origin[1] - frame[1], *frame[:2]))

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


SESSIONS = {"x11": (False, False), "wayland": (True, False), "wayland-native": (True, True)}


def main(argv):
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
        window_class = WaylandGameWindow if native else GameWindow
        game = window_class(x, bin_dir, env=x.client_env)
        game.artifacts = artifacts
        try:
            game.start()
            if native:
                native_checks(x, game, artifacts, label)
            else:
                x11_checks(x, game, artifacts, label)
        except Exception:
            traceback.print_exc()
            try:
                _save(x, artifacts, f"{label}-failure")
            except Exception as exc:
                print(f"no screenshot of the failure: {exc}", file=sys.stderr)
            log = x.log_of("zelvora")
            if log:
                print("zelvora's output:\n" + log, file=sys.stderr)
            return 1
    done = time.monotonic()
    print(
        f"{label}: passed (the desktop took {ready - started:.1f} s to start, "
        f"the checks {done - ready:.1f} s)"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
