#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The installed game played once under Xvfb: it starts, opens its help, plays a draw, exits.

Usage: installed_game.py GAMES_DIR ARTIFACT_DIR [--chroot ROOT] [--paced]

GAMES_DIR holds the installed zelvora and zelvora-help (/usr/games). With --chroot the game
runs inside ROOT (GAMES_DIR is then the host's path to ROOT's games directory): it finds its
libraries, fonts and data there, and shows its window on this host's X display, reached
through the display's abstract socket. The autopkgtest of the Debian package runs this, as
does the check of a clean install. With --paced the draw is revealed at the starting pace
with the Sound box ticked, a beep per number, instead of at once. The screen is left in
ARTIFACT_DIR as installed-play.png.
"""

import os
import pathlib
import shutil
import sys
import traceback

from game_window import GameWindow
from xsession import E2EError, XSession, wait_for

PICKS = [5, 17, 28, 44, 63]


class ChrootGameWindow(GameWindow):
    """The game started inside a chroot, with a home and runtime folder of its own there."""

    def __init__(self, session, bin_dir, root):
        super().__init__(session, bin_dir)
        self.root = pathlib.Path(root)
        for folder, mode in (("run/zelvora-e2e", 0o700), ("root", 0o700)):
            (self.root / folder).mkdir(mode=mode, parents=True, exist_ok=True)

    def _spawn(self):
        inside = "/" + str(self.bin_dir.relative_to(self.root)) + "/zelvora"
        env = dict(self.x.env, HOME="/root", XDG_RUNTIME_DIR="/run/zelvora-e2e")
        env["PATH"] = "/usr/games:/usr/bin:/bin"
        chroot = shutil.which("chroot", path="/usr/sbin:/usr/bin:/sbin:/bin")
        return self.x.spawn([chroot, str(self.root), inside], env=env)


def check(condition, message):
    if not condition:
        raise E2EError(message)


def play(x, game, paced):
    # Help from the menu bar: the viewer installed beside the game shows Zelvora.hlp.
    game.key("alt+h")
    viewer = wait_for("the help viewer", game.viewer_windows, 30)
    exe = pathlib.Path(os.readlink(f"/proc/{viewer[0][1]}/exe"))
    check(
        exe.parent.resolve() == game.bin_dir.resolve(),
        f"the game started {exe}, not the viewer installed beside it",
    )
    game.park_viewer(viewer[0][0])
    game.focus()
    for n in PICKS:
        game.click_cell(n)
        wait_for(
            f"a red mark on cell {n}",
            lambda: game.read_cell(x.screenshot(), n).state == "picked",
            10,
        )
    # One whole draw: 20 numbers drawn, the other 60 dimmed. At the fast end it shows at once
    # (and the Sound box unticks); paced, it takes 20 reveals of 0.8 s with a beep each.
    if not paced:
        game.set_fast()
    game.click_control("btnPlay")
    game.wait_for_states("the draw to end", {"drawn": 20, "dimmed": 60}, 30 + 20 * paced)
    x.save_png(game.artifacts / "installed-play.png")
    game.focus()
    game.click_control("BitBtn1")
    rc = game.wait_closed(20)
    check(rc == 0, f"the installed game exited with {rc}")
    wait_for("the viewer to quit", lambda: not game.viewer_windows(), 20)


def main(argv):
    args = argv[1:]
    root = None
    paced = "--paced" in args
    if paced:
        args.remove("--paced")
    if "--chroot" in args:
        at = args.index("--chroot")
        root = args[at + 1]
        del args[at : at + 2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, artifacts = pathlib.Path(args[0]), pathlib.Path(args[1])
    artifacts.mkdir(parents=True, exist_ok=True)
    with XSession("zelvora-installed") as x:
        game = ChrootGameWindow(x, bin_dir, root) if root else GameWindow(x, bin_dir)
        game.artifacts = artifacts
        try:
            game.start()
            play(x, game, paced)
        except Exception:
            traceback.print_exc()
            try:
                x.save_png(artifacts / "installed-play-failure.png")
            except Exception as exc:
                print(f"no screenshot of the failure: {exc}", file=sys.stderr)
            print(
                "zelvora's output:\n" + (x.log_of("zelvora") or x.log_of("chroot")), file=sys.stderr
            )
            return 1
        log = x.log_of("chroot" if root else "zelvora") or ""
    # Without canberra's PulseAudio backend each sound falls to ALSA, which prints eight lines
    # of errors per sound where there is no sound device.
    alsa = [line for line in log.splitlines() if "ALSA" in line]
    print(
        f"installed game: started, opened its help, played a draw and exited; "
        f"{len(log.splitlines())} lines on its standard error, {len(alsa)} of them from ALSA"
    )
    if alsa:
        print("the game's sounds fill standard error:\n" + "\n".join(alsa[:8]), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
