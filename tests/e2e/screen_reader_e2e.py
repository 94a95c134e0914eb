#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end: a whole game played through AT-SPI alone, as a blind player's screen reader
plays it, in the real window under Xvfb with a private session bus and accessibility bus.

Usage: screen_reader_e2e.py BIN_DIR [ARTIFACT_DIR]
Runs with Debian's /usr/bin/python3, which has pyatspi. Nothing here looks at the screen or
moves the mouse: the test reads names, descriptions and texts, presses through actions, sets
values and listens to events, and fails when any of them is missing or wrong.
"""

import html
import os
import pathlib
import re
import sys
import traceback

from accessibility_bus import AccessibilityBus
from game_window import GameWindow
from xsession import E2EError, XSession, wait_for

CARD_A = [7, 12]
CARD_B = [33] + list(range(41, 53))  # with card A, the 15 numbers allowed
BET = 3
PACE_MS = 60  # below 300: the slider's rule turns the sound off
STAKE_AT_START = 1000
TIMEOUT = 60  # generous: a loaded machine answers slowly, but it answers


def play(bin_dir, artifacts):
    with XSession("zelvora-screen-reader") as x, AccessibilityBus(x) as bus:
        os.environ.update(bus.client_environment())
        # Only now: pyatspi connects to the accessibility bus when it is imported.
        try:
            import accessible_window as aw
        except ImportError as exc:
            raise E2EError(
                f"{exc}: run with Debian's /usr/bin/python3 and python3-pyatspi "
                "installed (tools/debian-packages.txt)"
            ) from None

        game = GameWindow(x, bin_dir).start()
        try:
            Session(aw, game).run()
        except Exception:
            traceback.print_exc()
            if artifacts:
                artifacts.mkdir(parents=True, exist_ok=True)
                x.save_png(artifacts / "screen-reader-failure.png")
            log = x.log_of("zelvora")
            if log:
                print("zelvora's output:\n" + log, file=sys.stderr)
            return 1
    print("screen-reader: passed")
    return 0


class Session:
    def __init__(self, aw, game):
        self.aw = aw
        self.game = game
        self.window = aw.AccessibleWindow(game.proc.pid)
        self.events = aw.Events(
            aw.DESCRIPTION_CHANGED, aw.NAME_CHANGED, aw.TEXT_CHANGED, aw.FOCUSED, aw.VALUE_CHANGED
        )
        self.check = aw.check

    def run(self):
        self.read_the_window_at_start()
        self.expect_whole_tree(self.window.frame, "the window")
        self.focus_the_bet_box()
        self.pick_the_cards()
        self.set_bet_and_pace()
        drawn = self.play_a_draw()
        self.read_the_results(drawn)
        self.new_game()
        self.read_the_help()
        self.exit()

    # --- the steps ------------------------------------------------------------------------

    def read_the_window_at_start(self):
        aw, w = self.aw, self.window
        self.caption, self.cells = w.board()
        self.texts = w.texts()
        self.expect_text("LWinLoss", "  STAKE: $ 1000")
        self.expect_text("LChosenA", "Chosen Numbers:")
        self.expect_text("LChosenB", "Chosen Numbers:")
        self.expect_text("LBet", "Bet $")
        self.expect_text("Label1", "Fast              Slow")
        for name in ("LPlaying", "Lhit", "LAHits", "LBHits", "LCHits"):
            self.expect_text(name, "")
        self.check(
            not aw.showing(self.texts["Lwon2"]) and not aw.showing(self.texts["Lwon"]),
            "the win pair shows at start",
        )
        self.check(
            self.caption.name == "Select KENO Numbers"
            and aw.text_of(self.caption) == "Select KENO Numbers",
            f"the board's caption reads {self.caption.name!r}",
        )
        for n, cell in self.cells.items():
            self.check(
                cell.description == "not picked",
                f"cell {n} is described as {cell.description!r} at start",
            )
        # Which card takes the picks: the other list is greyed, and says so.
        self.check(
            aw.sensitive(self.texts["LChosenA"]) and not aw.sensitive(self.texts["LChosenB"]),
            "at start Game 1's list should be enabled and Game 2's greyed",
        )

        self.buttons = {
            name: w.button(name)
            for name in ("New Game", "Play", "Exit", "Reset", "Game 1", "Game 2")
        }
        self.check(not aw.sensitive(self.buttons["Game 2"]), "Game 2 is usable at start")
        self.sound = w.control(aw.pyatspi.ROLE_CHECK_BOX, "Sound ")
        w.control(aw.pyatspi.ROLE_CHECK_BOX, "Play Game 3")
        self.bet = w.control(aw.pyatspi.ROLE_SPIN_BUTTON, "Bet $")
        self.check(self.bet.queryValue().currentValue == 1, "the bet does not read 1 at start")
        self.slider = w.control(aw.pyatspi.ROLE_SLIDER, "Speed")
        about = self.slider.description.lower()
        self.check(
            "fast" in about and "left" in about and "sound turns off" in about,
            f"the slider's description does not say which end is fast and that the "
            f"sound turns off there: {self.slider.description!r}",
        )
        self.menu = {item.name: item for item in aw.children(w.menu_bar)}
        self.check(sorted(self.menu) == ["Help", "Payout"], f"menu items: {sorted(self.menu)}")

    def focus_the_bet_box(self):
        """The bet box takes the focus as one spin button, found in the tree, and tells its
        value changes on itself: what a screen reader speaks as it reaches the box."""
        mark = len(self.events.log)
        self.bet.queryComponent().grabFocus()
        self.events.wait_for(
            "the bet box to tell it has the focus",
            lambda: any(e[2] == 1 for e in self.events.since(mark, self.aw.FOCUSED, self.bet)),
            TIMEOUT,
        )
        focused = [
            o
            for o in self.aw.walk(self.window.frame)
            if self.aw.pyatspi.STATE_FOCUSED in self.aw.states(o)
        ]
        self.check(focused == [self.bet], f"the focused objects are {focused}, not the bet box")
        index = self.bet.getIndexInParent()
        self.check(
            index >= 0 and self.bet.parent.getChildAtIndex(index) == self.bet,
            f"the focused bet box stands at index {index} in its parent",
        )
        self.bet.queryAction().doAction(self.action_index(self.bet, "Increase"))
        self.events.wait_for(
            "the bet box to tell its value 2",
            lambda: self.events.since(mark, self.aw.VALUE_CHANGED, self.bet)
            and self.bet.queryValue().currentValue == 2,
            TIMEOUT,
        )
        # Nothing else claims the focus meanwhile: the edit's text changes are the box's.
        self.check(
            not [
                e
                for e in self.events.since(mark, self.aw.FOCUSED)
                if e[2] == 1 and e[1] != self.bet
            ],
            "another object took the focus from the bet box",
        )

    @staticmethod
    def action_index(obj, name):
        action = obj.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            raise E2EError(f"the {obj.getRoleName()} {obj.name!r} offers {names}, no {name!r}")
        return names.index(name)

    def expect_whole_tree(self, root, what):
        broken = self.aw.broken_links(root)
        self.check(not broken, f"in {what}: " + "; ".join(broken))

    def pick_the_cards(self):
        for n in CARD_A:
            self.pick(n, "picked on card A")
        self.expect_text("LChosenA", "Chosen Numbers:" + "".join(f"  {n}" for n in CARD_A))
        self.expect_text("LPlaying", f"Playing 1/{len(CARD_A)}")
        # A number already picked is refused with a message box; the board stays as it was.
        self.refused(CARD_A[0], "Number Already Selected")
        self.check(
            self.cells[CARD_A[0]].description == "picked on card A",
            "the refused repeat changed its cell",
        )
        self.aw.press(self.buttons["Game 2"])
        self.events.wait_for(
            "Game 2's list to be enabled and Game 1's greyed",
            lambda: self.aw.sensitive(self.texts["LChosenB"])
            and not self.aw.sensitive(self.texts["LChosenA"]),
            TIMEOUT,
        )
        for n in CARD_B:
            self.pick(n, "picked on card B")
        self.expect_text("LChosenB", "Chosen Numbers:" + "".join(f"  {n}" for n in CARD_B))
        a, b = len(CARD_A), len(CARD_B)
        self.expect_text("LPlaying", f"Playing 1/{a}  1/{b}  1/{a + b}")
        # The card is full: a sixteenth number is refused too.
        self.refused(80, "You Have the MAXIMUM 15 numbers selected!")
        self.check(self.cells[80].description == "not picked", "the refused 80 was picked")

    def set_bet_and_pace(self):
        self.bet.queryValue().currentValue = BET
        self.events.wait_for(
            f"the bet to read {BET}", lambda: self.bet.queryValue().currentValue == BET, TIMEOUT
        )
        self.slider.queryValue().currentValue = PACE_MS
        self.events.wait_for(
            "the Sound box to untick at the fast pace",
            lambda: not self.aw.checked(self.sound),
            TIMEOUT,
        )

    def play_a_draw(self):
        """Presses Play and reads each drawn number as it is revealed: no cell is told as
        dimmed when the draw starts (that is a look of the whole board) but the one under the
        pointer, and a drawn one is told once as it turns. A cell left dimmed reads so as the
        reader reaches it."""
        mark = len(self.events.log)
        number_of = {cell.path: n for n, cell in self.cells.items()}
        drawn, dimmed = [], []
        seen = mark
        self.aw.press(self.buttons["Play"])

        def reveal():
            nonlocal seen
            new = self.events.log[seen:]
            seen += len(new)
            for kind, source, *_ in new:
                if kind != self.aw.DESCRIPTION_CHANGED or source.path not in number_of:
                    continue
                n = number_of[source.path]
                state = self.cells[n].description
                if state == "not drawn" and not dimmed:
                    dimmed.append(n)  # the cell under the pointer tells its dimming
                    continue
                self.check(
                    state == "drawn" and n not in drawn,
                    f"cell {n} was told in the draw and is described as {state!r}"
                    + (", told twice" if n in drawn else "")
                    + (f", after cell {dimmed[0]} was told dimmed" if dimmed else ""),
                )
                drawn.append(n)
            return len(drawn) == 20

        self.events.wait_for("the 20 drawn numbers, one by one", reveal, TIMEOUT)
        self.events.wait_for(
            "Play to be usable again at the end of the draw",
            lambda: self.aw.sensitive(self.buttons["Play"]),
            TIMEOUT,
        )
        # A cell left dimmed reads so once it is reached, here by the pointer: one whose state
        # the reader had read tells its change as the pointer enters it.
        for n, cell in self.cells.items():
            if n in drawn:
                self.check(
                    cell.description == "drawn", f"drawn cell {n} reads {cell.description!r}"
                )
                continue
            left, top, width, height = self.window.extents(cell)
            self.game.x.run(
                ["xdotool", "mousemove", "--sync", str(left + width // 2), str(top + height // 2)]
            )
            self.events.wait_for(
                f"cell {n}, reached by the pointer after the draw, to read 'not drawn'",
                lambda: cell.description == "not drawn",
                TIMEOUT,
            )
        self.check(self.caption.name == "K E N O", f"the locked board reads {self.caption.name!r}")
        self.check(
            self.events.since(mark, self.aw.NAME_CHANGED, self.caption),
            "the board's caption changed without telling",
        )
        # Told as they were revealed, not at the end: every drawn number came before the
        # draw's end wrote Game 1's hit line.
        log = self.events.log[mark:]
        end = next(
            (
                i
                for i, e in enumerate(log)
                if e[0].startswith(self.aw.TEXT_CHANGED) and e[1] is self.texts["LAHits"]
            ),
            None,
        )
        self.check(end is not None, "Game 1's hit line told no change at the draw's end")
        last_drawn = max(
            i
            for i, e in enumerate(log)
            if e[0] == self.aw.DESCRIPTION_CHANGED and e[1].path == self.cells[drawn[-1]].path
        )
        self.check(last_drawn < end, "the drawn numbers were told after the draw's end")
        return drawn

    def read_the_results(self, drawn):
        a, b = set(CARD_A), set(CARD_B)
        hits = [len(a & set(drawn)), len(b & set(drawn)), len((a | b) & set(drawn))]
        picks = [len(a), len(b), len(a | b)]
        for game, name in enumerate(("LAHits", "LBHits", "LCHits"), start=1):
            self.expect_text(name, f"Game {game} Hit:  {hits[game - 1]} Out of {picks[game - 1]}")
        self.expect_text("Lhit", f"Deduct ${BET} for EACH game")
        self.check(
            self.aw.showing(self.texts["Lwon2"]) and self.aw.showing(self.texts["Lwon"]),
            "the win pair is hidden after a draw with picks",
        )
        self.expect_text("Lwon2", "WON $")
        won = self.texts["Lwon"].name
        self.check(re.fullmatch(r"\d+", won) is not None, f"the win reads {won!r}")
        stake = STAKE_AT_START - 3 * BET + int(won)
        self.expect_text("LWinLoss", f"  STAKE ${stake}")
        print(f"drawn, as told: {drawn}; hits {hits} of {picks}; won {won}; stake {stake}")
        # Each of these changed during the draw, and said so.
        for name in ("LAHits", "LBHits", "LCHits", "Lhit", "LWinLoss"):
            self.check(
                self.events.since(0, self.aw.TEXT_CHANGED, self.texts[name]),
                f"{name} changed its text without telling",
            )

    def new_game(self):
        self.aw.press(self.buttons["New Game"])
        self.events.wait_for(
            "New Game to free every cell",
            lambda: all(c.description == "not picked" for c in self.cells.values()),
            TIMEOUT,
        )
        self.expect_text("LChosenA", "Chosen Numbers: ")
        self.expect_text("LChosenB", "Chosen Numbers: ")
        for name in ("LPlaying", "Lhit", "LAHits", "LBHits", "LCHits"):
            self.expect_text(name, "")
        self.check(
            self.caption.name == "Select KENO Numbers",
            f"after New Game the board reads {self.caption.name!r}",
        )
        self.check(not self.aw.showing(self.texts["Lwon"]), "the win shows after New Game")
        self.pick(5, "picked on card A")  # picking works again, on Game 1's card

    def read_the_help(self):
        """The help viewer's document is a text that a screen reader can read."""
        self.aw.press(self.menu["Help"])
        viewer = wait_for(
            "the help viewer on the accessibility bus", lambda: self.viewer_app(), TIMEOUT, 0.1
        )
        heading = first_heading(self.game.bin_dir / "Zelvora.hlp")

        def document():
            # The viewer builds its window meanwhile: what vanishes while it is read is retried.
            try:
                found = [o for o in self.aw.walk(viewer) if o.name == "Help text"]
                return found[0] if found and heading in self.aw.text_of(found[0]) else None
            except self.aw.GLib.Error:
                return None

        doc = self.events.wait_for(
            f"the document, with {heading!r}, in the viewer", document, TIMEOUT
        )
        # A text with a caret, read line by line, not a label read only as a whole.
        self.check(
            doc.getRole() == self.aw.pyatspi.ROLE_TEXT,
            f"the help document is a {doc.getRoleName()}",
        )
        self.check(
            self.aw.pyatspi.STATE_READ_ONLY in self.aw.states(doc)
            and self.aw.pyatspi.STATE_MULTI_LINE in self.aw.states(doc),
            "the help document is not a read-only multi-line text",
        )
        text = doc.queryText()
        line, start, end = text.getTextAtOffset(0, self.aw.pyatspi.TEXT_BOUNDARY_LINE_START)
        self.check(
            start == 0 and line.strip() == heading,
            f"the document's first line reads {line!r} ({start}-{end})",
        )
        frames = [c for c in self.aw.children(viewer) if c.getRole() != self.aw.pyatspi.ROLE_LABEL]
        for frame in frames:
            self.expect_whole_tree(frame, "the help viewer")

    def exit(self):
        self.aw.press(self.buttons["Exit"])
        wait_for("the game to exit", lambda: self.game.proc.poll() is not None, TIMEOUT, 0.1)
        self.check(
            self.game.proc.returncode == 0, f"zelvora exited with {self.game.proc.returncode}"
        )

    # --- helpers --------------------------------------------------------------------------

    def expect_text(self, name, wanted):
        """A text's name and its text both read what the window shows, once it has changed."""
        label = self.texts[name]
        try:
            self.events.wait_for(
                f"{name} to read {wanted!r}",
                lambda: label.name == wanted and self.aw.text_of(label) == wanted,
                TIMEOUT,
            )
        except E2EError as exc:
            raise E2EError(
                f"{exc}; it reads name {label.name!r}, " f"text {self.aw.text_of(label)!r}"
            ) from None

    def pick(self, n, wanted):
        """Presses a cell and waits until the cell tells its new state and reads it."""
        cell = self.cells[n]
        mark = len(self.events.log)
        self.aw.press(cell)
        self.events.wait_for(
            f"cell {n} to tell its change and read {wanted!r}",
            lambda: self.events.since(mark, self.aw.DESCRIPTION_CHANGED, cell)
            and cell.description == wanted,
            TIMEOUT,
        )

    def refused(self, n, message):
        """Presses a cell that must be refused, reads the message box and dismisses it with
        its OK button, as a player does who hears it."""
        self.aw.press(self.cells[n])
        alert = self.events.wait_for(
            f"a message box after pressing {n}",
            lambda: (self.window.alerts() or [None])[0],
            TIMEOUT,
        )
        self.check(alert.name == "zelvora", f"the message box is titled {alert.name!r}")
        texts = [
            o.name
            for o in self.aw.walk(alert)
            if o.getRole() == self.aw.pyatspi.ROLE_LABEL and self.aw.showing(o)
        ]
        self.check(texts == [message], f"the message box reads {texts}, not {message!r}")
        self.expect_whole_tree(alert, "the message box")
        ok = self.window.control(self.aw.pyatspi.ROLE_PUSH_BUTTON, "OK", under=alert)
        self.aw.press(ok)
        self.events.wait_for("the message box to close", lambda: not self.window.alerts(), TIMEOUT)

    def viewer_app(self):
        for app in self.aw.children(self.aw.pyatspi.Registry.getDesktop(0)):
            try:
                pid = app.get_process_id()
                exe = os.readlink(f"/proc/{pid}/exe")
            except Exception:
                continue
            if os.path.basename(exe) == "zelvora-help":
                return app
        return None


def first_heading(path):
    text = pathlib.Path(path).read_text(errors="replace")
    m = re.search(r"<h1[^>]*>(.*?)</h1>", text, re.S | re.I)
    if m is None:
        raise E2EError(f"{path} has no <h1>")
    return html.unescape(re.sub(r"<[^>]+>", "", m.group(1))).strip()


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    artifacts = pathlib.Path(argv[2]) if len(argv) > 2 else None
    return play(argv[1], artifacts)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
