#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests: the built game in a real X window, played with the mouse and keys.

Usage: zelvora_e2e.py BIN_DIR SCENARIO [ARTIFACT_DIR]
Each scenario starts its own display, window manager and game: Xvfb with openbox, or for the
wayland-* scenarios weston inside Xvfb with the game as a Wayland client. On failure a
screenshot of the whole screen is left in ARTIFACT_DIR as SCENARIO-failure.png; each scenario
also leaves SCENARIO.png, the screen as it last checked it.
"""

import html
import os
import pathlib
import re
import shutil
import sys
import time
import traceback
import urllib.parse

from game_window import (
    GRAY,
    OLIVE,
    WHITE,
    GameWindow,
    WaylandGameWindow,
    WaylandLog,
    close_to,
    is_yellow,
)
from process_guard import spawn
from wayland_session import WaylandSession
from xsession import PULSEAUDIO, E2EError, XSession, wait_for

ALL_FRESH = {"fresh": 80}
# One reveal at the starting pace: two pauses of 400 ms.
STARTING_STEP_S = 0.8


def check(condition, message):
    if not condition:
        raise E2EError(message)


def pick(game, numbers, timeout=10):
    """Clicks each number and waits until its cell shows a red mark."""
    for n in numbers:
        game.click_cell(n)
        wait_for(
            f"a red mark on cell {n}",
            lambda: game.read_cell(game.x.screenshot(), n).state == "picked",
            timeout,
        )


def has_yellow_text(game, name):
    return any(is_yellow(p) for p in game.region(name))


def select_game_2(game):
    """Game 2 takes the picks: its list turns from greyed to yellow, Game 1's the other way."""
    game.click_control("btnPlay2")
    wait_for(
        "Game 2's list to show in yellow and Game 1's greyed",
        lambda: has_yellow_text(game, "LChosenB") and not has_yellow_text(game, "LChosenA"),
        10,
    )


def dismiss_message_box(game, wid):
    title = game.x.run(["xdotool", "getwindowname", wid]).strip()
    # Message boxes carry the application's title: the program file's name, "zelvora".
    check(title == "zelvora", f"the message box is titled {title!r}")
    # A dialog of the game's window, so the window manager keeps it with the game.
    transient = game.x.prop(wid, "WM_TRANSIENT_FOR")
    check(
        re.search(r"window id # (0x[0-9a-f]+)", transient) is not None
        and int(re.search(r"window id # (0x[0-9a-f]+)", transient).group(1), 16) == int(game.wid),
        f"the message box is not transient for the game: {transient}",
    )
    hints = game.x.prop(wid, "_NET_WM_WINDOW_TYPE")
    check("_NET_WM_WINDOW_TYPE_DIALOG" in hints, f"the message box is no dialog: {hints}")
    # No maximise button on it: the window manager offers no maximise.
    actions = game.x.prop(wid, "_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_CLOSE" in actions, f"the window manager does not manage it: {actions}")
    check("MAXIMIZE" not in actions, f"the window manager offers to maximise the box: {actions}")
    game.x.activate(wid)
    game.x.key("Return")
    wait_for("the message box to close", lambda: not game.x.window_exists(wid), 10)


# --- scenarios ------------------------------------------------------------------------------


def scenario_start(x, game):
    """The window at start: its size, fixed border, icon, the white board on olive."""
    _, _, w, h = x.geometry(game.wid)
    check(w == 573, f"client width is {w}, not 573")
    check(15 <= game.menu_height <= 40, f"menu bar is {game.menu_height} px high")
    hints = x.prop(game.wid, "WM_NORMAL_HINTS")
    check(
        "minimum size: 573 by" in hints and "maximum size: 573 by" in hints,
        f"the window can be resized:\n{hints}",
    )
    actions = x.prop(game.wid, "_NET_WM_ALLOWED_ACTIONS")
    check("MAXIMIZE" not in actions, f"the window manager offers to maximise it: {actions}")
    check(
        "_NET_WM_ACTION_MINIMIZE" in actions and "_NET_WM_ACTION_CLOSE" in actions,
        f"minimise or close is missing: {actions}",
    )
    screen_w, screen_h = x.SCREEN
    seen = []

    def centred():
        # Centred as it shows, and again by its frame once the window manager has framed it:
        # the place in between is no fault (e2e.centred checks the last one to the pixel).
        left, top, _, _ = x.geometry(game.wid)
        seen.append((left, top))
        return abs(left + w / 2 - screen_w / 2) <= 20 and abs(top + h / 2 - screen_h / 2) <= 20

    try:
        wait_for("the window in the centre of the screen", centred, 30)
    except E2EError:
        raise E2EError(
            f"the window opened at {seen[-1]}, not in the centre of the screen "
            f"(places seen: {sorted(set(seen))})"
        ) from None
    shot = x.screenshot()
    check(game.states(shot) == ALL_FRESH, f"cells at start: {game.states(shot)}")
    check(
        close_to(game.board_background(shot), OLIVE, 10),
        f"board is {game.board_background(shot)}, not olive",
    )
    icon = x.prop(game.wid, "_NET_WM_ICON")
    check(
        "Icon (16 x 16)" in icon and "Icon (32 x 32)" in icon,
        "the window carries no 16 and 32 pixel icon",
    )
    # Both menu commands are there, Payout first.
    check(len(game.menu_bar_items(shot)) == 2, f"menu bar items: {game.menu_bar_items(shot)}")
    # Showing the window reads no image files and needs no networking: none of these is
    # loaded once it has painted.
    maps = pathlib.Path(f"/proc/{game.proc.pid}/maps").read_text()
    loaded = sorted({line.split()[-1] for line in maps.splitlines() if "/" in line.split()[-1]})
    unwanted = [
        path
        for path in loaded
        if "/imageformats/" in path or "/iconengines/" in path or "libQt6Network" in path
    ]
    check(not unwanted, f"loaded at start-up: {unwanted}")


def scenario_picks(x, game):
    """Picks on both cards show A and B in red and grow the lists; a repeat is refused."""
    list_a, list_b = game.region("LChosenA"), game.region("LChosenB")
    check(
        has_yellow_text(game, "LChosenA") and not has_yellow_text(game, "LChosenB"),
        "at start Game 1's list should be yellow and Game 2's greyed",
    )
    pick(game, [7, 12])
    check(game.region("LChosenA") != list_a, "Game 1's list did not change after two picks")
    select_game_2(game)
    pick(game, [33])
    check(game.region("LChosenB") != list_b, "Game 2's list did not change after its pick")
    cells = game.cells()
    a7, a12, b33 = cells[7], cells[12], cells[33]
    check(a7.shape == a12.shape, "the two Game 1 cells show different marks")
    check(a7.shape != b33.shape, "the Game 2 cell shows the same mark as the Game 1 cells")
    others = {n: c.state for n, c in cells.items() if n not in (7, 12, 33)}
    check(set(others.values()) == {"fresh"}, f"other cells changed: {others}")
    # The same number again: "Number Already Selected", and the board stays as it was.
    game.click_cell(12)
    box = game.wait_message_box()
    dismiss_message_box(game, box)
    after = game.cells()
    check(
        after[12].shape == a12.shape and after[33].shape == b33.shape,
        "a refused pick changed the marks",
    )


def scenario_limit(x, game):
    """The sixteenth pick is refused with a message box that OK closes."""
    pick(game, range(1, 9))
    select_game_2(game)
    pick(game, range(41, 48))
    check(game.states() == {"picked": 15, "fresh": 65}, f"after 15 picks: {game.states()}")
    lists = game.region("LChosenA"), game.region("LChosenB")
    game.click_cell(80)
    box = game.wait_message_box()
    dismiss_message_box(game, box)
    states = game.states()
    check(states == {"picked": 15, "fresh": 65}, f"after the refused pick: {states}")
    check(game.read_cell(x.screenshot(), 80).state == "fresh", "cell 80 took a mark")
    check(
        (game.region("LChosenA"), game.region("LChosenB")) == lists,
        "a refused pick changed a list of chosen numbers",
    )
    check(game.alive(), "the game died after the message box")


