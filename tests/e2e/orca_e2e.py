#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end with Orca itself: what a blind player hears while playing the real game.

Usage: orca_e2e.py BIN_DIR CASE [ARTIFACT_DIR]
CASE is one of: bet (the bet box on focus and its changes), draw (each drawn number as it
shows, then the summary), mid-draw-slow and mid-draw-default (Where Am I answered within a
second in a draw, at the slider's slow end and at the starting pace), board (F6, arrows and
Space on the board), help (the help viewer read with the arrows and Tab).
Runs Debian's Orca on a private display, session bus, accessibility bus, speech-dispatcher
and sound server (orca_session.py), drives the game with the keyboard as a blind player
does (xdotool), and asserts on the utterances in Orca's debug log. What the game really did
is read from its window (screenshots), never from what it says about itself. On a failure
Orca's log and a screenshot are kept in ARTIFACT_DIR, and the error lists what Orca said.
"""

import html
import pathlib
import re
import sys
import time
import traceback

from accessibility_bus import AccessibilityBus
from game_window import GameWindow
from orca_session import OrcaSession
from xsession import E2EError, XSession, wait_for

TIMEOUT = 60  # generous: a loaded machine is slow, but it gets there
STAKE_AT_START = 1000
# The bound on Orca's answer to a key pressed in the middle of a draw, beyond the pause it was
# pressed in: on X11 a key reaches Orca through the focused program's accessibility bridge,
# which sees it only when the window next handles input, and a pause holds the player's input
# to its end. While the pause slept on the window's thread the same key took more than 10 s.
ANSWER_MARGIN_S = 0.5
# Orca's "Where Am I" in its desktop layout: it asks the game about the focused control, so
# it is answered only when the game answers the accessibility bus.
WHERE_AM_I = "KP_Enter"


def check(condition, message):
    if not condition:
        raise E2EError(message)


# --- what a drawn number sounds like -----------------------------------------------------------

# One revealed number: "23, hit on card A", "23, hit on card B" or "58"; a fast draw gathers
# several into one utterance, separated by "; ". Orca may end an utterance with a full stop.
_NUMBER = re.compile(r"(\d{1,2})(?:, hit on card ([AB]))?")


def numbers_in(utterance):
    """The revealed numbers an utterance tells, as (number, card or None), or None when the
    utterance is something else."""
    parts = utterance.strip().rstrip(".").split("; ")
    found = []
    for part in parts:
        m = _NUMBER.fullmatch(part.strip())
        if m is None:
            return None
        found.append((int(m.group(1)), m.group(2)))
    return found


_SUMMARY = re.compile(r"Game \d Hit:|WON \$|STAKE \$|Deduct \$")


def is_draw_speech(utterance):
    """The draw telling its numbers or its summary, not an answer to the player."""
    return all(
        numbers_in(part) is not None or _SUMMARY.match(part.strip())
        for part in utterance.strip().rstrip(".").split("; ")
    )


def spoken_numbers(utterances):
    return [told for said in utterances for told in (numbers_in(said) or [])]


# --- the session every case starts from ----------------------------------------------------------


class Player:
    """The game's window with Orca listening, announced and with the focus on New Game."""

    def __init__(self, x, orca, bin_dir):
        self.x, self.orca, self.bin_dir = x, orca, bin_dir
        self.game = None
        self.board_at = 1  # F6 takes the focus to the cell visited last, at first 1

    def start(self):
        mark = self.orca.wait_ready()
        self.game = GameWindow(self.x, self.bin_dir).start()
        # The window may have taken the focus before the game's accessibility bridge was up,
        # and then Orca never heard of it: take the focus away and give it back once it is.
        self.orca.wait_for_application("zelvora")
        self.x.run(["xdotool", "windowminimize", "--sync", self.game.wid])
        self.x.activate(self.game.wid)
        self.orca.wait_for_speech(r"^New Game push button", since=mark)
        return self

    def said(self, since):
        return self.orca.speech_since(since)

    def key(self, *keys):
        """Keys to whatever window has the focus, as a player types them; returns a mark of
        Orca's log taken just before."""
        mark = self.orca.mark()
        self.x.key(*keys)
        return mark

    def wait_speech(self, pattern, since, timeout=TIMEOUT):
        return self.orca.wait_for_speech(pattern, since=since, timeout=timeout)

    def wait_joined(self, pattern, since, timeout=TIMEOUT):
        """Waits until what Orca said since the mark, joined by blanks, matches the pattern:
        Orca speaks a control's name, role and value as one utterance or several."""

        def heard():
            joined = " ".join(self.said(since))
            return joined if re.search(pattern, joined) else None

        try:
            return wait_for(f"Orca to say {pattern!r}", heard, timeout)
        except E2EError as exc:
            raise E2EError(
                f"{exc}; it said {self.orca.speech_since(since, echoes=True)!r}"
            ) from None

    def wait_idle(self, quiet=0.5):
        """Waits until Orca's log has not grown for a while: Orca has done with the events
        and keys sent before, so what it does next is the answer to what comes next."""
        last, since = self.orca.mark(), time.monotonic()
        deadline = since + TIMEOUT
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise E2EError(f"Orca never fell quiet for {quiet:g} s within {TIMEOUT} s")
            time.sleep(0.05)
            now = self.orca.mark()
            if now != last:
                last, since = now, time.monotonic()

    def tab_to(self, name, most=12):
        """Tabs on until Orca follows the focus to an object of that name (a pattern);
        returns a mark at Orca's move there. Each Tab waits until Orca has followed it."""
        heard = []
        for _ in range(most):
            role, now, at = self.orca.wait_for_focus(self.key("Tab"))
            heard.append(f"{role} {now!r}: {self.said(at)!r}")
            if re.search(name, now):
                return at
        raise E2EError(f"{most} Tabs never reached {name!r}; Orca followed {heard}")

    def focus_on(self, name, since):
        """Waits until Orca has followed the focus to an object of that name (a pattern) after
        the mark, and spoken; returns a mark at the move."""

        def there():
            role, now, at = self.orca.wait_for_focus(since)
            return at if re.search(name, now) else None

        try:
            return wait_for(f"Orca to follow the focus to {name!r}", there, TIMEOUT)
        except E2EError as exc:
            raise E2EError(
                f"{exc}; it said {self.orca.speech_since(since, echoes=True)!r}"
            ) from None

    def pick_by_keys(self, numbers):
        """Picks numbers as a keyboard player does: F6 onto the board at the cell visited last,
        the arrows to each number, Space; Escape back. Each key waits until Orca has followed
        the focus, as a player waits to hear where they are, and each pick for its red mark."""
        self.focus_on(rf"^{self.board_at}$", self.key("F6"))
        for n in numbers:
            row, col = divmod(n - 1, 10)
            was_row, was_col = divmod(self.board_at - 1, 10)
            keys = (
                ["Down"] * (row - was_row)
                + ["Up"] * (was_row - row)
                + ["Right"] * (col - was_col)
                + ["Left"] * (was_col - col)
            )
            if keys:
                self.focus_on(rf"^{n}$", self.key(*keys))
            self.key("space")
            self.board_at = n
            wait_for(
                f"a red mark on cell {n}",
                lambda: self.game.read_cell(self.x.screenshot(), n).state == "picked",
                TIMEOUT,
            )
        self.focus_on(r"\D", self.key("Escape"))  # a control, not a number

    def drawn_order(self, shot, seen):
        """Adds the numbers that a screenshot newly shows as drawn, as one group: numbers that
        turned between two screenshots have no order between them."""
        shown = {n for n, cell in self.game.cells(shot).items() if cell.state == "drawn"}
        new = shown - set().union(set(), *seen)
        if new:
            seen.append(new)
        return sum(len(group) for group in seen)


