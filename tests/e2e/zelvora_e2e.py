#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests: the built game in a real X window, played with the mouse and keys.

Usage: zelvora_e2e.py BIN_DIR SCENARIO [ARTIFACT_DIR]
Each scenario starts its own display, window manager and game. On failure a screenshot of
the whole screen is left in ARTIFACT_DIR as SCENARIO-failure.png.
"""

import html
import os
import pathlib
import re
import sys
import time
import traceback

from game_window import GRAY, OLIVE, WHITE, GameWindow, close_to, is_yellow
from xsession import E2EError, XSession, wait_for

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
        wait_for(f"a red mark on cell {n}",
                 lambda: game.read_cell(game.x.screenshot(), n).state == "picked", timeout)


def has_yellow_text(game, name):
    return any(is_yellow(p) for p in game.region(name))


def select_game_2(game):
    """Game 2 takes the picks: its list turns from greyed to yellow, Game 1's the other way."""
    game.click_control("btnPlay2")
    wait_for("Game 2's list to show in yellow and Game 1's greyed",
             lambda: has_yellow_text(game, "LChosenB") and not has_yellow_text(game, "LChosenA"),
             10)


def dismiss_message_box(game, wid):
    title = game.x.run(["xdotool", "getwindowname", wid]).strip()
    # Message boxes carry the application's title: the program file's name, "zelvora".
    check(title == "zelvora", f"the message box is titled {title!r}")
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
    check("minimum size: 573 by" in hints and "maximum size: 573 by" in hints,
          f"the window can be resized:\n{hints}")
    actions = x.prop(game.wid, "_NET_WM_ALLOWED_ACTIONS")
    check("MAXIMIZE" not in actions, f"the window manager offers to maximise it: {actions}")
    check("_NET_WM_ACTION_MINIMIZE" in actions and "_NET_WM_ACTION_CLOSE" in actions,
          f"minimise or close is missing: {actions}")
    left, top, _, _ = x.geometry(game.wid)
    screen_w, screen_h = x.SCREEN
    centre = (left + w / 2, top + h / 2)
    check(abs(centre[0] - screen_w / 2) <= 20 and abs(centre[1] - screen_h / 2) <= 20,
          f"the window opened at {left},{top}, not in the centre of the screen")
    shot = x.screenshot()
    check(game.states(shot) == ALL_FRESH, f"cells at start: {game.states(shot)}")
    check(close_to(game.board_background(shot), OLIVE, 10),
          f"board is {game.board_background(shot)}, not olive")
    icon = x.prop(game.wid, "_NET_WM_ICON")
    check("Icon (16 x 16)" in icon and "Icon (32 x 32)" in icon,
          "the window carries no 16 and 32 pixel icon")
    # Both menu commands are there, Payout first.
    check(len(game.menu_bar_items(shot)) == 2, f"menu bar items: {game.menu_bar_items(shot)}")
    # Showing the window reads no image files and needs no networking: none of these is
    # loaded once it has painted.
    maps = pathlib.Path(f"/proc/{game.proc.pid}/maps").read_text()
    loaded = sorted({line.split()[-1] for line in maps.splitlines() if "/" in line.split()[-1]})
    unwanted = [path for path in loaded
                if "/imageformats/" in path or "/iconengines/" in path or "libQt6Network" in path]
    check(not unwanted, f"loaded at start-up: {unwanted}")


def scenario_picks(x, game):
    """Picks on both cards show A and B in red and grow the lists; a repeat is refused."""
    list_a, list_b = game.region("LChosenA"), game.region("LChosenB")
    check(has_yellow_text(game, "LChosenA") and not has_yellow_text(game, "LChosenB"),
          "at start Game 1's list should be yellow and Game 2's greyed")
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
    check(after[12].shape == a12.shape and after[33].shape == b33.shape,
          "a refused pick changed the marks")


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
    check((game.region("LChosenA"), game.region("LChosenB")) == lists,
          "a refused pick changed a list of chosen numbers")
    check(game.alive(), "the game died after the message box")


def document_title(game, name):
    """The <title> of a help document, found where the game finds it."""
    for folder in (game.bin_dir, game.bin_dir.parent / "share" / "zelvora"):
        path = folder / name
        if path.is_file():
            m = re.search(r"<title>(.*?)</title>", path.read_text(errors="replace"), re.S | re.I)
            check(m is not None, f"{path} has no <title>")
            return html.unescape(" ".join(m.group(1).split()))
    raise E2EError(f"{name} is neither in {game.bin_dir} nor in its share/zelvora")


def wait_viewer_showing(game, name, timeout=20):
    """Waits for a viewer window whose title carries the document's own title."""
    title = document_title(game, name)
    found = wait_for(f"the viewer to show {name} ({title!r})",
                     lambda: [w for w in game.viewer_windows() if title in w[2]], timeout)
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
    wait_for("the viewer's process to end", lambda: not pathlib.Path(f"/proc/{viewer_pid}").exists()
             or "zombie" in _proc_state(viewer_pid), 20)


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
    wait_for("the Sound box to untick at the fast end",
             lambda: game.region("CheckBox1") != sound_before, 10)
    start = time.monotonic()
    game.click_control("btnPlay")
    shot = game.wait_for_states("the fast draw to end", {"drawn": 20, "dimmed": 60}, 12)
    took = game.elapsed_since(start)
    # At the starting pace the reveal alone takes 20 * 0.8 s.
    check(took < 20 * STARTING_STEP_S * 0.6, f"the fast draw took {took:.1f} s")
    check(close_to(game.board_background(shot), GRAY, 10),
          f"the board is {game.board_background(shot)} during the locked phase, not gray")
    time.sleep(0.5)
    check(game.states() == {"drawn": 20, "dimmed": 60}, f"after the draw: {game.states()}")
    # The board is locked now: a click on a cell does nothing.
    game.click_cell(1)
    time.sleep(0.3)
    check(not game.other_windows_of_game(), "a click on the locked board opened a window")
    check(game.states() == {"drawn": 20, "dimmed": 60}, "a click changed the locked board")
    game.click_control("btnClear")
    shot = game.wait_for_states("New Game to clear the board", ALL_FRESH, 10)
    check(close_to(game.board_background(shot), WHITE, 10),
          f"the board is {game.board_background(shot)} after New Game, not white")
    pick(game, [40])  # picking works again