def document_title(game, name):
    """The <title> of a help document, found where the game finds it: beside it, or in the
    share/zelvora of the install prefix, however deep under it the programs lie."""
    folders = [game.bin_dir] + [up / "share" / "zelvora" for up in game.bin_dir.resolve().parents]
    for folder in folders:
        path = folder / name
        if path.is_file():
            m = re.search(r"<title>(.*?)</title>", path.read_text(errors="replace"), re.S | re.I)
            check(m is not None, f"{path} has no <title>")
            return html.unescape(" ".join(m.group(1).split()))
    raise E2EError(f"{name} is neither in {game.bin_dir} nor in a share/zelvora above it")


def wait_viewer_showing(game, name, timeout=20):
    """Waits for a viewer window whose title carries the document's own title."""
    title = document_title(game, name)
    found = wait_for(
        f"the viewer to show {name} ({title!r})",
        lambda: [w for w in game.viewer_windows() if title in w[2]],
        timeout,
    )
    game.park_viewer(found[0][0])
    return found[0]


def scenario_help(x, game):
    """Help and Payout open the viewer on their documents; closing the game quits it."""
    items = game.menu_bar_items()
    check(len(items) == 2, f"menu bar items: {items}")
    help_left, help_right = items[1]
    x.click((help_left + help_right) // 2, game.origin[1] - game.menu_height // 2)
    viewer = wait_viewer_showing(game, "Zelvora.hlp")
    viewer_pid = viewer[1]
    # Payout through its accelerator this time; the same viewer turns to the pay table.
    game.key("alt+t")
    payout = wait_viewer_showing(game, "Payout.hlp")
    check(payout[1] == viewer_pid, "Payout started a second viewer")
    check(len(game.viewer_windows()) == 1, f"viewer windows: {game.viewer_windows()}")
    check(game.alive(), "the game died while the viewer opened")
    game.focus()  # the viewer may lie over the Exit button
    game.click_control("BitBtn1")
    rc = game.wait_closed(20)
    check(rc == 0, f"zelvora exited with {rc}")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)
    wait_for(
        "the viewer's process to end",
        lambda: not pathlib.Path(f"/proc/{viewer_pid}").exists()
        or "zombie" in _proc_state(viewer_pid),
        20,
    )


SOUND_SERVER = object()  # in a scenario's environment: a private PulseAudio server's address


def start_sound_server(x):
    """A private PulseAudio with a null sink in the session's own directory; its address."""
    folder = x.tmp / "pulse"
    folder.mkdir()
    socket = folder / "native"
    # Shared memory too: the game then holds more descriptors that its viewer must not get.
    x.spawn([str(PULSEAUDIO), "--shm", str(folder)])
    address = f"unix:{socket}"
    wait_for(
        "the sound server to answer",
        lambda: x.run(["pactl", f"--server={address}", "info"], check=False),
        20,
    )
    return address


def _kcmp_same_file(pid1, fd1, pid2, fd2):
    """Whether two descriptors share one open file: one inherited from the other's process."""
    import ctypes

    libc = ctypes.CDLL(None, use_errno=True)
    kcmp, kcmp_file = 312, 0  # x86_64
    return libc.syscall(kcmp, pid1, pid2, kcmp_file, fd1, fd2) == 0


def _descriptors(pid):
    folder = pathlib.Path(f"/proc/{pid}/fd")
    found = {}
    for entry in folder.iterdir():
        try:
            found[int(entry.name)] = os.readlink(entry)
        except OSError:
            pass
    return found


def scenario_viewer_descriptors(x, game):
    """After a draw with sound the help viewer, started then, holds nothing of the game's:
    no descriptor shares an open file with the game's, and none is a sound file or the
    sound server's memory, but for the standard streams."""
    pick(game, [5, 16, 27])
    game.click_control("btnPlay")
    game.wait_for_states("the draw to end", {"drawn": 20, "dimmed": 60}, 60)
    address = game.extra_env["PULSE_SERVER"]
    clients = x.run(["pactl", f"--server={address}", "list", "clients"])
    check('application.name = "Zelvora"' in clients, "the game made no sound:\n" + clients)
    game.key("alt+h")
    viewer_pid = wait_viewer_showing(game, "Zelvora.hlp")[1]
    game_fds = _descriptors(game.proc.pid)
    viewer_fds = _descriptors(viewer_pid)
    shared = [
        f"{fd} -> {target}"
        for fd, target in sorted(viewer_fds.items())
        if fd > 2 and any(_kcmp_same_file(viewer_pid, fd, game.proc.pid, g) for g in game_fds)
    ]
    check(not shared, "the viewer holds the game's descriptors: " + ", ".join(shared))
    sounds = [
        f"{fd} -> {target}"
        for fd, target in sorted(viewer_fds.items())
        if re.search(r"\.(oga|ogg|wav)( \(deleted\))?$|memfd:|pulse", target)
    ]
    check(not sounds, "the viewer holds sound descriptors: " + ", ".join(sounds))
    check(game.alive(), "the game died")


def _frame(x, wid):
    """A window's frame on the screen, x, y, w, h: its own area and the manager's borders."""
    left, top, w, h = x.geometry(wid)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", x.prop(wid, "_NET_FRAME_EXTENTS"))
    bl, br, bt, bb = map(int, m.groups()) if m else (0, 0, 0, 0)
    return (left - bl, top - bt, w + bl + br, h + bt + bb)


