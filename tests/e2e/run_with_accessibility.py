#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a program as a screen reader's desktop would see it: on a private X display with a
window manager, a private session bus and the accessibility bus switched on.

Usage: run_with_accessibility.py PROGRAM [ARGUMENTS...]
The program gets the session's environment (DISPLAY, DBUS_SESSION_BUS_ADDRESS, the xcb
platform) and its exit status is this script's. For in-process tests that need Qt's real
accessibility bridge to be active, which it never is on the offscreen platform.
"""

import sys

from accessibility_bus import AccessibilityBus
from process_guard import spawn
from xsession import XSession


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with XSession("zelvora-a11y") as x, AccessibilityBus(x):
        return spawn(argv[1:], env=x.env).wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
