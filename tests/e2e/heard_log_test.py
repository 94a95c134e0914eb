#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the Orca tests take as heard, read from speech-dispatcher's log (orca_session.py), on
pieces of real logs at level 5: the ways a message ends, the second speech-dispatcher's stamps
lose across a second's turn, and a log read while it is written.

Usage: heard_log_test.py
"""

import pathlib
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from orca_session import _HeardLog  # noqa: E402

DAY = "Sun Jan  3"


def line(clock, usec, text):
    return f"[{DAY} {clock} 2027 : {usec}] speechd:     {text}\n"


def at(clock, usec):
    return time.mktime(time.strptime(f"Jan 3 {clock} 2027", "%b %d %H:%M:%S %Y")) + usec / 1e6


def queued(clock, usec, text):
    return line(
        clock, usec, f'Queueing message |<speak><mark name="0:2"/>{text}</speak>| with priority 2'
    )


def incoming(clock, usec, text):
    return line(clock, usec, f'Incoming text: |<speak><mark name="0:2"/>{text}</speak>|')


def begin(clock, usec):
    return line(clock, usec, "Event from output module while speaking: |701 BEGIN") + "|\n"


def end(clock, usec):
    return line(clock, usec, "speak_queue playback thread got END from queue.")


def audio(clock, usec):
    return line(clock, usec, "speak_queue Sent to audio.")


class HeardLogTest(unittest.TestCase):
    def read(self, *pieces):
        """The log written piece by piece, read after each piece, as a test reads it."""
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp) / "speech-dispatcher.log"
            log = _HeardLog(path)
            with open(path, "w") as out:
                for piece in pieces:
                    out.write(piece)
                    out.flush()
                    log.read()
            return log

    def test_the_ways_a_message_ends(self):
        cases = [
            (
                "played to its end",
                [begin("11:00:50", 529611), audio("11:00:50", 700000), end("11:00:51", 61993)],
                ("heard", False, at("11:00:50", 529611), at("11:00:51", 61993)),
            ),
            (
                "cut while it played",
                [
                    begin("11:00:50", 529611),
                    line("11:00:50", 900000, "Cancel received from fd 23."),
                    line("11:00:50", 901000, "speak_queue playback thread detected stop."),
                ],
                ("cut", True, at("11:00:50", 529611), at("11:00:50", 901000)),
            ),
            (
                # The module answers the stop instead of beginning; the playback thread, which
                # never started on it, says nothing.
                "stopped before it began",
                [
                    line("11:00:50", 529000, "Cancel received from fd 23."),
                    line("11:00:50", 529903, "Event from output module while speaking: |703 STOP"),
                    "|\n",
                ],
                ("stopped before it began", True, None, at("11:00:50", 529903)),
            ),
        ]
        for name, events, (how, cancelled, began, ended) in cases:
            with self.subTest(name):
                log = self.read(
                    queued("11:00:50", 528538, "23 hit A"),
                    incoming("11:00:50", 528907, "23 hit A"),
                    *events,
                    queued("11:00:52", 100, "5."),
                    incoming("11:00:52", 200, "5."),
                    begin("11:00:52", 300),
                    end("11:00:53", 0),
                )
                first, second = log.spoken
                self.assertEqual(first.text, "23 hit A")
                self.assertEqual((first.how, first.cancelled), (how, cancelled))
                self.assertAlmostEqual(first.begin or 0, began or 0, places=5)
                self.assertAlmostEqual(first.end, ended, places=5)
                # The next message is its own, whatever became of the one before.
                self.assertEqual((second.text, second.how), ("5.", "heard"))
                self.assertAlmostEqual(second.begin, at("11:00:52", 300), places=5)

    def test_a_cancel_discards_the_queued_messages(self):
        log = self.read(
            queued("11:02:35", 100000, "Zelvora frame."),
            queued("11:02:35", 100010, "New Game push button."),
            line("11:02:35", 200000, "Cancel received from fd 23."),
            queued("11:02:35", 300000, "space"),
            incoming("11:02:35", 300100, "space"),
            begin("11:02:35", 300500),
            end("11:02:35", 700000),
        )
        self.assertEqual(
            [(u.text, u.how) for u in log.spoken],
            [
                ("Zelvora frame.", "discarded while queued"),
                ("New Game push button.", "discarded while queued"),
                ("space", "heard"),
            ],
        )
        self.assertEqual(log.spoken[0].begin, None)
        self.assertAlmostEqual(log.spoken[0].end, at("11:02:35", 200000), places=5)

    def test_a_stamp_a_second_early_is_read_a_second_later(self):
        # Real lines: the seconds come from time(), the microseconds from gettimeofday() just
        # after; past a second's turn time() still gives the second before. Read as written,
        # this message would have begun before it was sent and ended 0.28 s after it began.
        log = self.read(
            queued("11:08:51", 717000, "Play push button."),
            incoming("11:08:51", 717710, "Play push button."),
            begin("11:08:51", 720667),
            audio("11:08:52", 990000),
            end("11:08:52", 1915),  # written at 11:08:53.001915
            queued("11:08:52", 2100, "60."),
            incoming("11:08:52", 2372, "60."),
            begin("11:08:52", 3758),
            audio("11:08:53", 9000),  # the coarse clock has caught up
            end("11:08:53", 900000),
        )
        play, sixty = log.spoken
        self.assertAlmostEqual(play.end, at("11:08:53", 1915), places=5)
        self.assertAlmostEqual(sixty.sent, at("11:08:53", 2372), places=5)
        self.assertAlmostEqual(sixty.begin, at("11:08:53", 3758), places=5)
        self.assertAlmostEqual(sixty.end, at("11:08:53", 900000), places=5)

    def test_a_line_read_half_written_is_read_whole(self):
        text = incoming("11:00:50", 528907, "23 hit A")
        log = self.read(
            queued("11:00:50", 528538, "23 hit A"),
            text[:40],
            text[40:],
            begin("11:00:50", 529611)[:30],
            begin("11:00:50", 529611)[30:],
            end("11:00:51", 61993),
        )
        (only,) = log.spoken
        self.assertEqual((only.text, only.how), ("23 hit A", "heard"))
        self.assertAlmostEqual(only.begin, at("11:00:50", 529611), places=5)


if __name__ == "__main__":
    unittest.main()