def _overlap(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return max(w, 0) * max(h, 0)


def _steady_frame(x, wid):
    """The frame once the window manager has done with it: the same twice, 0.3 s apart."""
    last = [None]

    def probe():
        now = _frame(x, wid)
        same = now == last[0]
        last[0] = now
        time.sleep(0.3)
        return now if same else None

    return wait_for("the window to settle", probe, 15)


def _wait_centred(x, game):
    """Waits for the game's frame in the centre of the screen, within a pixel, as the game puts
    it once the window manager has framed it (on a loaded machine that takes a while); returns
    that frame, or fails naming the frames seen."""
    screen = (x.SCREEN[0] / 2, x.SCREEN[1] / 2)
    seen = []

    def centred():
        frame = _frame(x, game.wid)
        seen.append(frame)
        framed = frame[2] > 573 and frame[3] > game.menu_height + 375
        centre = (frame[0] + frame[2] / 2, frame[1] + frame[3] / 2)
        return framed and abs(centre[0] - screen[0]) <= 1 and abs(centre[1] - screen[1]) <= 1

    try:
        wait_for("the frame in the centre of the screen", centred, 30)
    except E2EError:
        frame = seen[-1]
        check(
            frame[2] > 573 and frame[3] > game.menu_height + 375,
            f"the window manager drew no frame around {frame}, so nothing was tested",
        )
        centre = (frame[0] + frame[2] / 2, frame[1] + frame[3] / 2)
        raise E2EError(
            f"the frame {frame} is centred at {centre}, the screen at {screen} "
            f"(frames seen: {sorted(set(seen))})"
        ) from None
    return seen[-1]


def scenario_centred(x, game):
    """The window's frame, title bar and borders included, in the centre of the screen once
    the window manager has framed it: within a pixel either way, and it stays there."""
    centred = _wait_centred(x, game)
    frame = _steady_frame(x, game.wid)
    check(frame == centred, f"the centred frame {centred} moved on to {frame}")


class BareXSession(XSession):
    """A display with no window manager, as under a bare X server or a kiosk's own: no frame
    and no frame figure is ever given."""

    def _start_wm(self):
        pass


def scenario_no_window_manager(x, game):
    """With no window manager the window stays where the game centred it as it showed: in the
    centre of the screen, within a pixel, and wholly on it."""
    frame = _steady_frame(x, game.wid)
    centre = (frame[0] + frame[2] / 2, frame[1] + frame[3] / 2)
    check(
        abs(centre[0] - x.SCREEN[0] / 2) <= 1
        and abs(centre[1] - x.SCREEN[1] / 2) <= 1
        and _overlap(frame, (0, 0, *x.SCREEN)) == frame[2] * frame[3],
        f"the window {frame} is not in the centre of the {x.SCREEN} screen",
    )


def scenario_help_beside(x, game):
    """The help viewer opens beside the game, never over the board and always on the screen;
    where the screen has room it covers nothing of the game. Closed and asked for again it
    opens beside the game where the game is now, unless the player has moved it."""
    screen = (0, 0, *x.SCREEN)
    roomy = x.SCREEN[0] >= 1920

    def open_viewer(keys, name):
        game.key(keys)
        title = document_title(game, name)
        found = wait_for(
            f"the viewer to show {name}",
            lambda: [w for w in game.viewer_windows() if title in w[2]],
            20,
        )
        return found[0][0]

    def faults(frame):
        board = (*game.on_window(136, 0), 289 * game.scale, 257 * game.scale)
        found = []
        if _overlap(frame, board):
            found.append(f"covers the board {board}")
        if _overlap(frame, screen) != frame[2] * frame[3]:
            found.append(f"is not wholly on the screen {screen}")
        if frame[2] < 320 or frame[3] < 240:
            found.append("is too small")
        game_frame = _frame(x, game.wid)
        title_and_menu = (*game_frame[:3], game.on_window(0, 0)[1] - game_frame[1])
        if _overlap(frame, title_and_menu):
            found.append(f"covers the game's title bar and menu {title_and_menu}")
        if roomy and _overlap(frame, _frame(x, game.wid)):
            found.append(f"covers the game {_frame(x, game.wid)}")
        return found

    def settled_beside(wid, what):
        """The viewer's frame once it is steady and beside the game; the window manager and
        the viewer may each move it once more after it shows."""
        last = []

        def probe():
            frame = _steady_frame(x, wid)
            last[:] = [frame, faults(frame)]
            return frame if not last[1] else None

        try:
            return wait_for(what, probe, 20)
        except E2EError:
            raise E2EError(f"{what}: the viewer {last[0]} " + ", ".join(last[1])) from None

    def close_viewer(wid):
        x.activate(wid)
        x.key("Escape")
        wait_for("the viewer to close", lambda: not game.viewer_windows(), 10)

    wid = open_viewer("alt+h", "Zelvora.hlp")
    first = settled_beside(wid, "at first")
    _snapshot(x, game, f"help-beside-{x.SCREEN[0]}x{x.SCREEN[1]}")
    close_viewer(wid)

    # The game moves to the screen's top left corner; the viewer, not moved, follows.
    before = _frame(x, game.wid)
    x.run(["xdotool", "windowmove", "--sync", game.wid, "0", "0"])
    wait_for("the game to move", lambda: _frame(x, game.wid)[:2] != before[:2], 10)
    _steady_frame(x, game.wid)
    game.refresh_geometry()
    wid = open_viewer("alt+t", "Payout.hlp")
    second = settled_beside(wid, "after the game moved")
    check(second != first, f"the viewer opened where it was, {first}, though the game moved")

    # Where the player puts it, it stays, board or not.
    x.run(["xdotool", "windowmove", "--sync", wid, "40", "30"])
    wait_for("the viewer to move", lambda: _frame(x, wid)[:2] != second[:2], 10)
    moved = _steady_frame(x, wid)
    close_viewer(wid)
    wid = open_viewer("alt+h", "Zelvora.hlp")
    third = _steady_frame(x, wid)
    check(third == moved, f"the viewer the player moved to {moved} opened at {third}")

    game.focus()
    game.click_control("BitBtn1")
    check(game.wait_closed(20) == 0, "zelvora did not exit cleanly")


# Per screen, the game centred as it starts: for each page, what of the game the viewer covers.
# Where there is no room beside the game, it gives up Game 2's column and the commands first,
# the status lines next and the board last; never the title bar and menu.
READABLE_SCREENS = {
    (1024, 768): {
        "Zelvora.hlp": {"Game 2", "commands"},
        "Payout.hlp": {"commands", "status lines"},
    },
    (1280, 1024): {"Zelvora.hlp": set(), "Payout.hlp": set()},
    (1366, 768): {"Zelvora.hlp": set(), "Payout.hlp": {"commands"}},
    (800, 600): {"Zelvora.hlp": {"commands"}, "Payout.hlp": {"commands", "status lines"}},
    (640, 480): {
        "Zelvora.hlp": {"Game 2", "board", "commands"},
        "Payout.hlp": {"Game 1", "Game 2", "board"},
    },
}
# The narrowest client each page reads in without sideways scrolling: how-to-play at its floor
# of 300 pixels a line, the pay table as wide as its board picture; 4 pixels of margin each
# side, the pane's frame and its scroll bar.
READABLE_WIDTH = {"Zelvora.hlp": 324, "Payout.hlp": 654}


def scenario_help_readable(x, game):
    """On each screen of the table, with the game where it starts: the viewer is as wide as
    its page needs (or as the screen, where that is narrower), wholly on the screen, and
    covers only the parts of the game the table names. Turned to the wider pay table, it is
    placed again for it."""
    screen = (0, 0, *x.SCREEN)
    expected = READABLE_SCREENS[x.SCREEN]

    def covered(frame):
        origin = game.on_window(0, 0)
        game_frame = _frame(x, game.wid)
        parts = {
            "title and menu": (*game_frame[:3], origin[1] - game_frame[1]),
            "board": (*game.on_window(136, 0), 289, 257),
            "Game 1": (*game.on_window(16, 16), 105, 145),
            "Game 2": (*game.on_window(440, 16), 105, 145),
            "status lines": (*game.on_window(8, 266), 169, 97),
            "commands": (*game.on_window(176, 266), 377, 100),
        }
        return {name for name, place in parts.items() if _overlap(frame, place)}

    def faults(wid, name):
        frame = _steady_frame(x, wid)
        client = x.geometry(wid)
        found = []
        if _overlap(frame, screen) != frame[2] * frame[3]:
            found.append(f"is not wholly on the screen {screen}")
        narrowest = min(READABLE_WIDTH[name], x.SCREEN[0] - (frame[2] - client[2]))
        if client[2] < narrowest:
            found.append(f"is {client[2]} wide inside, narrower than its page needs, {narrowest}")
        if covered(frame) != expected[name]:
            found.append(f"covers {sorted(covered(frame))}, not {sorted(expected[name])}")
        return frame, found

    def settled(name):
        title = document_title(game, name)
        wid = wait_for(
            f"the viewer to show {name}",
            lambda: [w for w in game.viewer_windows() if title in w[2]],
            20,
        )[0][0]
        last = []

        def probe():
            last[:] = faults(wid, name)
            return not last[1]

        try:
            wait_for(f"the viewer on {name} to be readable", probe, 20)
        except E2EError:
            raise E2EError(f"the viewer {last[0]} on {name} " + ", ".join(last[1])) from None
        _snapshot(x, game, f"help-readable-{x.SCREEN[0]}x{x.SCREEN[1]}-{name.split('.')[0]}")

    # "Where it starts" is the centre, where the game puts its frame once it has one.
    _wait_centred(x, game)
    game.key("alt+h")
    settled("Zelvora.hlp")
    game.focus()
    game.key("alt+t")
    settled("Payout.hlp")
    game.focus()
    game.key("alt+x")
    check(game.wait_closed(20) == 0, "zelvora did not exit cleanly")


def _proc_state(pid):
    try:
        return pathlib.Path(f"/proc/{pid}/status").read_text().lower()
    except OSError:
        return "zombie"


def scenario_fast_draw(x, game):
    """At the fast end a whole draw shows at once: 20 yellow cells, 60 dimmed, locked board;
    New Game brings back 80 white cells on the open board."""
    pick(game, [3, 14, 25, 36, 47])
    select_game_2(game)
    pick(game, [58, 69, 80])
    sound_before = game.region("CheckBox1")
    game.set_fast()
    wait_for(
        "the Sound box to untick at the fast end",
        lambda: game.region("CheckBox1") != sound_before,
        10,
    )
    start = time.monotonic()
    game.click_control("btnPlay")
    shot = game.wait_for_states("the fast draw to end", {"drawn": 20, "dimmed": 60}, 12)
    took = game.elapsed_since(start)
    # At the starting pace the reveal alone takes 20 * 0.8 s.
    check(took < 20 * STARTING_STEP_S * 0.6, f"the fast draw took {took:.1f} s")
    check(
        close_to(game.board_background(shot), GRAY, 10),
        f"the board is {game.board_background(shot)} during the locked phase, not gray",
    )
    time.sleep(0.5)
    check(game.states() == {"drawn": 20, "dimmed": 60}, f"after the draw: {game.states()}")
    # The board is locked now: a click on a cell does nothing.
    game.click_cell(1)
    time.sleep(0.3)
    check(not game.other_windows_of_game(), "a click on the locked board opened a window")
    check(game.states() == {"drawn": 20, "dimmed": 60}, "a click changed the locked board")
    game.click_control("btnClear")
    shot = game.wait_for_states("New Game to clear the board", ALL_FRESH, 10)
    check(
        close_to(game.board_background(shot), WHITE, 10),
        f"the board is {game.board_background(shot)} after New Game, not white",
    )
    pick(game, [40])  # picking works again


def scenario_reset(x, game):
    """Reset brings the stake line back to 1000 after a draw moved it; the cards stay."""
    game.click_control("btnReset")
    time.sleep(0.3)
    stake_1000 = wait_for("a steady stake line", lambda: _steady(game, "LWinLoss"), 5)
    pick(game, [10])  # one pick: the draw costs 1 and pays 0 or 3, never back to 1000
    game.set_fast()
    game.click_control("btnPlay")
    # Fast, but not what is tested: bounded only against a draw that never ends.
    game.wait_for_states("the draw to end", {"drawn": 20, "dimmed": 60}, 60)
    wait_for(
        "the stake line to change after the draw", lambda: game.region("LWinLoss") != stake_1000, 10
    )
    game.click_control("btnReset")
    wait_for(
        "Reset to show the stake of 1000 again", lambda: game.region("LWinLoss") == stake_1000, 10
    )
    # The cards stay and the board stays locked: Play draws again with the same pick.
    check(close_to(game.board_background(), GRAY, 10), "Reset unlocked the board")
    game.click_control("btnPlay")
    wait_for(
        "the second draw to charge the stake", lambda: game.region("LWinLoss") != stake_1000, 12
    )
    game.wait_for_states("the second draw to end", {"drawn": 20, "dimmed": 60}, 12)


def _steady(game, name):
    first = game.region(name)
    time.sleep(0.1)
    return first if game.region(name) == first else None


def close_during_draw(game, close, what):
    """Starts a draw at the starting pace, closes the window with close() once two numbers
    show, and checks that the draw ran to its end before the window went and the program
    ended cleanly."""
    game.click_control("btnPlay")  # the starting pace: 0.8 s a number
    # (when a screenshot was begun, the numbers it showed): each bounds when the draw can end.
    seen = []

    def drawn_count():
        taken = time.monotonic()
        count = game.states(game.x.screenshot()).get("drawn", 0)
        # Numbers are never taken back during a draw: fewer is a screen the window has left.
        if seen and count < seen[-1][1]:
            raise E2EError(f"{count} numbers after {seen[-1][1]}: the window has gone")
        seen.append((taken, count))
        return count

    wait_for("the first numbers of the draw", lambda: drawn_count() >= 2, 20, interval=0.1)
    closed = time.monotonic()
    close()
    while game.shown():
        if time.monotonic() - closed > 40:
            raise E2EError(f"the window did not close within 40 s of {what}")
        try:
            drawn_count()
        except E2EError:
            break  # the window went while it was being read
        time.sleep(0.1)
    gone = time.monotonic()
    counts = [count for _, count in seen]
    at_close = max(count for taken, count in seen if taken < closed)
    check(max(counts) > at_close, f"no number was revealed after {what} (saw {counts})")
    # A shot begun at t that shows c numbers leaves 20 - c to come after t, each two pauses of
    # at least 400 ms after the one before: the last cannot show before t + (19 - c) * 0.8 s.
    # A loaded machine only makes them later; but what the screen shows may lag a number behind
    # the game (a paint, a compositor's frame), and timers may fire a little early.
    taken, count = max(seen, key=lambda shot: shot[0] + (18 - shot[1]) * STARTING_STEP_S)
    earliest_end = taken + (18 - count) * STARTING_STEP_S * 0.95
    check(
        gone >= earliest_end,
        f"the window closed {gone - closed:.1f} s after {what}, but a screenshot "
        f"{taken - closed:.1f} s after it showed {count} numbers, and the rest needed at "
        f"least {earliest_end - taken:.1f} s more (counts seen: {counts})",
    )
    check(max(counts) >= 17, f"the window closed before the draw ended (last counts {counts[-5:]})")
    rc = game.wait_closed(20)
    check(rc == 0, f"zelvora exited with {rc}")


def scenario_exit_during_draw(x, game):
    """Exit in the middle of a draw: the draw runs to its end, then the window closes and
    the help viewer quits."""
    game.key("alt+h")
    wait_viewer_showing(game, "Zelvora.hlp")
    game.focus()
    pick(game, [5, 15])
    close_during_draw(game, lambda: game.click_control("BitBtn1"), "Exit")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)


