#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end with Orca itself: the pay table in the help viewer, as a blind player reads it.

Usage: orca_help_e2e.py BIN_DIR [ARTIFACT_DIR]
Opens how-to-play from the game's Help accelerator, Tabs to the link to the pay table (Orca
must call it a link), follows it with Return (Orca must say the new page's title), then reads
the pay table with Down alone: the cells of the whole table each with their row and column
headings, and the picture of the board by its alt text. Judged on the utterances in Orca's
debug log (orca_session.py). Orca's and speech-dispatcher's logs go to ARTIFACT_DIR, and on a
failure a screenshot too.
"""

import html
import pathlib
import re
import sys
import time
import traceback

from accessibility_bus import AccessibilityBus
from orca_session import OrcaSession, start_game_heard
from xsession import E2EError, XSession, wait_for

TIMEOUT = 60  # a loaded machine is slow, but it gets there
# What one Down says, at most: Orca speaks the line as soon as the caret has moved.
LINE_TIMEOUT = 10
# A data cell of the whole table: "6 marked, 4 hits, 4", or "nothing" where it pays none.
CELL = re.compile(r"^(\d+) marked, (\d+) hits?, (\d[\d,]*|nothing)\.?$")


class Reader:
    def __init__(self, x, orca, bin_dir):
        self.x, self.orca, self.bin_dir = x, orca, bin_dir
        self.game = None
        self.viewer = None

    def start(self):
        self.game = start_game_heard(self.x, self.orca, self.bin_dir)
        return self

    def key(self, *keys):
        mark = self.orca.mark()
        self.x.key(*keys)
        return mark

    def open_help(self):
        mark = self.key("alt+h")
        found = wait_for("the help viewer's window", self.game.viewer_windows, TIMEOUT)
        self.viewer = found[0][0]
        self.orca.wait_for_application("zelvora-help")
        # As with the game: the focus to the game and back, until Orca follows the viewer.
        for _ in range(3):
            for window, said in ((self.game.wid, r"^Zelvora frame"), (self.viewer, r"Help")):
                at = self.orca.mark()
                self.x.activate(window)
                try:
                    self.orca.wait_for_speech(said, at, timeout=LINE_TIMEOUT)
                except E2EError:
                    pass
            if self.press_until("Down", r"\S", most=1, quiet=True):
                return mark
        raise E2EError("Orca never followed the help viewer's window")

    def wait_quiet(self, quiet=0.4):
        """Waits until Orca's log has not grown for a while: it has done with the key."""
        last, since = self.orca.mark(), time.monotonic()
        deadline = since + TIMEOUT
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise E2EError(f"Orca never fell quiet for {quiet:g} s")
            time.sleep(0.05)
            now = self.orca.mark()
            if now != last:
                last, since = now, time.monotonic()

    def press_until(self, key, pattern, most, quiet=False, selected=False):
        """Presses the key until Orca answers one press with an utterance matching the
        pattern (with selected, one it then calls selected); returns it, and all Orca said
        along the way in self.heard."""
        self.heard = []
        for _ in range(most):
            mark = self.key(key)
            try:
                self.orca.wait_for_speech(r"\S", mark, timeout=LINE_TIMEOUT)
            except E2EError:
                self.heard.append(None)
                continue
            self.wait_quiet()
            said = self.orca.speech_since(mark)
            self.heard += said
            for i, s in enumerate(said):
                if re.search(pattern, s) and (not selected or said[i + 1 : i + 2] == ["selected"]):
                    return s
        if quiet:
            return None
        raise E2EError(f"{most} presses of {key} never made Orca say {pattern!r}: {self.heard!r}")


def alt_text(page):
    m = re.search(r'<img\b[^>]*\balt="([^"]+)"', page.read_text())
    if not m:
        raise E2EError(f"{page} has no picture with an alt text")
    return html.unescape(m.group(1))


def run(r):
    r.open_help()
    # Tab goes from link to link, each called a link; the pay table's is after the contents.
    link = r.press_until("Tab", r"^the pay table link$", most=12, selected=True)
    print(f"orca: Tab reached {link!r}")
    mark = r.key("Return")
    title = r.orca.wait_for_speech(r"Pay table and odds", mark, timeout=TIMEOUT)
    print(f"orca: following it said {r.orca.speech_since(mark)!r}")
    if "Pay table and odds" not in title:
        raise E2EError(f"the page switch said {title!r}")
    # Down reads on: the page's first link is called one too.
    said = r.press_until("Down", r"how to play link", most=8)
    print(f"orca: Down read {said!r}")
    # The whole table, its row headings down its first column.
    said = r.press_until("Down", r"^1 marked\.?$", most=60)
    print(f"orca: Down reached the whole table: {said!r}")
    # Into its second column; then Down reads each cell with both headings.
    for _ in range(2):
        r.press_until("Right", r"\S", most=1, quiet=True)
    cells = []
    for _ in range(4):
        said = r.press_until("Down", r"marked", most=1)
        m = CELL.match(said.strip())
        if not m:
            raise E2EError(f"a cell of the whole table was read as {said!r}: {r.heard!r}")
        cells.append(said)
    rows = [int(CELL.match(c.strip()).group(1)) for c in cells]
    if rows != list(range(rows[0], rows[0] + 4)) or CELL.match(cells[0].strip()).group(2) != "1":
        raise E2EError(f"Down in the table's second column read {cells!r}")
    print(f"orca: Down in the second column read {cells!r}")
    # Up again to the first row, where one number marked and hit pays a multiple.
    said = r.press_until("Up", r"^1 marked, 1 hit, \d", most=5)
    print(f"orca: Up read {said!r}")
    # The picture of the board, by its alt text.
    alt = alt_text(r.bin_dir / "Payout.hlp")
    said = r.press_until("Down", re.escape(alt), most=60)
    print(f"orca: the picture read {said!r}")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = pathlib.Path(argv[1])
    artifacts = pathlib.Path(argv[2]) if len(argv) > 2 else None
    with XSession("zelvora-orca-help-reading") as x, AccessibilityBus(x) as bus, OrcaSession(
        x, bus
    ) as orca:
        failed = False
        try:
            run(Reader(x, orca, bin_dir).start())
        except Exception:
            failed = True
            traceback.print_exc()
            print(
                "Orca said, all along:\n  " + "\n  ".join(orca.speech_since(0, echoes=True)),
                file=sys.stderr,
            )
        if artifacts:
            artifacts.mkdir(parents=True, exist_ok=True)
            orca.keep_logs(artifacts, "orca-help-reading")
            if failed:
                x.save_png(artifacts / "orca-help-reading-failure.png")
        if failed:
            return 1
    print("orca help reading: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
