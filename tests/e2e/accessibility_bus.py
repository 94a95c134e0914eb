# SPDX-License-Identifier: MIT
"""A private session bus with the accessibility bus on it, for one XSession.

This is what a desktop gives a screen reader: a session bus, the accessibility bus that
at-spi-bus-launcher starts beside it, and the bus's status switched to "a screen reader is
running" before any program starts, so Qt turns its accessibility bridge on by itself, as it
does on a real desktop. Everything is private to the session: parallel tests never meet, and
a developer's own desktop bus is never touched.
"""

import os
import shutil
import subprocess
import time

from process_guard import spawn
from xsession import E2EError, wait_for

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class AccessibilityBus:
    def __init__(self, session):
        self.x = session
        self.address = None  # the session bus
        self.a11y_address = None  # the accessibility bus

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.x.close()
            raise
        return self

    def __exit__(self, *exc):
        return False  # the session's close() ends the buses with everything else

    def _start(self):
        for tool in ("dbus-daemon", "dbus-send"):
            if shutil.which(tool) is None:
                raise E2EError(f"{tool} is not installed (see tools/debian-packages.txt)")
        if not os.access(BUS_LAUNCHER, os.X_OK):
            raise E2EError(f"{BUS_LAUNCHER} is missing: at-spi2-core is not installed")
        daemon = spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            env=self.x.env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self.x.procs.append(daemon)
        self.address = self._read_address(daemon)
        self.x.env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        self.x.spawn([BUS_LAUNCHER, "--launch-immediately"])
        self.a11y_address = wait_for("the accessibility bus", self._get_address, 30, interval=0.1)
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            self.send(
                "org.a11y.Bus",
                "/org/a11y/bus",
                "org.freedesktop.DBus.Properties.Set",
                "string:org.a11y.Status",
                f"string:{prop}",
                "variant:boolean:true",
            )

    @staticmethod
    def _read_address(daemon):
        # --print-address writes one line as soon as the bus listens.
        os.set_blocking(daemon.stdout.fileno(), False)
        line = b""
        deadline = time.monotonic() + 30
        while not line.endswith(b"\n"):
            if daemon.poll() is not None:
                raise E2EError("dbus-daemon exited before it gave its address")
            if time.monotonic() > deadline:
                raise E2EError("dbus-daemon gave no address within 30 s")
            chunk = daemon.stdout.read(256)
            if chunk:
                line += chunk
            else:
                time.sleep(0.02)
        return line.decode().strip()

    def send(self, dest, path, method, *args):
        return self.x.run(
            ["dbus-send", "--session", "--print-reply", f"--dest={dest}", path, method, *args]
        )

    def _get_address(self):
        try:
            out = self.send("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        except E2EError:
            return None
        for line in out.splitlines():
            line = line.strip()
            if line.startswith('string "'):
                return line[len('string "') : -1] or None
        return None

    def client_environment(self):
        """What a screen reader in this session needs in its own environment: this test's
        process reads the tree through the same buses as the game, nothing else."""
        return {
            "DISPLAY": self.x.display,
            "DBUS_SESSION_BUS_ADDRESS": self.address,
            "AT_SPI_BUS_ADDRESS": self.a11y_address,
        }