def scenario_installed(x, game):
    """The game started from an install prefix finds its own viewer and documents there."""
    check(
        not (game.bin_dir / "Zelvora.hlp").exists(),
        f"{game.bin_dir} holds the documents itself: it is no installed games directory",
    )
    if game.artifacts:
        game.artifacts.mkdir(parents=True, exist_ok=True)
        x.save_png(game.artifacts / "installed-game.png")
    # F1 with no menu active opens nothing; on the menu bar (Alt) it asks for the start-up
    # help file, which must name the Zelvora.hlp installed with this game.
    game.key("F1")
    time.sleep(1.0)
    check(not game.viewer_windows(), "F1 with no menu active opened the viewer")
    game.key("alt")
    x.key("F1")
    viewer = wait_viewer_showing(game, "Zelvora.hlp")
    game.key("Escape")
    game.key("alt+h")
    viewer = wait_viewer_showing(game, "Zelvora.hlp")
    exe = pathlib.Path(os.readlink(f"/proc/{viewer[1]}/exe"))
    check(
        exe.parent.resolve() == game.bin_dir.resolve(),
        f"the game started {exe}, not the viewer installed beside it",
    )
    game.key("alt+t")
    wait_viewer_showing(game, "Payout.hlp")
    game.focus()
    game.click_control("BitBtn1")
    check(game.wait_closed(20) == 0, "the installed game did not exit cleanly")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)


# --- what only a real screen shows ----------------------------------------------------------


def record_events(x, wid):
    """Starts recording the window's structure and property events (xev) and returns once the
    recorder is listening: it has reported a change of a mark property made after it started.
    Each event is printed as it came, with the geometry it carried; a property's changes only
    by name, as its value may have changed again before anyone read it. stop() returns the
    text."""
    import subprocess
    import threading

    mark = "_ZELVORA_E2E_RECORDER_READY"
    # Line-buffered, so that what it records can be read while it runs.
    proc = spawn(
        ["stdbuf", "-oL", "xev", "-id", wid, "-event", "structure", "-event", "property"],
        env=x.env,
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
    )
    lines = []
    reader = threading.Thread(
        target=lambda: lines.extend(iter(proc.stdout.readline, "")), daemon=True
    )
    reader.start()

    def marked():
        # Set again on every try: a change made before the recorder listened goes unseen.
        if any(f"({mark})" in line for line in list(lines)):
            return True
        x.run(["xprop", "-id", wid, "-f", mark, "8s", "-set", mark, "yes"])
        return False

    try:
        wait_for("the event recorder to listen", marked, 20, interval=0.2)
    except E2EError:
        proc.kill()
        raise

    def stop():
        proc.terminate()
        proc.wait(timeout=10)
        reader.join(timeout=10)
        return "".join(lines)

    return stop


