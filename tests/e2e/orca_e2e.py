#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end with Orca itself: what a blind player hears while playing the real game.

Usage: orca_e2e.py BIN_DIR CASE [ARTIFACT_DIR]
CASE is one of: bet (the bet box on focus and its changes), speech (the draw as heard at
three paces, with keys, the status bar and Exit in a draw), mid-draw-slow and
mid-draw-default (Where Am I answered within a second in a draw, at the slider's slow end
and at the starting pace), where-am-i (the window, as Where Am I reads it, is described by
the stake and the cards), menu-dark (Alt used for a mnemonic as a draw starts or runs leaves
the menu bar dark), board (F6, arrows and Space on the board), help (the help viewer read
with the arrows and Tab).
Runs Debian's Orca on a private display, session bus, accessibility bus, speech-dispatcher
and sound server (orca_session.py), drives the game with the keyboard as a blind player
does (xdotool), and asserts on the utterances in Orca's debug log, or, for what is heard and
when, in speech-dispatcher's. What the game really did
is read from its window (screenshots), never from what it says about itself. Orca's and
speech-dispatcher's logs are kept in ARTIFACT_DIR (OrcaSession.keep_logs), and on a failure a
screenshot too; the error lists what Orca said.
"""

import html
import os
import pathlib
import re
import sys
import time
import traceback

from accessibility_bus import AccessibilityBus
from orca_session import OrcaSession, start_game_heard
from game_window import CLIENT_W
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


# --- the session every case starts from ----------------------------------------------------------


class Player:
    """The game's window with Orca listening, announced and with the focus on New Game."""

    def __init__(self, x, orca, bin_dir):
        self.x, self.orca, self.bin_dir = x, orca, bin_dir
        self.game = None
        self.board_at = 1  # F6 takes the focus to the cell visited last, at first 1

    def start(self):
        self.game = start_game_heard(self.x, self.orca, self.bin_dir)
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
        lambda: any(is_draw_utterance(said) for said in p.said(mark)),
        TIMEOUT,
        interval=0.01,
    )
    mark = p.orca.mark()
    sent, sent_at = time.monotonic(), time.time()
    p.x.key(WHERE_AM_I)
    deadline = sent + TIMEOUT
    answer = None
    while answer is None:
        answer = next((s for s in p.said(mark) if not is_draw_utterance(s)), None)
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
    p.wait_speech(r"^Game 2\. Picks go on card B\b", mark)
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


# --- what was heard, from speech-dispatcher's log ---------------------------------------------

# Orca's own words: an utterance with any of these is an answer to the player, not the draw.
_ANSWER_WORDS = {"push", "button", "frame", "slider", "check", "box", "bar", "panel", "alt"}
# Where a draw's summary begins: the window's words before, the spoken summary now.
_SUMMARY_WORDS = {"hits", "game", "won", "stake", "deduct", "not"}


def _tokens(text):
    text = re.sub(r"(?i)hit on card", "hit", text)
    return re.findall(r"[a-z]+|-?\d+", text.lower())


def is_draw_utterance(text):
    """The draw telling its numbers or its result, as heard (after speech-dispatcher's symbol
    processing: "; " is heard as "semi", ":" as "colon")."""
    tokens = _tokens(text)
    if not tokens or _ANSWER_WORDS & set(tokens):
        return False
    return tokens[0].lstrip("-").isdigit() or tokens[0] in _SUMMARY_WORDS | {"drawn"}


def heard_numbers(text):
    """The drawn numbers an utterance tells, with their cards, in order: "7 23 hit A" is 7 and 23
    on A. The summary's figures are not drawn numbers, up to its "Drawn" list."""
    found, in_summary = [], False
    tokens = _tokens(text)
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t in _SUMMARY_WORDS:
            in_summary = True
        elif t == "drawn":
            in_summary = False
        elif not in_summary and t == "hit" and i + 1 < len(tokens) and found:
            found[-1] = (found[-1][0], tokens[i + 1].upper())
            i += 1
        elif not in_summary and t.isdigit() and 1 <= int(t) <= 80:
            found.append((int(t), None))
        i += 1
    return found


def is_summary(text):
    return "stake" in _tokens(text)


