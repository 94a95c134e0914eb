#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the Orca tests take as heard is what was played: speech-dispatcher's log, as
orca_session.py reads it, against the sound its private server really played.

Usage: speech_audio_e2e.py [ARTIFACT_DIR]

Starts speech-dispatcher through the harness (SpeechServer), records its null sink's monitor
(parec), and speaks texts of the draw the way Orca does, now back to back, now after a silence
(the first speech after a silence is where a late sound device would show). Every message the
log tells as begun must sound from within a moment of its begin, and every sound must lie
within a message's begin and end. The log, the recording's sound spans and the messages go to
ARTIFACT_DIR.
"""

import math
import os
import pathlib
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

from orca_session import _clock_time, private_speech
from process_guard import spawn
from xsession import E2EError, wait_for

RATE = 8000  # enough to tell sound from silence
BLOCK_S = 0.01
LOUD = 200  # RMS of a 10 ms block of 16-bit samples: espeak-ng's speech is far above
GAP_S = 0.15  # espeak-ng's pauses inside a message (a comma) are shorter than the next message
# espeak-ng's audio starts 19 to 43 ms after the log's begin on this machine, idle or loaded;
# a loaded machine may take longer to read the recording than to write the log.
ONSET_S = (-0.05, 0.3)
TEXTS = ["59.", "42 hit A.", "53 21.", "Hits 2 1 3, won 0, stake 997."]


class Recording:
    """The monitor of the server's sink, as (time, RMS) per block. Times come from the count of
    samples read, placed by the read that came soonest after its samples were played."""

    def __init__(self, server, env):
        self.proc = spawn(
            [
                "parec",
                f"--server=unix:{server.folder / 'pulse' / 'native'}",
                "--device=speech.monitor",
                "--format=s16le",
                f"--rate={RATE}",
                "--channels=1",
                "--latency-msec=10",
            ],
            env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self.reads = []  # (time of the read, samples read by then, RMS of the block)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        size = int(RATE * BLOCK_S) * 2
        count = 0
        while True:
            block = self.proc.stdout.read(size)
            if len(block) < size:
                return
            now = time.time()
            count += size // 2
            samples = struct.unpack(f"<{size // 2}h", block)
            self.reads.append((now, count, math.sqrt(sum(x * x for x in samples) / len(samples))))

    def stop(self):
        os.killpg(self.proc.pid, signal.SIGTERM)
        self.proc.wait()
        self.thread.join(5)

    def spans(self):
        """(start, end) of each stretch of sound, pauses shorter than GAP_S inside."""
        if not self.reads:
            return []
        start = min(at - count / RATE for at, count, _ in self.reads)
        spans, on, last = [], None, None
        for _, count, rms in self.reads:
            t = start + count / RATE
            if rms >= LOUD:
                if on is None or t - last > GAP_S:
                    if on is not None:
                        spans.append((on, last))
                    on = t - BLOCK_S
                last = t
        if on is not None:
            spans.append((on, last))
        return spans


def run(artifacts):
    with private_speech("speech-audio") as (server, env, client):
        recording = Recording(server, env)
        try:
            wait_for("the recording to start", lambda: recording.reads, 30)
            for round in range(4):
                time.sleep(2.0 if round % 2 else 0.3)  # a silence, or next to none
                for text in TEXTS:
                    count = len(server.log.read())
                    client.speak(text)
                    wait_for(
                        f"{text!r} to be heard",
                        lambda: len(server.log.read()) > count and server.log.spoken[-1].end,
                        30,
                        interval=0.01,
                    )
            time.sleep(0.5)
        finally:
            recording.stop()
        spoken = server.log.read()
        spans = recording.spans()
        if artifacts:
            artifacts.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(server.log.path, artifacts / "speech-audio-speech-dispatcher.log")
            (artifacts / "speech-audio-heard.txt").write_text(
                "".join(u.describe() + "\n" for u in spoken)
                + "".join(f"sound {_clock_time(a)} to {_clock_time(b)}\n" for a, b in spans)
            )

    faults = []
    played = [u for u in spoken if u.begin is not None]
    if len(played) != 4 * len(TEXTS) or any(u.how != "heard" for u in played):
        faults.append(f"not every message was heard whole: {[u.describe() for u in spoken]}")
    onsets = []
    for u in played:
        # The sound that starts nearest the begin is the message's.
        first = min(spans, key=lambda s: abs(s[0] - u.begin), default=None)
        onset = None if first is None else first[0] - u.begin
        onsets.append(onset)
        if onset is None or not ONSET_S[0] <= onset <= ONSET_S[1]:
            sound = "none" if first is None else f"from {_clock_time(first[0])}"
            faults.append(f"{u.text!r} began in the log at {_clock_time(u.begin)}; sound {sound}")
    for a, b in spans:
        if not any(u.begin - 0.05 <= a and b <= u.end + 0.05 for u in played):
            faults.append(f"sound from {_clock_time(a)} to {_clock_time(b)} within no message")
    known = [x for x in onsets if x is not None]
    print(
        f"speech audio: {len(played)} messages, {len(spans)} stretches of sound; sound began "
        f"{min(known, default=0) * 1000:.0f} to {max(known, default=0) * 1000:.0f} ms after the "
        f"log's begin; {server.log.clock_repairs} log lines stamped a second early"
    )
    if faults:
        raise E2EError("; ".join(faults))


def main(argv):
    artifacts = pathlib.Path(argv[1]) if len(argv) > 1 else None
    run(artifacts)
    print("speech audio: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