# The window manager telling the window it now lies at the screen's top left corner: where it
# puts a full-screen window, and never this one otherwise.
AT_SCREEN_CORNER = re.compile(
    r"ConfigureNotify event, serial \d+, synthetic YES, window \S+,\s+"
    r"event \S+, window \S+, \(0,0\)"
)


def scenario_maximise(x, game):
    """A maximise, a full-screen and a resize request through the window manager leave the
    window where and as it was, in its normal state, and working."""
    place = x.geometry(game.wid)
    check(place[:2] != (0, 0), f"the window opened at the screen's corner: {place}")
    cells = game.cells()
    stop = record_events(x, game.wid)
    for action in (
        "add,maximized_vert,maximized_horz",
        "add,fullscreen",
        "toggle,maximized_vert,maximized_horz",
        "add,fullscreen",
    ):
        x.run(["wmctrl", "-i", "-r", game.wid, "-b", action])
        # The request is handled in full before the manager answers a later one.
        x.run(["xprop", "-id", game.wid, "_NET_WM_STATE"])
        wait_for(
            f"the window back in its normal state after {action}",
            lambda: "FULLSCREEN" not in x.prop(game.wid, "_NET_WM_STATE")
            and "MAXIMIZED" not in x.prop(game.wid, "_NET_WM_STATE")
            and x.geometry(game.wid) == place,
            15,
        )
    x.run(["xdotool", "windowsize", game.wid, "900", "700"])
    time.sleep(0.5)
    check(
        x.geometry(game.wid) == place,
        f"a resize request moved or resized the window: {x.geometry(game.wid)} != {place}",
    )
    events = stop()
    # openbox grants full screen to any window, and puts it at the corner: the request did
    # reach the game.
    check(
        AT_SCREEN_CORNER.search(events) and "(_NET_WM_STATE)" in events,
        f"the window manager never made the window full-screen, so nothing was tested:\n"
        f"{events}",
    )
    check(game.alive(), "the game died")
    check(game.cells() == cells or game.states() == {"fresh": 80}, "the board changed")
    pick(game, [8])
    _snapshot(x, game, "maximise")


def _pace_draw(x, game):
    """Plays a draw with the slider at its slow end; returns when the board turned grey and
    when each of the first six numbers showed, in seconds after Play. Each moment is a window,
    (earliest, latest): after the start of the last screenshot that did not show it, and by
    the end of the first that did; a loaded machine makes screenshots slow, not the draw.
    Until the board turns only its colour is read, so that moment is seen as soon as can be."""
    game.click_control("TrackBar1", dx=game.rect("TrackBar1")[2] - 4)
    x.key("End")
    time.sleep(0.3)
    start = time.monotonic()
    game.click_control("btnPlay")
    dimmed_at, shown = None, []
    deadline = start + 60
    before = 0.0
    while len(shown) < 6:
        if time.monotonic() > deadline:
            raise E2EError(f"the reveal stalled: dimmed at {dimmed_at}, numbers at {shown}")
        taken = time.monotonic() - start
        shot = x.screenshot()
        now = time.monotonic() - start
        if dimmed_at is None:
            if close_to(game.board_background(shot), GRAY, 10):
                dimmed_at = (before, now)
        else:
            while len(shown) < game.states(shot).get("drawn", 0):
                shown.append((before, now))
        before = taken
    return dimmed_at, shown


def scenario_reveal_pace(x, game):
    """At the slow end the board dims one pause after Play and each number follows about two
    seconds after the one before: two pauses of a second each. The ranges allow for a loaded
    machine, which only ever makes things later, yet catch a missing or a doubled pause; a
    moment seen only between two screenshots counts wherever in between suits it."""
    pick(game, [4, 44])
    dimmed_at, shown = _pace_draw(x, game)
    # The fastest and the slowest pace that the screenshots allow.
    fastest = (shown[5][0] - shown[0][1]) / 5
    slowest = (shown[5][1] - shown[0][0]) / 5
    print(
        f"reveal at the slow end: dimmed {dimmed_at[0]:.2f} to {dimmed_at[1]:.2f} s after "
        "Play, numbers at "
        + ", ".join(f"{a:.2f}-{b:.2f}" for a, b in shown)
        + f" s: {fastest:.2f} to {slowest:.2f} s a number"
    )
    # Two pauses of 1 s a number; one pause would be 1 s, two doubled ones 4 s.
    check(
        slowest >= 1.9 and fastest <= 3.0,
        f"{fastest:.2f} to {slowest:.2f} s a number at the slow end, not about 2 s",
    )
    # One pause of 1 s before the board turns: none would show it at once, two only after 2 s.
    check(
        dimmed_at[1] >= 0.9 and dimmed_at[0] <= 1.9,
        f"the board dimmed {dimmed_at[0]:.2f} to {dimmed_at[1]:.2f} s after Play, not one "
        "pause of 1 s after it",
    )
    # And one pause more before the first number: none would show both at once.
    check(
        shown[0][1] - dimmed_at[0] >= 0.6,
        f"the first number came {shown[0][0] - dimmed_at[1]:.2f} to "
        f"{shown[0][1] - dimmed_at[0]:.2f} s after the board dimmed",
    )
    # The slider acts during the draw: at the fast end the rest of the draw shows at once.
    game.click_control("TrackBar1", dx=4)
    x.key("Home")
    game.wait_for_states("the rest of the draw at the fast end", {"drawn": 20, "dimmed": 60}, 20)
    _snapshot(x, game, "reveal-pace")


def scenario_close_during_draw(x, game):
    """The window manager's close (Alt+F4) in the middle of a draw: the draw runs to its end,
    then the program ends; a second Alt+F4 changes nothing."""
    pick(game, [5, 15, 25])

    def alt_f4_twice():
        game.key("alt+F4")
        time.sleep(0.5)
        check(game.shown(), "Alt+F4 closed the window in the middle of the draw")
        game.key("alt+F4")

    close_during_draw(game, alt_f4_twice, "Alt+F4")


TAB_CONTROLS = [
    "btnClear",
    "btnPlay",
    "BitBtn1",
    "CheckBox1",
    "SpinEdit1",
    "btnReset",
    "TrackBar1",
    "chkGame3",
    "btnPlay1",
    "btnPlay2",
]


def _focus_cycle(x, game):
    """The controls the Tab key visits, in order, once round, starting at New Game. The focused
    control is the one that does not look as it looks most of the time, unfocused."""
    x.run(["xdotool", "mousemove", "--sync", str(x.SCREEN[0] - 2), str(x.SCREEN[1] - 2)])
    game.focus()

    # Neighbouring controls share their edge pixels: each is judged inside its own edge.
    inside = {}
    for name in TAB_CONTROLS:
        left, top, w, h = game.rect(name)
        inside[name] = (left + 1, top + 1, w - 2, h - 2)

    def looks():
        shot = x.screenshot()
        return {name: shot.region(*inside[name]) for name in TAB_CONTROLS}

    # The style marks the focus only once the keyboard has moved it, so every step is a Tab.
    # Twice round the longest cycle: each control is unfocused in most of the steps.
    steps = []
    for _ in range(2 * len(TAB_CONTROLS) + 2):
        x.key("Tab")
        steps.append(wait_for("a steady window", lambda: _steady_looks(looks), 10))
    unfocused = {}
    for name in TAB_CONTROLS:
        seen = [step[name] for step in steps]
        unfocused[name] = max(set(seen), key=seen.count)
    order = []
    for step in steps:
        differ = [n for n in TAB_CONTROLS if step[n] != unfocused[n]]
        check(len(differ) == 1, f"no single control has the focus: {differ} look focused")
        order.append(differ[0])
    # One round, from New Game to just before New Game comes again.
    check("btnClear" in order, f"Tab never reached New Game: {order}")
    first = order.index("btnClear")
    again = order.index("btnClear", first + 1) if "btnClear" in order[first + 1 :] else None
    check(again is not None, f"Tab did not come round to New Game again: {order}")
    cycle = order[first:again]
    check(
        order[again : again + len(cycle)] == cycle[: len(order) - again],
        f"the second round differs from the first: {order}",
    )
    return cycle