class DrawHeard:
    """One draw, watched on the screen and heard through speech-dispatcher's log."""

    def __init__(self, p, pressed_at, before):
        self.p = p
        self.pressed_at = pressed_at
        self.before = before  # the numbers the board showed drawn before Play
        # number: when the first screenshot that showed it drawn was taken (the middle of the
        # call, which takes about a tenth of a second)
        self.shown_at = {}
        self.order = []

    def watch(self, actions=()):
        """Screenshots until all 20 show; each (seconds after Play, keys) is pressed then."""
        pending = sorted(actions)
        deadline = time.monotonic() + TIMEOUT * 2
        while len(self.shown_at) < 20:
            if time.monotonic() > deadline:
                raise E2EError(f"the draw showed only {self.order}")
            now = time.time()
            if pending and now - self.pressed_at >= pending[0][0]:
                self.p.x.key(*pending.pop(0)[1])
                continue
            asked = time.time()
            shot = self.p.x.screenshot()
            taken = (asked + time.time()) / 2
            if not self.p.game.alive():
                break
            drawn = {n for n, cell in self.p.game.cells(shot).items() if cell.state == "drawn"}
            if self.before and drawn >= self.before:
                continue  # the board of the draw before, not yet dimmed
            self.before = None
            for n in sorted(drawn):
                if n not in self.shown_at:
                    self.shown_at[n] = taken
                    self.order.append(n)
        return self

    def heard(self):
        return [u for u in self.p.orca.heard(self.pressed_at) if is_draw_utterance(u.text)]

    def wait_summary(self, timeout=30):
        """Waits for the summary to be heard, and then for silence; a summary never heard is
        for the figures to report."""
        try:
            self.p.orca.wait_heard(r"(?i)\bstake\b", self.pressed_at, timeout=timeout)
        except E2EError:
            pass
        self.p.orca.wait_silent(1.0)
        return self

    def figures(self):
        """Per number in reveal order, the lag of the first utterance telling it behind its
        showing; the summary's begin and end after the last number showed; the numbers never
        heard in an utterance that ran to its end."""
        heard = self.heard()
        lags = []
        for n in self.order:
            first = next((u for u in heard if n in [m for m, _ in heard_numbers(u.text)]), None)
            lags.append(None if first is None else first.begin - self.shown_at[n])
        last = max(self.shown_at.values()) if self.shown_at else self.pressed_at
        summary = next((u for u in heard if is_summary(u.text)), None)
        whole = {n for u in heard if not u.cancelled for n, _ in heard_numbers(u.text)}
        lost = [n for n in self.order if n not in whole]
        # What became of each message that told a number never heard whole, as
        # speech-dispatcher's log tells it: cut, stopped before it began, discarded unplayed.
        fates = {
            n: [
                u.describe()
                for u in self.p.orca.messages(self.pressed_at)
                if n in [m for m, _ in heard_numbers(u.text)]
            ]
            or ["no message to speech-dispatcher told it"]
            for n in lost
        }
        return {
            "lags": lags,
            "summary": None if summary is None else (summary.begin - last, summary.end - last),
            "summary_text": None if summary is None else summary.text,
            "summary_cut": summary is not None and summary.cancelled,
            "lost": lost,
            "fates": fates,
            "texts": [("x " if u.cancelled else "") + u.text for u in heard],
        }


def describe(name, f):
    lags = f["lags"]

    def lag(k):
        return "never" if k >= len(lags) or lags[k] is None else f"{lags[k]:.2f} s"

    known = [x for x in lags if x is not None]
    fates = "".join(f"; {n}: {' / '.join(why)}" for n, why in f["fates"].items())
    summary = (
        "never"
        if f["summary"] is None
        else f"{f['summary'][0]:.2f} s to {f['summary'][1]:.2f} s"
        + (" (cut)" if f["summary_cut"] else "")
    )
    return (
        f"orca {name}: lag 1st {lag(0)}, 8th {lag(7)}, 19th {lag(18)}, largest "
        f"{max(known):.2f} s; summary {summary} after the last number; "
        f"never heard whole: {f['lost']}{fates}; heard {f['texts']!r}"
        if known
        else f"orca {name}: no number heard; summary {summary}; heard {f['texts']!r}"
    )