# --- the cases ----------------------------------------------------------------------------------


def case_bet(p):
    """The bet box is spoken as it takes the focus, with its value, and so is each change."""
    at = p.tab_to(r"^Bet \$")
    # Its name first; its role and value in the order Orca gives them.
    focus = p.wait_joined(r"^Bet \$(?=.*\bspin button\b)(?=.* 1\b)", at)
    for key, value in (("Up", 2), ("Up", 3), ("Down", 2)):
        p.wait_speech(rf"^{value}\.?$", p.key(key))
    print(f"orca: the bet box was spoken as {focus!r}; Up, Up, Down spoken as 2, 3, 2")


CARD_A = [3, 17, 25, 38, 44]
CARD_B = [51, 66, 72]


def case_draw(p):
    """Every drawn number is spoken as it is revealed, in the order it shows, with the card it
    hits; the summary of the window's results follows at the end."""
    p.pick_by_keys(CARD_A)
    p.tab_to(r"^Game 2$")
    p.wait_speech(r"^Game 2: picks go on card B\b", p.key("space"))
    p.pick_by_keys(CARD_B)
    bet_cards = 3  # Play Game 3 is ticked at start: Game 1, Game 2 and both together
    p.tab_to(r"^Play$")
    mark = p.key("space")
    groups = []  # the drawn numbers as the window showed them, group by group
    first_spoken_at_count = None
    deadline = time.monotonic() + TIMEOUT
    while p.drawn_order(p.x.screenshot(), groups) < 20:
        if first_spoken_at_count is None and spoken_numbers(p.said(mark)):
            first_spoken_at_count = sum(len(g) for g in groups)
        if time.monotonic() > deadline:
            raise E2EError(
                f"the draw showed only {groups} within {TIMEOUT} s; Orca said " f"{p.said(mark)!r}"
            )
    if first_spoken_at_count is None and spoken_numbers(p.said(mark)):
        first_spoken_at_count = 20
    drawn = set().union(*groups)

    p.wait_speech(r"Game 1 Hit:", mark)
    utterances = p.said(mark)
    # The summary may share an utterance with the last numbers: what Orca said, part by part.
    parts = [part.strip().rstrip(".") for said in utterances for part in said.split("; ")]
    end = next(i for i, part in enumerate(parts) if part.startswith("Game 1 Hit:"))
    told = [told for part in parts[:end] for told in (numbers_in(part) or [])]
    summary = parts[end:]
    print(f"orca: the window showed {groups}; Orca told {told}")
    check(
        first_spoken_at_count is not None and first_spoken_at_count < 20,
        f"no drawn number was spoken before the draw's last number showed; Orca said "
        f"{utterances!r}",
    )
    unsaid = sorted(drawn - {n for n, _ in told})
    # Orca itself throws shown notifications away when it is over 50 events behind (its
    # "flood" pruning), as a machine loaded far beyond its cores can make it. A number it
    # received and then pruned was told; one it never received, or received and kept but did
    # not say, was not.
    log = p.orca.debug_log()

    def seen(what, n):
        # The notification of a draw's telling names n as one of its items, not as a pick.
        item = rf"{n}(?:, hit on card [AB])?"
        return re.search(
            rf"{what} object:state-changed:showing \[notification \| "
            rf"(?:[^\]]*; )?{item}(?:; [^\]]*)?\]",
            log,
        )

    pruned = [n for n in unsaid if seen("Queueing", n) and not seen("Dequeued", n)]
    if pruned and "Pruning event queue due to flood" in log:
        print(f"orca: {pruned} were received by Orca and pruned in its flood, not spoken")
        unsaid = [n for n in unsaid if n not in pruned]
    check(
        not unsaid and len(told) == len({n for n, _ in told}) and {n for n, _ in told} <= drawn,
        f"the numbers spoken before the summary, {[n for n, _ in told]}, are not the 20 "
        f"drawn, {sorted(drawn)}; Orca said {utterances!r}",
    )
    # In the order the window showed them.
    position = {n: i for i, group in enumerate(groups) for n in group}
    order = [position[n] for n, _ in told]
    check(
        order == sorted(order),
        f"the numbers were spoken out of the order they showed "
        f"({groups}): {[n for n, _ in told]}",
    )
    for n, card in told:
        wanted = "A" if n in CARD_A else "B" if n in CARD_B else None
        check(
            card == wanted,
            f"{n} was spoken as a hit on card {card}, not {wanted}; " f"Orca said {utterances!r}",
        )

    # The summary reads the window's own texts: the hit lines, the win and the stake.
    rest = "; ".join(summary)
    hits = [len(set(CARD_A) & drawn), len(set(CARD_B) & drawn), len(set(CARD_A + CARD_B) & drawn)]
    picks = [len(CARD_A), len(CARD_B), len(CARD_A) + len(CARD_B)]
    for game, (h, n) in enumerate(zip(hits, picks), start=1):
        check(
            re.search(rf"Game {game} Hit:\s+{h} Out of {n}\b", rest),
            f"the summary does not say 'Game {game} Hit:  {h} Out of {n}': it is {rest!r}",
        )
    won = re.search(r"WON \$\s*(\d+)", rest)
    check(won, f"the summary does not say what was won: it is {rest!r}")
    stake = STAKE_AT_START - bet_cards * 1 + int(won.group(1))
    check(
        re.search(rf"STAKE \$\s*{stake}\b", rest),
        f"the summary does not say the stake of ${stake}: it is {rest!r}",
    )
    print(f"orca: summary {rest!r}")