def _steady_looks(looks):
    """The controls' looks once nothing changes for a moment but the bet box's blinking
    cursor."""
    first = looks()
    time.sleep(0.15)
    second = looks()
    return second if all(first[n] == second[n] for n in first if n != "SpinEdit1") else None


def scenario_tab_order(x, game):
    """Tab after a draw visits New Game, Play, Exit, Sound, the bet box, Reset and the slider,
    skipping the disabled Play Game 3, Game 1 and Game 2; after New Game Play Game 3 and Game 1
    are back, Game 2 stays skipped until a pick."""
    pick(game, [30, 31])
    game.set_fast()
    game.click_control("btnPlay")
    # Fast, but not what is tested: bounded only against a draw that never ends.
    game.wait_for_states("the draw to end", {"drawn": 20, "dimmed": 60}, 60)
    after_draw = _focus_cycle(x, game)
    check(
        after_draw
        == ["btnClear", "btnPlay", "BitBtn1", "CheckBox1", "SpinEdit1", "btnReset", "TrackBar1"],
        f"Tab order after a draw: {after_draw}",
    )
    game.click_control("btnClear")
    game.wait_for_states("New Game to clear the board", ALL_FRESH, 10)
    after_new_game = _focus_cycle(x, game)
    check(
        after_new_game
        == [
            "btnClear",
            "btnPlay",
            "BitBtn1",
            "CheckBox1",
            "SpinEdit1",
            "btnReset",
            "TrackBar1",
            "chkGame3",
            "btnPlay1",
        ],
        f"Tab order after New Game: {after_new_game}",
    )
    _snapshot(x, game, "tab-order")


def _board_pixels(game, shot):
    """Every pixel of the board panel, by its place on the screen."""
    left, top = game.on_window(136, 0)
    return {
        (left + i, top + j): shot.pixel(left + i, top + j) for j in range(257) for i in range(289)
    }


def _frame_ring(game, number):
    """The pixels one inside a cell's border, where its focus frame is drawn."""
    x, y, w, h = game.cell_rect(number)
    return {
        (x + i, y + j)
        for i in range(2, w - 2)
        for j in range(2, h - 2)
        if i in (2, w - 3) or j in (2, h - 3)
    }


def scenario_board_keys(x, game):
    """The board from the keyboard alone, as a player without a mouse plays it: F6 takes the
    focus to cell 1, the arrows to cell 12, whose dotted frame is all that changes on the
    board; Space picks it as a click does, and a second Space is refused as already selected;
    F6 gives the focus back, and the board is left exactly as a click would have left it."""
    x.run(["xdotool", "mousemove", "--sync", str(x.SCREEN[0] - 2), str(x.SCREEN[1] - 2)])
    game.focus()
    time.sleep(0.3)
    before = _board_pixels(game, x.screenshot())
    ring = _frame_ring(game, 12)
    game.key("F6", "Right", "Down")

    def framed():
        now = _board_pixels(game, x.screenshot())
        changed = {p for p in now if now[p] != before[p]}
        return changed if changed else None

    changed = wait_for("a focus frame on cell 12", framed, 10)
    check(changed <= ring, f"{len(changed - ring)} pixels changed off cell 12's focus frame")
    check(len(changed) >= 30, f"only {len(changed)} pixels of cell 12's frame are drawn")
    game.key("space")
    wait_for(
        "a red mark on cell 12", lambda: game.read_cell(x.screenshot(), 12).state == "picked", 10
    )
    game.key("space")
    dismiss_message_box(game, game.wait_message_box())
    # Back from the box the focus is on cell 12 again; F6 takes it to New Game, which had it.
    game.key("F6")

    def unframed():
        now = _board_pixels(game, x.screenshot())
        return (
            now
            if all(now[p] == (255, 255, 255) for p in ring if before[p] == (255, 255, 255))
            else None
        )

    after = wait_for("cell 12's frame to go", unframed, 10)
    x0, y0, w, h = game.cell_rect(12)
    off_cell = [
        p
        for p in after
        if not (x0 <= p[0] < x0 + w and y0 <= p[1] < y0 + h) and after[p] != before[p]
    ]
    check(not off_cell, f"{len(off_cell)} pixels of the board changed outside cell 12")
    states = game.states()
    check(states.get("picked") == 1 and states.get("fresh") == 79, f"the board shows {states}")
    _snapshot(x, game, "board-keys")