def play_heard(p, actions=()):
    p.orca.wait_silent(0.5)
    before = {n for n, cell in p.game.cells(p.x.screenshot()).items() if cell.state == "drawn"}
    pressed = time.time()
    p.x.key("space")
    return DrawHeard(p, pressed, before).watch(actions)


class BusTraffic:
    """Every message on the accessibility bus, stamped (dbus-monitor), to count what a press of
    Play sets off between the game and Orca."""

    def __init__(self, p):
        self.proc = p.x.spawn(["dbus-monitor", "--address", p.orca.bus.a11y_address])
        self.log = p.x.tmp / "dbus-monitor.log"

    def count(self, start, end):
        """The messages between the times, and of them the signals: the events programs sent."""
        kinds = [
            (m.group(1), float(m.group(2)))
            for m in re.finditer(
                r"^(signal|method call|method return|error) time=([0-9.]+) ",
                self.log.read_text(errors="replace"),
                re.M,
            )
        ]
        within = [kind for kind, at in kinds if start <= at < end]
        return len(within), within.count("signal")


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


STATUS_BAR = ["Insert+KP_Enter", "Insert+KP_Enter"]  # Orca's desktop layout: twice
# What the telling keeps to at the starting pace, as heard. espeak-ng at Orca's default rate
# takes 0.7 to 1.2 s for a lone number and about 4 s for the summary (bench/speech_timing.py),
# about as long as the board's 0.8 s a number: numbers are gathered, and a few wait one step
# more (heard: at most 1.1 to 2.0 s); the last of them and the summary take 5 to 6 s (heard:
# ended 5.1 to 6.7 s after the last number showed). The bounds leave room for a loaded
# machine. Before the telling was paced by what was heard, the 19th number came 8 to 10 s late
# and the summary ended 23 s after the last.
MOST_LAG_S = 3.5
SUMMARY_END_S = 10.0