def mid_draw_answer(p, pace, pause_ms):
    """Plays a draw, and once it is under way presses Where Am I: Orca must have spoken its
    answer within the bound, timed from the key to the utterance in its log, while the draw
    still runs."""
    p.pick_by_keys([9])
    p.tab_to(r"^Play$")
    # Orca has caught up with the keys before (each arrow moved its focus): what is timed
    # is the answer in the draw, not Orca's own backlog from before it. During the draw it
    # is never quiet for long.
    p.wait_idle()
    mark = p.key("space")
    # Under way, and at the start of a pause, the worst moment: Orca has just told the first
    # number, which the game announces as it shows it, and the draw has 19 more to go.
    wait_for(
        "Orca to tell the draw's first number",
        lambda: any(is_draw_speech(said) for said in p.said(mark)),
        TIMEOUT,
        interval=0.01,
    )
    mark = p.orca.mark()
    sent, sent_at = time.monotonic(), time.time()
    p.x.key(WHERE_AM_I)
    deadline = sent + TIMEOUT
    answer = None
    while answer is None:
        answer = next((s for s in p.said(mark) if not is_draw_speech(s)), None)
        if time.monotonic() > deadline:
            raise E2EError(
                f"Orca did not answer {WHERE_AM_I} within {TIMEOUT} s in the middle "
                f"of a draw at {pace}; it said {p.said(mark)!r}"
            )
        time.sleep(0.01)
    took = time.monotonic() - sent
    shown = p.game.states().get("drawn", 0)
    # Where the time went: Orca stamps each key with the time it reached it, and on X11 a
    # key reaches Orca through the focused program's accessibility bridge.
    reached = re.search(
        rf"keyval_name=\({WHERE_AM_I}\)\s+.*?\s+time=([\d.]+)", p.orca.debug_log()[mark:], re.S
    )
    via = (
        f"; the key reached Orca {float(reached.group(1)) - sent_at:.2f} s after it was sent"
        if reached
        else ""
    )
    print(
        f"orca: {WHERE_AM_I} in a draw at {pace} answered in {took:.2f} s{via}: {answer!r} "
        f"(all: {p.said(mark)!r})"
    )
    bound = pause_ms / 1000 + ANSWER_MARGIN_S
    check(
        took <= bound,
        f"{WHERE_AM_I} in a draw at {pace} was answered after {took:.2f} s, more than "
        f"{bound:g} s{via}; Orca said {p.said(mark)!r}",
    )
    check(shown < 20, f"the draw had ended before Orca answered: {shown} numbers showed")