def _ink_box(shot, rect, ink):
    """Bounding box x0, y0, x1, y1 (inclusive) of the pixels close to ink inside rect."""
    x, y, w, h = rect
    xs, ys = [], []
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if close_to(shot.pixel(xx, yy), ink, 60):
                xs.append(xx)
                ys.append(yy)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def scenario_scale_2(x, game):
    """At twice the density every cell and caption lies where twice the layout puts it, drawn
    sharp: the cells' one-pixel borders become two pixels of pure black, not a blur."""
    check(game.scale == 2, "this scenario runs the game at QT_SCALE_FACTOR=2")
    _, _, w, h = x.geometry(game.wid)
    check(w == 2 * 573, f"the window is {w} pixels wide at scale 2, not {2 * 573}")
    shot = x.screenshot()
    check(game.states(shot) == ALL_FRESH, f"cells at scale 2: {game.states(shot)}")
    for n in (1, 10, 35, 41, 80):
        cx, cy, cw, ch = game.cell_rect(n)
        # The left border: two black columns, then the white inside; likewise the top.
        for dy in (cw // 3, cw // 2):
            row = [shot.pixel(cx + i, cy + dy) for i in range(3)]
            check(
                row[0] == (0, 0, 0) and row[1] == (0, 0, 0) and row[2] == (255, 255, 255),
                f"cell {n}'s left border at scale 2 is {row}, not two black pixels",
            )
        col = [shot.pixel(cx + cw // 2, cy + i) for i in range(3)]
        check(
            col[0] == (0, 0, 0) and col[1] == (0, 0, 0) and col[2] == (255, 255, 255),
            f"cell {n}'s top border at scale 2 is {col}",
        )
    # The board's caption in the band between the blocks, centred on the board.
    board_x, board_y = game.on_board(0, 0)
    band = (board_x, game.on_board(0, 104)[1], 285 * 2, 40 * 2)
    caption = _ink_box(shot, band, (128, 0, 0))
    check(caption is not None, "no maroon caption in the board's band at scale 2")
    centre = (caption[0] + caption[2]) / 2
    board_centre = game.on_window(136 + 289 / 2, 0)[0]
    check(
        abs(centre - board_centre) <= 6,
        f"the board caption is centred at {centre}, the board at {board_centre}",
    )
    check(caption[2] - caption[0] >= 2 * 150, f"the board caption is {caption} at scale 2")
    # The stake line, red on aqua, centred in its box.
    stake_rect = game.rect("LWinLoss")
    stake = _ink_box(shot, stake_rect, (255, 0, 0))
    check(stake is not None, "no stake line at scale 2")
    stake_centre = ((stake[0] + stake[2]) / 2, (stake[1] + stake[3]) / 2)
    box_centre = (stake_rect[0] + stake_rect[2] / 2, stake_rect[1] + stake_rect[3] / 2)
    check(
        abs(stake_centre[0] - box_centre[0]) <= 8 and abs(stake_centre[1] - box_centre[1]) <= 6,
        f"the stake line is centred at {stake_centre}, its box at {box_centre}",
    )
    # "Chosen Numbers:" in yellow at the top left of Game 1's list.
    chosen_rect = game.rect("LChosenA")
    chosen = _ink_box(shot, chosen_rect, (255, 255, 0))
    check(
        chosen is not None
        and chosen[1] - chosen_rect[1] <= 2 * 6
        and chosen[0] - chosen_rect[0] <= 2 * 6,
        f"Game 1's list caption is at {chosen}, its box at {chosen_rect}",
    )
    _snapshot(x, game, "scale-2")


def _snapshot(x, game, name):
    if game.artifacts:
        game.artifacts.mkdir(parents=True, exist_ok=True)
        x.save_png(game.artifacts / f"{name}.png")


# --- the same game as a Wayland client ------------------------------------------------------


def _wayland_log(x):
    return WaylandLog(x.log_of("zelvora"))


def _game_toplevel(log):
    toplevels = log.toplevels()
    check(toplevels, "the game made no xdg_toplevel")
    return toplevels[0][0]


def wayland_start(x, game):
    """The window under weston: its board, Qt's own title bar above it, and size hints that
    ask for one fixed size."""
    shot = x.screenshot()
    check(game.states(shot) == ALL_FRESH, f"cells at start: {game.states(shot)}")
    check(
        close_to(game.board_background(shot), OLIVE, 10),
        f"board is {game.board_background(shot)}, not olive",
    )
    left, top, right, bottom = game.frame()
    check(game.origin[1] - top >= 30 + 15, f"no title bar above the window (frame {top})")
    log = _wayland_log(x)
    toplevel = _game_toplevel(log)
    sizes = {
        kind: [
            m.group(1, 2)
            for m in log.requests(rf"xdg_toplevel@{toplevel}\.set_{kind}_size\((\d+), (\d+)\)")
        ]
        for kind in ("min", "max")
    }
    check(
        sizes["min"]
        and sizes["min"][-1] == sizes["max"][-1]
        and sizes["min"][-1][0] == str(CLIENT_W_OF_LAYOUT),
        f"the size hints do not pin the window: {sizes}",
    )
    check(
        log.requests(rf'xdg_toplevel@{toplevel}\.set_app_id\("zelvora"\)'),
        "the window does not name its desktop entry",
    )
    _snapshot(x, game, "wayland-start")


CLIENT_W_OF_LAYOUT = 573


def wayland_picks(x, game):
    """Picks show their marks; a repeated pick brings a message box that is a dialog of the
    game's window with a title bar of its own, and Return closes it."""
    pick(game, [7, 12])
    select_game_2(game)
    pick(game, [33])
    cells = game.cells()
    check(
        cells[7].shape == cells[12].shape and cells[7].shape != cells[33].shape,
        "the marks of Game 1 and Game 2 do not differ",
    )
    game.click_cell(12)
    toplevel = _game_toplevel(_wayland_log(x))

    def box():
        log = _wayland_log(x)
        return [
            t
            for t in log.toplevels()[1:]
            if log.requests(rf"xdg_toplevel@{t[0]}\.set_parent\(xdg_toplevel@{toplevel}\)")
        ]

    found = wait_for("a message box, transient for the game's window", box, 10)
    box_toplevel, box_surface = found[-1]

    def drawn_decorated():
        log = _wayland_log(x)
        mins = log.requests(rf"xdg_toplevel@{box_toplevel}\.set_min_size\((\d+), (\d+)\)")
        geometry = log.requests(
            rf"xdg_surface@{box_surface}\.set_window_geometry\(0, 0, (\d+), (\d+)\)"
        )
        return (mins and geometry) and (mins[-1], geometry[-1])

    mins, geometry = wait_for("the message box to be drawn", drawn_decorated, 10)
    # Its frame is larger than its content by Qt's title bar and borders.
    check(
        int(geometry.group(2)) >= int(mins.group(2)) + 30,
        f"the message box has no title bar: content {mins.group(1, 2)}, "
        f"frame {geometry.group(1, 2)}",
    )
    _snapshot(x, game, "wayland-message-box")
    x.key("Return")
    wait_for(
        "the message box to close",
        lambda: _wayland_log(x).requests(rf"xdg_toplevel@{box_toplevel}\.destroy\(\)"),
        10,
    )
    after = game.cells()
    check(after[12].shape == cells[12].shape, "a refused pick changed the marks")
    check(game.alive(), "the game died after the message box")


def wayland_fast_draw(x, game):
    """A whole draw at the fast end: 20 yellow cells, 60 dimmed, on the locked grey board;
    New Game brings back 80 white cells."""
    pick(game, [3, 14, 25, 36, 47])
    game.set_fast()
    game.click_control("btnPlay")
    shot = game.wait_for_states("the fast draw to end", {"drawn": 20, "dimmed": 60}, 20)
    check(
        close_to(game.board_background(shot), GRAY, 10),
        f"the board is {game.board_background(shot)} during the locked phase, not gray",
    )
    _snapshot(x, game, "wayland-fast-draw")
    game.click_control("btnClear")
    shot = game.wait_for_states("New Game to clear the board", ALL_FRESH, 10)
    check(close_to(game.board_background(shot), WHITE, 10), "the board is not white after New Game")


def _journal(path):
    if not path.exists():
        return []
    return [
        [urllib.parse.unquote(f) for f in line.split(" ")] for line in path.read_text().splitlines()
    ]


def journal_tree(bin_dir, tree):
    """A copy of the game's directory in which the viewer's test build, the only one that keeps
    a journal, stands in for the viewer."""
    tree.mkdir()
    for f in bin_dir.iterdir():
        if f.name == "zelvora" or f.suffix in (".hlp", ".png", ".wav"):
            shutil.copy2(f, tree / f.name)
    shutil.copy2(bin_dir / "zelvora-help-journal", tree / "zelvora-help")
    return tree


def _pixels_changed(before, after, step=4):
    """About how many pixels differ between two shots, counted on a grid of step pixels."""
    width, changed = after.width, 0
    for y in range(0, after.height, step):
        for x in range(0, width, step):
            i = 3 * (y * width + x)
            changed += before.data[i : i + 3] != after.data[i : i + 3]
    return changed * step * step


def wayland_help(x, game):
    """Help and Payout open the viewer, a window of its own that shows the document; Exit
    closes the game and the viewer quits."""
    journal = pathlib.Path(game.extra_env["ZELVORA_HELP_JOURNAL"])
    before = x.screenshot()
    for keys, name in (("alt+h", "Zelvora.hlp"), ("alt+t", "Payout.hlp")):
        game.key(keys)
        title = document_title(game, name)
        wait_for(
            f"the viewer to show {name}",
            lambda: any(
                e[:3] == ["contents", name, "ok"] and title in e[-1] for e in _journal(journal)
            ),
            30,
        )
        # A window sized for the room beside the game, at least 300 by 500 pixels, shows on
        # the screen, over the desktop or the game wherever weston put it.
        wait_for(
            "the viewer's window on the screen",
            lambda: _pixels_changed(before, x.screenshot()) > 150000,
            15,
        )
    viewers = game.viewer_pids()
    check(len(viewers) == 1, f"viewer processes: {viewers}")
    _snapshot(x, game, "wayland-help")
    game.key("alt+x")
    check(game.wait_closed(20) == 0, "zelvora did not exit cleanly")
    wait_for(
        "the viewer to quit",
        lambda: not pathlib.Path(f"/proc/{viewers[0]}").exists()
        or "zombie" in _proc_state(viewers[0]),
        20,
    )


def wayland_maximise(x, game):
    """Qt's title bar offers maximise; pressing it, even twice in a row, leaves the window
    where and as it was and working, and so does dragging its corner."""
    frame = game.frame()
    origin = game.origin
    for presses in (1, 2):
        before = len(_wayland_log(x).requests(r"\.set_maximized\(\)"))
        for _ in range(presses):
            x.click(*game.maximise_button())
        wait_for(
            "the compositor to maximise the window and put it back",
            lambda: len(_wayland_log(x).requests(r"\.unset_maximized\(\)")) >= before + 1,
            15,
        )
        wait_for(
            "the window back at its place and size",
            lambda: game.find_origin(x.screenshot()) == origin and game.frame() == frame,
            15,
        )
        check(game.alive(), "the game died after maximise")
    # The compositor did grant the maximised state, at a size the window does not have: the
    # case in which it drops a client that keeps its own size.
    log = _wayland_log(x)
    toplevel = _game_toplevel(log)
    sizes = [
        (int(m.group(1)), int(m.group(2)))
        for m in log.events(rf"xdg_toplevel@{toplevel}\.configure\((\d+), (\d+),")
    ]
    check(
        any(w > frame[2] - frame[0] for w, _ in sizes),
        f"the compositor never configured the window larger: {sizes}",
    )
    # Dragging the bottom-right corner outwards resizes nothing.
    left, top, right, bottom = frame
    x.drag((right - 1, bottom - 1), (right + 200, bottom + 150))
    time.sleep(0.5)
    check(
        game.frame() == frame and game.find_origin(x.screenshot()) == origin,
        f"dragging the corner changed the window: {game.frame()} != {frame}",
    )
    pick(game, [9, 10])
    check(game.states() == {"picked": 2, "fresh": 78}, f"after the picks: {game.states()}")
    _snapshot(x, game, "wayland-maximise")


def wayland_kiosk(x, game):
    """Weston's kiosk shell makes every window full-screen and keeps it so: the game asks back
    for its normal state once, takes no for an answer, and plays on whole at its own size."""
    toplevel = _game_toplevel(_wayland_log(x))

    def unset_requests():
        return len(_wayland_log(x).requests(rf"xdg_toplevel@{toplevel}\.unset_fullscreen\(\)"))

    wait_for(
        "the kiosk shell to make the window full-screen",
        lambda: _wayland_log(x).events(
            rf"xdg_toplevel@{toplevel}\.configure\(\d+, \d+, array\[8\]\)"
        ),
        20,
    )
    wait_for("the game to ask back for its normal state", lambda: unset_requests() >= 1, 20)
    # Time for any further asking to show.
    time.sleep(2)
    asked = unset_requests()
    check(asked <= 2, f"the game asked {asked} times to leave full screen")
    check(game.states() == ALL_FRESH, f"cells in the kiosk: {game.states()}")
    pick(game, [21, 22])
    time.sleep(1)
    again = len(_wayland_log(x).requests(rf"xdg_toplevel@{toplevel}\.unset_fullscreen\(\)"))
    check(again == asked, f"the game went on asking to leave full screen ({asked}, {again})")
    check(game.alive(), "the game died in the kiosk")
    _snapshot(x, game, "wayland-kiosk")


def wayland_exit_during_draw(x, game):
    """Exit in the middle of a draw: the draw runs to its end, then the window closes."""
    pick(game, [5, 15])
    close_during_draw(game, lambda: game.click_control("BitBtn1"), "Exit")


X11 = (XSession, GameWindow)
BARE_X11 = (BareXSession, GameWindow)
WAYLAND = (WaylandSession, WaylandGameWindow)
WAYLAND_KIOSK = (
    lambda name, screen: WaylandSession(name, shell="kiosk-shell.so"),
    WaylandGameWindow,
)
# The client's own record of what it told the compositor; only where no help viewer runs, as
# the viewer would write its record into the same output.
WAYLAND_DEBUG = {"WAYLAND_DEBUG": "client"}

# name: the scenario, its desktop, extra environment for the game, the scale it runs at, and
# optionally the screen's size.
SCENARIOS = {
    "installed": (scenario_installed, X11, {}, 1),
    "start": (scenario_start, X11, {}, 1),
    "picks": (scenario_picks, X11, {}, 1),
    "limit": (scenario_limit, X11, {}, 1),
    "help": (scenario_help, X11, {}, 1),
    "help-beside": (scenario_help_beside, X11, {}, 1),
    "help-beside-hd": (scenario_help_beside, X11, {}, 1, (1920, 1080)),
    **{
        f"help-readable-{w}x{h}": (scenario_help_readable, X11, {}, 1, (w, h))
        for w, h in READABLE_SCREENS
    },
    "centred": (scenario_centred, X11, {}, 1),
    "centred-1280x1024": (scenario_centred, X11, {}, 1, (1280, 1024)),
    "no-window-manager": (scenario_no_window_manager, BARE_X11, {}, 1),
    "viewer-descriptors": (scenario_viewer_descriptors, X11, {"PULSE_SERVER": SOUND_SERVER}, 1),
    "fast-draw": (scenario_fast_draw, X11, {}, 1),
    "reset": (scenario_reset, X11, {}, 1),
    "exit-during-draw": (scenario_exit_during_draw, X11, {}, 1),
    "maximise": (scenario_maximise, X11, {}, 1),
    "reveal-pace": (scenario_reveal_pace, X11, {}, 1),
    "close-during-draw": (scenario_close_during_draw, X11, {}, 1),
    "tab-order": (scenario_tab_order, X11, {}, 1),
    "board-keys": (scenario_board_keys, X11, {}, 1),
    "scale-2": (scenario_scale_2, X11, {"QT_SCALE_FACTOR": "2"}, 2),
    "wayland-start": (wayland_start, WAYLAND, WAYLAND_DEBUG, 1),
    "wayland-picks": (wayland_picks, WAYLAND, WAYLAND_DEBUG, 1),
    "wayland-fast-draw": (wayland_fast_draw, WAYLAND, {}, 1),
    "wayland-help": (wayland_help, WAYLAND, {"ZELVORA_HELP_JOURNAL": None}, 1),
    "wayland-maximise": (wayland_maximise, WAYLAND, WAYLAND_DEBUG, 1),
    "wayland-exit-during-draw": (wayland_exit_during_draw, WAYLAND, {}, 1),
    "wayland-kiosk": (wayland_kiosk, WAYLAND_KIOSK, WAYLAND_DEBUG, 1),
}


def main(argv):
    if len(argv) < 3 or argv[2] not in SCENARIOS:
        print(__doc__ + "\nscenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    bin_dir, name = argv[1], argv[2]
    artifacts = pathlib.Path(argv[3]) if len(argv) > 3 else None
    scenario, (session_class, window_class), env, scale, *size = SCENARIOS[name]
    screen = size[0] if size else (1600, 1200) if scale > 1 else None
    with session_class("zelvora-" + name, screen) as x:
        if None in env.values():
            bin_dir = journal_tree(pathlib.Path(bin_dir), x.tmp / "bin")
        env = {k: (str(x.tmp / "help-journal") if v is None else v) for k, v in env.items()}
        if env.get("PULSE_SERVER") is SOUND_SERVER:
            env["PULSE_SERVER"] = start_sound_server(x)
        game = window_class(x, bin_dir, scale=scale, env=env)
        game.artifacts = artifacts
        try:
            game.start()
            scenario(x, game)
        except Exception:
            traceback.print_exc()
            if artifacts:
                artifacts.mkdir(parents=True, exist_ok=True)
                try:
                    x.save_png(artifacts / f"{name}-failure.png")
                    print(f"screen saved to {artifacts / (name + '-failure.png')}", file=sys.stderr)
                except Exception as exc:
                    print(f"no screenshot of the failure: {exc}", file=sys.stderr)
            log = x.log_of("zelvora")
            if log:
                print("zelvora's output:\n" + log, file=sys.stderr)
            return 1
    print(f"{name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
