#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A panel as desktops have them: a dock window along the top or the bottom edge of the X
screen that reserves its height (a strut), so the window manager's work area leaves it out.

Usage: dock.py top|bottom HEIGHT
Runs until killed. Xlib through ctypes: Debian's Python has no X bindings of its own.
"""

import ctypes
import signal
import sys

PROP_MODE_REPLACE = 0
XA_ATOM, XA_CARDINAL = 4, 6


def main(argv):
    edge, height = argv[1], int(argv[2])
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    for name in ("XRootWindow", "XDisplayWidth", "XDisplayHeight", "XWhitePixel"):
        getattr(xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XRootWindow.restype = ctypes.c_ulong
    xlib.XWhitePixel.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = (
        [ctypes.c_void_p, ctypes.c_ulong]
        + [ctypes.c_int] * 2
        + [ctypes.c_uint] * 3
        + [ctypes.c_ulong] * 2
    )
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XChangeProperty.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.c_ulong,
        ctypes.c_ulong,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_void_p,
        ctypes.c_int,
    ]
    xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    display = xlib.XOpenDisplay(None)
    if not display:
        print("dock.py: cannot open the display", file=sys.stderr)
        return 1
    screen = xlib.XDefaultScreen(display)
    width, full = xlib.XDisplayWidth(display, screen), xlib.XDisplayHeight(display, screen)
    top = 0 if edge == "top" else full - height
    window = xlib.XCreateSimpleWindow(
        display,
        xlib.XRootWindow(display, screen),
        0,
        top,
        width,
        height,
        0,
        0,
        xlib.XWhitePixel(display, screen),
    )

    def atom(name):
        return xlib.XInternAtom(display, name.encode(), 0)

    def set_longs(name, kind, values):
        # Format 32 takes C longs, whatever their width.
        data = (ctypes.c_long * len(values))(*values)
        xlib.XChangeProperty(
            display, window, atom(name), kind, 32, PROP_MODE_REPLACE, data, len(values)
        )

    set_longs("_NET_WM_WINDOW_TYPE", XA_ATOM, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    # Left, right, top, bottom; then where each runs along its edge: left and right from a
    # start to an end y, top and bottom from a start to an end x.
    strut = [0, 0, height, 0] if edge == "top" else [0, 0, 0, height]
    along = [0, 0, 0, 0] + ([0, width - 1, 0, 0] if edge == "top" else [0, 0, 0, width - 1])
    set_longs("_NET_WM_STRUT", XA_CARDINAL, strut)
    set_longs("_NET_WM_STRUT_PARTIAL", XA_CARDINAL, strut + along)
    xlib.XMapWindow(display, window)
    xlib.XSync(display, 0)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.pause()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