def case_mid_draw_slow(p):
    """A key in a draw at the slider's slow end, a second a pause: answered within the pause
    it was pressed in and half a second."""
    p.tab_to(r"^Speed\b")
    p.wait_speech(r"\b1000\b", p.key("End"))
    mid_draw_answer(p, "the slow end (1000 ms a pause)", 1000)


def case_mid_draw_default(p):
    """A key in a draw at the starting pace, 400 ms a pause: answered within the pause it was
    pressed in and half a second."""
    mid_draw_answer(p, "the starting pace (400 ms a pause)", 400)


def case_board(p):
    """F6 takes the focus onto the board, the arrows move over it, each cell spoken, and Space
    picks the cell, spoken as picked; the window shows the pick."""
    mark = p.key("F6")
    p.wait_speech(r"^1\b.*push button", mark)
    p.wait_speech(r"^not picked", mark)
    mark = p.key("Right")
    p.wait_speech(r"^2\b.*push button", mark)
    mark = p.key("Down")
    p.wait_speech(r"^12\b.*push button", mark)
    mark = p.key("space")
    wait_for(
        "a red mark on cell 12",
        lambda: p.game.read_cell(p.x.screenshot(), 12).state == "picked",
        TIMEOUT,
    )
    said = p.wait_speech(r"^12, picked on card A\b", mark)
    # Back to the control that had the focus.
    mark = p.key("Escape")
    p.wait_speech(r"^New Game push button", mark)
    print(f"orca: F6, Right, Down and Space: {said!r}")
    # After a command's accelerator the keys still go to the window, not the menu bar: F6
    # takes the focus back onto the board, at the cell visited last.
    p.wait_idle()
    mark = p.key("alt+2")
    p.wait_speech(r"^Game 2: picks go on card B\b", mark)
    p.wait_idle()
    mark = p.key("F6")
    p.wait_speech(r"^12\b.*push button", mark)
    print(f"orca: Alt+2 then F6: {p.said(mark)!r}")


