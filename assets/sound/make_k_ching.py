#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Synthesizes K-Ching.wav, the game's win sound: a cash register's "ka-ching".

"Ka": the drawer's mechanism, a low thump with a short burst of filtered noise and a second,
smaller latch click. "Ching": a small bell struck hard, a handful of inharmonic partials
(bell-like, not integer multiples) each decaying at its own rate, the higher ones faster, with
slightly detuned twins so the ring shimmers. Deterministic: the same file on every build.

Usage: make_k_ching.py OUTPUT.wav
"""

import math
import random
import struct
import sys
import wave

RATE = 44100
LENGTH_S = 0.9
PEAK = 0.89  # about -1 dBFS

# (ratio to the bell's fundamental, amplitude, decay time constant in seconds)
BELL_PARTIALS = [
    (1.000, 1.00, 0.30),
    (1.003, 0.45, 0.28),  # detuned twin: a slow beat
    (2.405, 0.60, 0.17),
    (2.410, 0.25, 0.16),
    (3.920, 0.42, 0.10),
    (5.404, 0.30, 0.065),
    (6.810, 0.18, 0.045),
    (8.930, 0.10, 0.030),
]
BELL_HZ = 1870.0
BELL_START_S = 0.085


def one_pole_lowpass(samples, cutoff_hz):
    a = math.exp(-2.0 * math.pi * cutoff_hz / RATE)
    out, y = [], 0.0
    for x in samples:
        y = (1.0 - a) * x + a * y
        out.append(y)
    return out


def clunk(n, rng):
    """The drawer: a thump at t=0 and a lighter latch click a little later."""
    out = [0.0] * n
    noise = [rng.uniform(-1.0, 1.0) for _ in range(n)]
    low = one_pole_lowpass(noise, 900.0)
    mid = one_pole_lowpass(noise, 3500.0)
    for i in range(n):
        t = i / RATE
        # The body of the thump: a falling low tone and dull noise, gone within ~40 ms.
        thump = 0.55 * math.sin(2 * math.pi * (140.0 - 400.0 * t) * t) * math.exp(-t / 0.018)
        dull = 1.6 * low[i] * math.exp(-t / 0.012)
        # The latch at 45 ms: a short, brighter click.
        tl = t - 0.045
        latch = 0.0
        if tl >= 0:
            latch = 0.9 * mid[i] * math.exp(-tl / 0.006) + 0.25 * math.sin(
                2 * math.pi * 620.0 * tl
            ) * math.exp(-tl / 0.010)
        out[i] = thump + dull + latch
    return out


def bell(n):
    out = [0.0] * n
    start = int(BELL_START_S * RATE)
    for i in range(start, n):
        t = (i - start) / RATE
        # A striker hits metal: a millisecond of attack, not a click.
        attack = min(1.0, t / 0.0015)
        s = 0.0
        for ratio, amp, tau in BELL_PARTIALS:
            s += amp * math.sin(2 * math.pi * BELL_HZ * ratio * t + ratio) * math.exp(-t / tau)
        out[i] = attack * s
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_k_ching.py OUTPUT.wav")
    n = int(LENGTH_S * RATE)
    rng = random.Random(20241)
    ka = clunk(n, rng)
    ching = bell(n)
    mix = [0.8 * a + 0.55 * b for a, b in zip(ka, ching)]
    # A short fade at the very end so the file never stops on a click.
    fade = int(0.04 * RATE)
    for i in range(fade):
        mix[n - 1 - i] *= i / fade
    peak = max(abs(x) for x in mix) or 1.0
    scale = PEAK / peak * 32767.0
    frames = b"".join(
        struct.pack("<h", max(-32768, min(32767, int(round(x * scale))))) for x in mix
    )
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
