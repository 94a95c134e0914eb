#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How long espeak-ng takes to say what the game tells a screen reader during a draw.

Usage: bench/speech_timing.py [ROUNDS]

Starts speech-dispatcher as the Orca tests do (tests/e2e/orca_session.py: the configuration
Debian installs, its own sound server with a null sink, so playback takes real time), speaks
each text the way Orca does at its defaults (message priority, rate 50, which is
speech-dispatcher's 2, and punctuation "most"), and reads from speech-dispatcher's own log when
each began and when its playback ended. Prints each
kind's time, then the constants of the model that ui/draw_commentary.h paces the telling by,
fitted to these times by least squares: a start and end, a word, a figure's gap, a comma and a
full stop inside a text.
"""

import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from orca_session import private_speech  # noqa: E402
from xsession import E2EError  # noqa: E402

# The kinds of text the game tells, as it words them.
TEXTS = [
    ("a number, one word", "80"),
    ("a number, one word", "5"),
    ("a number, two words", "23"),
    ("a number, two words", "67"),
    ("a hit", "23 hit A"),
    ("a hit", "44 hit B"),
    ("numbers gathered", "5 12 40"),
    ("numbers gathered", "5 12 40 61 77"),
    ("numbers and a hit", "31 45 51 hit B"),
    ("the summary, one game", "Hits 2, won 0, stake 999."),
    ("the summary, three games", "Hits 2 1 3, won 0, stake 997."),
    ("the summary, a win", "Hits 2 1 3, won 5, stake 1002."),
    ("the last numbers and the summary", "70 57, Hits 2 1 3, won 0, stake 997."),
    ("full stops", "Hits 2 1 3. Won 0. Stake 997."),
]


def words_of(figure):
    n, words = abs(int(figure)), 1 if int(figure) < 0 else 0
    if n >= 1000:
        words += words_of(n // 1000) + 1
        n %= 1000
        words += 1 if 0 < n < 100 else 0
    if n >= 100:
        words += 2 + (1 if n % 100 else 0)
        n %= 100
    if n:
        words += 1 if n <= 20 or n % 10 == 0 else 2
    return words or 1


def features(text):
    """[1, words, figures, commas, full stops] as ui/draw_commentary.cpp counts them."""
    tokens = text.split()
    words = figures = commas = stops = 0
    for k, token in enumerate(tokens):
        inside = k + 1 < len(tokens)
        while token and token[-1] in ",.":
            if inside:
                commas += token[-1] == ","
                stops += token[-1] == "."
            token = token[:-1]
        if token.lstrip("-").isdigit():
            words += words_of(token)
            figures += 1
        else:
            words += 1
    return [1, words, figures, commas, stops]


def least_squares(rows):
    n = len(rows[0][0])
    a = [[sum(r[0][i] * r[0][j] for r in rows) for j in range(n)] for i in range(n)]
    b = [sum(r[0][i] * r[1] for r in rows) for i in range(n)]
    m = [a[i] + [b[i]] for i in range(n)]
    for i in range(n):
        pivot = max(range(i, n), key=lambda r: abs(m[r][i]))
        m[i], m[pivot] = m[pivot], m[i]
        for r in range(n):
            if r != i and m[i][i]:
                f = m[r][i] / m[i][i]
                m[r] = [x - f * y for x, y in zip(m[r], m[i])]
    return [m[i][n] / m[i][i] if m[i][i] else 0.0 for i in range(n)]


def main(argv):
    rounds = int(argv[1]) if len(argv) > 1 else 3
    try:
        with private_speech("speech-timing") as (server, _, client):
            log = server.log

            def say(text):
                count = len(log.read())
                client.speak(text)
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline:
                    spoken = log.read()
                    if len(spoken) > count and spoken[-1].end is not None:
                        if spoken[-1].how != "heard":
                            raise RuntimeError(
                                f"{text!r} was not heard whole: {spoken[-1].describe()}"
                            )
                        return spoken[-1].end - spoken[-1].begin
                    time.sleep(0.02)
                raise RuntimeError(f"{text!r} was never heard to its end")

            say("warm up")  # the first message starts the synthesiser
            measured = {text: [] for _, text in TEXTS}
            for _ in range(rounds):
                for _, text in TEXTS:
                    measured[text].append(say(text))
    except E2EError as exc:
        print(exc, file=sys.stderr)
        return 2

    rows = []
    print(f"{'kind':34} {'text':40} heard (s)")
    for kind, text in TEXTS:
        times = sorted(measured[text])
        median = times[len(times) // 2]
        rows.append((features(text), median * 1000))
        print(f"{kind:34} {text!r:40} {median:.2f}  (of {', '.join(f'{t:.2f}' for t in times)})")
    u, w, f, c, s = least_squares(rows)
    print(
        f"\nfitted: UtteranceMs {u:.0f}, WordMs {w:.0f}, FigureMs {f:.0f}, CommaMs {c:.0f}, "
        f"FullStopMs {s:.0f}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