def scenario_reset(x, game):
    """Reset brings the stake line back to 1000 after a draw moved it; the cards stay."""
    game.click_control("btnReset")
    time.sleep(0.3)
    stake_1000 = wait_for("a steady stake line", lambda: _steady(game, "LWinLoss"), 5)
    pick(game, [10])  # one pick: the draw costs 1 and pays 0 or 3, never back to 1000
    game.set_fast()
    game.click_control("btnPlay")
    game.wait_for_states("the draw to end", {"drawn": 20, "dimmed": 60}, 12)
    wait_for("the stake line to change after the draw",
             lambda: game.region("LWinLoss") != stake_1000, 10)
    game.click_control("btnReset")
    wait_for("Reset to show the stake of 1000 again",
             lambda: game.region("LWinLoss") == stake_1000, 10)
    # The cards stay and the board stays locked: Play draws again with the same pick.
    check(close_to(game.board_background(), GRAY, 10), "Reset unlocked the board")
    game.click_control("btnPlay")
    wait_for("the second draw to charge the stake",
             lambda: game.region("LWinLoss") != stake_1000, 12)
    game.wait_for_states("the second draw to end", {"drawn": 20, "dimmed": 60}, 12)


def _steady(game, name):
    first = game.region(name)
    time.sleep(0.1)
    return first if game.region(name) == first else None


def scenario_exit_during_draw(x, game):
    """Exit in the middle of a draw: the draw runs to its end, then the window closes and
    the help viewer quits."""
    game.key("alt+h")
    viewer = wait_viewer_showing(game, "Zelvora.hlp")
    game.focus()
    pick(game, [5, 15])
    game.click_control("btnPlay")  # the starting pace: 0.8 s a number

    def drawn_count():
        return game.states().get("drawn", 0)

    wait_for("the first numbers of the draw", lambda: drawn_count() >= 2, 15, interval=0.1)
    at_exit = drawn_count()
    clicked = time.monotonic()
    game.click_control("BitBtn1")
    seen = [at_exit]
    while x.window_exists(game.wid):
        if time.monotonic() - clicked > 40:
            raise E2EError("the window did not close within 40 s of Exit")
        try:
            seen.append(drawn_count())
        except E2EError:
            break  # the window went while it was being read
        time.sleep(0.1)
    closed_after = time.monotonic() - clicked
    check(max(seen) > at_exit, f"no number was revealed after Exit (saw {seen})")
    # Every number still to come needs two pauses of at least 400 ms each.
    remaining = 20 - at_exit - 1
    check(closed_after >= remaining * STARTING_STEP_S * 0.95,
          f"the window closed {closed_after:.1f} s after Exit with {remaining}+ numbers to go")
    check(max(seen) >= 17, f"the window closed before the draw ended (last counts {seen[-5:]})")
    rc = game.wait_closed(20)
    check(rc == 0, f"zelvora exited with {rc}")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)
    del viewer


def scenario_installed(x, game):
    """The game started from an install prefix finds its own viewer and documents there."""
    check(game.bin_dir.name == "games", f"{game.bin_dir} is not an installed games directory")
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
    check(exe.parent.resolve() == game.bin_dir.resolve(),
          f"the game started {exe}, not the viewer installed beside it")
    game.key("alt+t")
    wait_viewer_showing(game, "Payout.hlp")
    game.focus()
    game.click_control("BitBtn1")
    check(game.wait_closed(20) == 0, "the installed game did not exit cleanly")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)


SCENARIOS = {
    "installed": scenario_installed,
    "start": scenario_start,
    "picks": scenario_picks,
    "limit": scenario_limit,
    "help": scenario_help,
    "fast-draw": scenario_fast_draw,
    "reset": scenario_reset,
    "exit-during-draw": scenario_exit_during_draw,
}


def main(argv):
    if len(argv) < 3 or argv[2] not in SCENARIOS:
        print(__doc__ + "\nscenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    bin_dir, name = argv[1], argv[2]
    artifacts = pathlib.Path(argv[3]) if len(argv) > 3 else None
    with XSession("zelvora-" + name) as x:
        game = GameWindow(x, bin_dir)
        game.artifacts = artifacts
        try:
            game.start()
            SCENARIOS[name](x, game)
        except Exception:
            traceback.print_exc()
            if artifacts:
                artifacts.mkdir(parents=True, exist_ok=True)
                try:
                    x.save_png(artifacts / f"{name}-failure.png")
                    print(f"screen saved to {artifacts / (name + '-failure.png')}",
                          file=sys.stderr)
                except Exception:
                    pass
            log = x.log_of("zelvora")
            if log:
                print("zelvora's output:\n" + log, file=sys.stderr)
            return 1
    print(f"{name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