def case_speech(p):
    """The draw as heard, at the starting, fast and slow paces, with keys in a draw, the status
    bar on demand and Exit in a draw, all in one session: every number heard soon after it
    shows and told again when a key cut it, the summary soon after the last one and whole."""
    p.pick_by_keys(CARD_A)
    p.tab_to(r"^Game 2$")
    p.wait_speech(r"^Game 2\b", p.key("space"))
    p.pick_by_keys(CARD_B)
    p.tab_to(r"^Play$")
    failures, figures = [], {}

    def expect(condition, message):
        if not condition:
            failures.append(message)

    # The starting pace, no key; what Play sets off on the bus before the first number.
    traffic = BusTraffic(p)
    time.sleep(1.0)
    cpu_before = cpu_seconds(p.game.proc.pid)
    draw = play_heard(p)
    start = draw.wait_summary().figures()
    cpu = cpu_seconds(p.game.proc.pid) - cpu_before
    messages, events = traffic.count(draw.pressed_at, draw.pressed_at + 0.7)
    print(
        f"orca: Play set off {messages} messages on the accessibility bus in its first 0.7 s, "
        f"{events} of them events; the game used {cpu:.2f} s of CPU for the draw"
    )
    figures["starting"] = start
    print(describe("starting pace", start))
    drawn_lags = [x for x in start["lags"] if x is not None]
    expect(len(drawn_lags) == 20, f"numbers never heard at the starting pace: {start}")
    expect(
        drawn_lags and max(drawn_lags) <= MOST_LAG_S,
        f"a number was heard {max(drawn_lags or [0]):.2f} s after it showed",
    )
    expect(
        start["summary"] and start["summary"][1] <= SUMMARY_END_S,
        f"the summary ended {start['summary']} s after the last number",
    )
    expect(not start["lost"], f"numbers never heard whole: {start['lost']}: {start['fates']}")

    # Two keys in the middle of a draw: Where Am I at 5 s and at 11 s.
    keys = play_heard(p, [(5.0, [WHERE_AM_I]), (11.0, [WHERE_AM_I])]).wait_summary().figures()
    figures["keys"] = keys
    print(describe("two keys", keys))
    expect(not keys["lost"], f"numbers lost to two keys: {keys['lost']}")
    expect(keys["summary"] and not keys["summary_cut"], "the summary after two keys was cut")

    # The status bar on demand: the stake and the cards.
    since = time.time()
    p.x.key(*STATUS_BAR)
    try:
        status = p.orca.wait_heard(r"(?i)status ?bar", since, timeout=15).text
    except E2EError as exc:
        status = str(exc)
    print(f"orca: the status bar command said {status!r}")
    expect(
        re.search(r"(?i)stake -?\d+.*playing 5 on card a, 3 on card b, 8 on game 3", status),
        f"the status bar said {status!r}",
    )

    # A cell reached after the draws says its state now, not the one Orca read before them: F6
    # goes back to the cell picked last, read then as picked on card B.
    last = CARD_B[-1]
    wanted = "drawn" if p.game.read_cell(p.x.screenshot(), last).state == "drawn" else "not drawn"
    mark = p.key("F6")
    said = p.wait_joined(rf"^{last}\b.*push button.*\b(?:not drawn|drawn|picked on card B)\b", mark)
    print(f"orca: F6 after the draws said {said!r}")
    expect(
        ("not drawn" in said) == (wanted == "not drawn") and "picked" not in said,
        f"cell {last}, {wanted} on the screen, said {said!r}",
    )
    p.focus_on(r"^Play$", p.key("Escape"))

    # The fast end: the slider's Home unticks Sound, which is told.
    p.tab_to(r"^Speed\b")
    since = time.time()
    p.x.key("Home")
    try:
        p.orca.wait_heard(r"(?i)sound off", since, timeout=15)
    except E2EError as exc:
        expect(False, f"the slider's unticking of Sound was not told: {exc}")
    p.tab_to(r"^Play$")
    fast = play_heard(p).wait_summary().figures()
    figures["fast"] = fast
    print(describe("fast end", fast))
    expect(fast["summary"] and not fast["summary_cut"], f"the fast end's summary: {fast}")
    expect(not fast["lost"], f"numbers never heard at the fast end: {fast['lost']}")
    expect(
        fast["summary_text"] and re.search(r"(?i)hits .*won .*stake", fast["summary_text"]),
        f"the fast end's summary lacks the hits, the win or the stake: {fast['summary_text']!r}",
    )

    # The slow end, with Exit pressed after 30 s: the draw ends, its summary is heard whole,
    # and only then does the game go.
    p.tab_to(r"^Speed\b")
    p.x.key("End")
    p.tab_to(r"^Play$")
    slow_draw = play_heard(p, [(30.0, ["alt+x"])])
    p.game.wait_closed(TIMEOUT)
    closed = time.time()
    p.orca.wait_silent(1.0)
    slow = slow_draw.figures()
    figures["slow"] = slow
    print(describe("slow end, Exit after 30 s", slow))
    early = [x for x in slow["lags"][:12] if x is not None]
    # A second a pause leaves time for every number on its own.
    expect(len(early) == 12 and max(early) <= 1.5, f"at the slow end: {slow['lags']}")
    expect(
        slow["summary"] and not slow["summary_cut"],
        f"the summary of a draw ended by Exit was not heard whole: {slow}",
    )
    if slow["summary"]:
        ended = max(slow_draw.shown_at.values()) + slow["summary"][1]
        print(f"orca: the game closed {closed - ended:+.2f} s after its summary was heard")
    expect(not slow["lost"], f"numbers lost to Exit: {slow['lost']}")
    if failures:
        raise E2EError("; ".join(failures))


def window_heard_after_refusal(p, number):
    """Picks the number again from the board, so the game refuses it in a message box, and
    closes the box: Orca presents the window as it takes the focus back, its name and then its
    description, before the cell. Returns the description heard."""
    p.focus_on(rf"^{number}$", p.key("F6"))
    since = time.time()
    p.x.key("space")
    p.orca.wait_heard(r"^Number Already Selected", since)
    since = time.time()
    p.x.key("Return")
    p.orca.wait_heard(r"^Zelvora frame", since)
    heard = p.orca.wait_heard(r"^Stake ", since, timeout=20)
    print(
        f"orca: the window after the box: {[u.text for u in p.orca.heard(since)]!r}, its "
        f"description heard for {heard.end - heard.begin:.2f} s"
    )
    p.focus_on(r"\D", p.key("Escape"))
    return heard.text


