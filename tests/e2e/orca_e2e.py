#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end with Orca itself: what the screen reader says about the game's real window.

Usage: orca_e2e.py BIN_DIR [ARTIFACT_DIR]
Runs Debian's Orca on a private display, session bus, accessibility bus, speech-dispatcher
and sound server (orca_session.py) and asserts on the utterances in Orca's debug log. On a
failure the log is kept in ARTIFACT_DIR.
"""

import pathlib
import sys
import traceback

from accessibility_bus import AccessibilityBus
from game_window import GameWindow
from orca_session import OrcaSession
from xsession import XSession


def window_title_spoken(x, orca, bin_dir):
    mark = orca.wait_ready()
    game = GameWindow(x, bin_dir).start()
    # The window may have taken the focus before the game's accessibility bridge was up, and
    # then Orca never heard of it: take the focus away and give it back once it is.
    orca.wait_for_application("zelvora")
    x.run(["xdotool", "windowminimize", "--sync", game.wid])
    x.activate(game.wid)
    said = orca.wait_for_speech(r"^Zelvora\b", since=mark)
    print(f"orca: the window was announced as {said!r}")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = pathlib.Path(argv[1])
    artifacts = pathlib.Path(argv[2]) if len(argv) > 2 else None
    with XSession("zelvora-orca") as x, AccessibilityBus(x) as bus, OrcaSession(x, bus) as orca:
        try:
            window_title_spoken(x, orca, bin_dir)
        except Exception:
            traceback.print_exc()
            if artifacts:
                artifacts.mkdir(parents=True, exist_ok=True)
                (artifacts / "orca-debug.out").write_text(orca.debug_log())
                x.save_png(artifacts / "orca-failure.png")
            return 1
    print("orca: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