def case_help(p):
    """Help opens the viewer from the menu's accelerator; its document is read line by line,
    and Tab reaches its links."""
    mark = p.key("alt+h")
    viewer = wait_for("the help viewer's window", lambda: p.game.viewer_windows(), TIMEOUT)
    wid = viewer[0][0]
    p.orca.wait_for_application("zelvora-help")
    lines = document_lines(p.bin_dir / "Zelvora.hlp")

    def bring_viewer_to_orca():
        # As with the game, a window shown before its bridge was up is announced only anew:
        # the focus goes to the game and back, each time waiting a while for Orca to follow
        # (without minimising: on a loaded machine openbox then kept the focus on the game).
        for window, said in ((p.game.wid, r"^Zelvora frame"), (wid, r"Help")):
            mark = p.orca.mark()
            p.x.activate(window)
            try:
                p.wait_speech(said, mark, timeout=10)
            except E2EError:
                pass

    bring_viewer_to_orca()
    p.wait_speech(r"\S", mark)
    heard = []
    for _ in range(6):
        mark = p.key("Down")
        try:
            said = p.wait_speech(r"\S", mark, timeout=10)
        except E2EError:
            # The programs tell Orca of their windows each on its own: on a busy machine the
            # game's word that it was active can reach Orca after the viewer took the focus,
            # and Orca then ignores the viewer. Shown again, the viewer is Orca's once more.
            heard.append(None)
            bring_viewer_to_orca()
            continue
        heard.append(said)
        if normalise(said) and any(normalise(said) in line for line in lines):
            print(f"orca: Down in the help viewer read {said!r}")
            break
    else:
        raise E2EError(
            f"Down in the help viewer never read a line of the help document; "
            f"Orca said {heard!r}"
        )
    # Tab goes to the links of the document, each spoken with its text.
    links = [
        normalise(html.unescape(re.sub(r"<[^>]+>", " ", t)))
        for t in re.findall(
            r"(?is)<a\s[^>]*href=[^>]*>(.*?)</a>", (p.bin_dir / "Zelvora.hlp").read_text()
        )
    ]
    pattern = "|".join(re.escape(link) for link in links if link)
    mark = p.key("Tab")
    said = p.wait_speech(rf"^(?:{pattern})\b", mark)
    print(f"orca: Tab in the help viewer read {said!r} (all: {p.said(mark)!r})")


def normalise(text):
    return re.sub(r"\s+", " ", text).strip().rstrip(".").strip()


def document_lines(path):
    """The help document's text, a block at a time, as a reader would see it."""
    text = pathlib.Path(path).read_text(errors="replace")
    text = re.sub(r"(?is)<(head|style|script)\b.*?</\1>", " ", text)
    blocks = re.split(r"(?i)<(?:p|br|h\d|li|tr|div|table|ul|ol|dt|dd)\b[^>]*>", text)
    return [
        normalise(html.unescape(re.sub(r"<[^>]+>", " ", b)))
        for b in blocks
        if normalise(html.unescape(re.sub(r"<[^>]+>", " ", b)))
    ]


CASES = {
    "bet": case_bet,
    "draw": case_draw,
    "mid-draw-slow": case_mid_draw_slow,
    "mid-draw-default": case_mid_draw_default,
    "board": case_board,
    "help": case_help,
}


def main(argv):
    if len(argv) < 3 or argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = pathlib.Path(argv[1])
    name = argv[2]
    artifacts = pathlib.Path(argv[3]) if len(argv) > 3 else None
    with XSession(f"zelvora-orca-{name}") as x, AccessibilityBus(x) as bus, OrcaSession(
        x, bus
    ) as orca:
        failed = False
        try:
            CASES[name](Player(x, orca, bin_dir).start())
        except Exception:
            failed = True
            traceback.print_exc()
            print(
                "Orca said, all along:\n  " + "\n  ".join(orca.speech_since(0, echoes=True)),
                file=sys.stderr,
            )
        if artifacts:
            # Orca's log either way: it shows how Orca took each event, also when it passed.
            artifacts.mkdir(parents=True, exist_ok=True)
            (artifacts / f"orca-{name}-debug.out").write_text(orca.debug_log())
            if failed:
                x.save_png(artifacts / f"orca-{name}-failure.png")
        if failed:
            return 1
    print(f"orca {name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