def case_where_am_i(p):
    """The window, which Where Am I reads while it holds Orca's focus, is described by the
    stake and the cards as they are now, not as Orca read them first."""
    p.pick_by_keys([5])
    heard = window_heard_after_refusal(p, 5)
    check(heard == "Stake 1000. Playing 1 on card A.", f"the window was told as {heard!r}")
    p.pick_by_keys([6])
    heard = window_heard_after_refusal(p, 6)
    check(heard == "Stake 1000. Playing 2 on card A.", f"after a pick it was told as {heard!r}")


def watch_menu_bar(p, since, seconds):
    """Screenshots of the menu bar for a while after the time: how many showed it lit (any
    pixel unlike the dark bar before), and what was heard of its items."""
    x0, y0 = p.game.on_window(0, -p.game.menu_height)
    lit, shots = 0, 0
    end = since + seconds
    while time.time() < end and p.game.alive():
        shot = p.x.screenshot()
        if shot.region(x0, y0, CLIENT_W, p.game.menu_height) != p.dark_bar:
            if not p.game.shown():
                break  # the game closing, as Exit in a draw makes it at the draw's end
            lit += 1
        shots += 1
    heard = [u.text for u in p.orca.heard(since) if re.search(r"(?i)payout|help", u.text)]
    return lit, shots, heard


def case_menu_dark(p):
    """Alt used for a mnemonic as a draw starts or runs leaves the menu bar dark and silent:
    Alt+P from the board starts a draw, Alt+X in a draw ends the game after it. Alt alone
    still lights the bar and says its first item."""
    x0, y0 = p.game.on_window(0, -p.game.menu_height)
    p.pick_by_keys([5])
    p.focus_on(r"^5$", p.key("F6"))
    p.orca.wait_silent(0.5)
    p.dark_bar = p.x.screenshot().region(x0, y0, CLIENT_W, p.game.menu_height)
    failures = []
    since = time.time()
    p.x.key("alt+p")
    lit, shots, heard = watch_menu_bar(p, since, 8.0)
    print(f"orca: Alt+P from the board: the bar lit in {lit} of {shots} screenshots; heard {heard}")
    if lit or heard:
        failures.append(f"Alt+P from the board lit the bar in {lit} of {shots} shots, said {heard}")
    p.focus_on(r"^Play$", p.orca.mark())
    p.orca.wait_silent(1.0)

    since = time.time()
    p.x.key("alt")
    try:
        p.orca.wait_heard(r"^Payout", since, timeout=15)
        lit_alone = p.x.screenshot().region(x0, y0, CLIENT_W, p.game.menu_height) != p.dark_bar
    except E2EError:
        lit_alone = False
    print(f"orca: Alt alone lit the bar: {lit_alone}")
    if not lit_alone:
        failures.append("Alt alone did not light the bar and say Payout")
    p.focus_on(r"^Play$", p.key("Escape"))
    p.orca.wait_silent(1.0)

    since = time.time()
    p.x.key("space", "alt+x")
    lit, shots, heard = watch_menu_bar(p, since, 60.0)
    print(f"orca: Alt+X in a draw: the bar lit in {lit} of {shots} screenshots; heard {heard}")
    if lit or heard:
        failures.append(f"Alt+X in a draw lit the bar in {lit} of {shots} shots, said {heard}")
    p.game.wait_closed(TIMEOUT)
    if failures:
        raise E2EError("; ".join(failures))


CASES = {
    "where-am-i": case_where_am_i,
    "menu-dark": case_menu_dark,
    "bet": case_bet,
    "mid-draw-slow": case_mid_draw_slow,
    "mid-draw-default": case_mid_draw_default,
    "board": case_board,
    "help": case_help,
    "speech": case_speech,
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
            # The logs either way: how Orca took each event and what was heard, also when it
            # passed.
            artifacts.mkdir(parents=True, exist_ok=True)
            orca.keep_logs(artifacts, f"orca-{name}")
            if failed:
                x.save_png(artifacts / f"orca-{name}-failure.png")
        if failed:
            return 1
    print(f"orca {name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
