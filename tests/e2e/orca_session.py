# SPDX-License-Identifier: MIT
"""A real Orca screen reader inside one XSession and its AccessibilityBus, and what it said.

Orca writes every utterance to its debug file as a "SPEECH OUTPUT: '...'" line before it hands
it to the speech server, so a test reads what a blind player would hear from that file.
Everything Orca uses is private to the session: its preferences (no first-run setup, no user
settings), its speech-dispatcher (espeak-ng, on a socket in the session's runtime folder) and
a sound server for that alone, whose only output is a null sink: no sound card is needed, and
espeak-ng really plays, so speech takes its real time. Without a working audio output
speech-dispatcher stops answering after the first utterance and Orca hangs on it.

Orca refuses to start while another process named "orca" runs for the same user, and
`--replace` would kill it: tests of other sessions run side by side as the same user. So
Orca is started through a small launcher that names the process otherwise and skips that
check; it is the same /usr/bin/orca otherwise.

    with XSession() as x, AccessibilityBus(x) as bus, OrcaSession(x, bus) as orca:
        orca.wait_ready()
        mark = orca.mark()
        ... give a window the focus ...
        orca.wait_for_speech(r"Zelvora", since=mark)
        print(orca.speech_since(mark))
"""

import os
import pathlib
import re
import shutil
import time

from xsession import PULSEAUDIO, E2EError, wait_for

ORCA = "/usr/bin/orca"
SPEECHD = "/usr/bin/speech-dispatcher"
SPEECHD_CONFIG = pathlib.Path("/etc/speech-dispatcher")

# Runs /usr/bin/orca's main() with the check for other instances off and a name of its own.
_LAUNCHER = r"""
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_launcher", sys.argv[1])
spec = importlib.util.spec_from_loader("orca_launcher", loader)
orca = importlib.util.module_from_spec(spec)
loader.exec_module(orca)
orca.otherOrcas = lambda: []
# Line-buffered, so that a test reads each line as soon as Orca has written it.
orca.open = lambda path, mode="r", *args, **kwargs: (
    open(path, mode, 1, *args, **kwargs) if mode == "w" else open(path, mode, *args, **kwargs))
rename = orca.setProcessName
orca.setProcessName = lambda name: rename("orca-e2e")
sys.argv = [sys.argv[1]] + sys.argv[2:]
sys.exit(orca.main())
"""

# One line per utterance: the text in quotes, then a voice's name and its settings, if any.
_SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?(?:\{.*\}|None)?$", re.M)
# Orca echoes each key the player presses, and logs this just before it speaks the echo.
_ECHO = "DEFAULT: Presenting keyboard event"
# Orca logs this as it moves its focus, the object it follows, as "[role | name]".
_FOCUS = re.compile(r"ORCA: Changing locusOfFocus from .*? to \[(.*?) \| (.*?)\]\. Notify: True")
# Orca logs this once its listeners are registered, just before its event loop runs.
_READY = "ORCA: Starting ATSPI registry."
TIMEOUT = 60  # a loaded machine is slow to start Orca and espeak-ng, but they start


class OrcaSession:
    def __init__(self, session, bus):
        self.x = session
        self.bus = bus
        self.dir = session.tmp / "orca"
        self.debug_file = self.dir / "orca-debug.out"
        self.proc = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.x.close()
            raise
        return self

    def __exit__(self, *exc):
        return False  # the session's close() ends Orca and speech-dispatcher with the rest

    def _start(self):
        for tool in (ORCA, SPEECHD, "/usr/bin/pulseaudio"):
            if not os.access(tool, os.X_OK):
                raise E2EError(
                    f"{tool} is missing: orca and speech-dispatcher-espeak-ng are "
                    "not installed (see tools/debian-packages.txt)"
                )
        prefs = self.dir / "prefs"
        prefs.mkdir(parents=True)
        env = dict(self.x.env)
        env.update(self.bus.client_environment())
        env.update(
            {
                "XDG_CONFIG_HOME": str(self.x.home / ".config"),
                "XDG_DATA_HOME": str(self.x.home / ".local/share"),
                "XDG_CACHE_HOME": str(self.x.home / ".cache"),
                # Orca turns the desktop's accessibility key on; no dconf service for that here.
                "GSETTINGS_BACKEND": "memory",
                "SPEECHD_ADDRESS": "unix_socket:" + self._start_speech_dispatcher(env),
                "NO_AT_BRIDGE": "1",  # Orca's own windows stay off the bus
            }
        )
        launcher = self.dir / "launch_orca.py"
        launcher.write_text(_LAUNCHER)
        self.proc = self.x.spawn(
            [
                "/usr/bin/python3",
                str(launcher),
                ORCA,
                "--user-prefs",
                str(prefs),
                "--debug-file",
                str(self.debug_file),
            ],
            env=env,
        )

    def _start_sound_server(self):
        pulse = self.dir / "pulse"
        pulse.mkdir()
        socket = pulse / "native"
        self.x.spawn([str(PULSEAUDIO), str(pulse), "speech"])
        wait_for("the sound server's socket", socket.exists, TIMEOUT, interval=0.1)
        return "unix:" + str(socket)

    def _start_speech_dispatcher(self, env):
        env = dict(env, PULSE_SERVER=self._start_sound_server())
        config = self.dir / "speechd"
        shutil.copytree(SPEECHD_CONFIG, config)
        with open(config / "speechd.conf", "a") as conf:
            conf.write(
                '\nDefaultModule espeak-ng\nAddModule "espeak-ng" "sd_espeak-ng" '
                '"espeak-ng.conf"\nAudioOutputMethod "pulse"\n'
            )
        socket = self.x.runtime / "speech-dispatcher" / "speechd.sock"
        socket.parent.mkdir(exist_ok=True)
        logs = self.dir / "speechd-logs"
        logs.mkdir()
        self.x.spawn(
            [
                SPEECHD,
                "--run-single",
                "--timeout",
                "0",
                "--config-dir",
                str(config),
                "--communication-method",
                "unix_socket",
                "--socket-path",
                str(socket),
                "--log-dir",
                str(logs),
                "--log-level",
                "2",
            ],
            env=env,
        )
        wait_for("speech-dispatcher's socket", socket.exists, TIMEOUT, interval=0.1)
        return str(socket)

    # --- what Orca said -------------------------------------------------------------------

    def _log(self):
        try:
            return self.debug_file.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def _check_alive(self):
        if self.proc.poll() is not None:
            raise E2EError(
                f"Orca exited with status {self.proc.returncode}:\n"
                + self.x.log_of("python3")[-4000:]
            )

    def wait_ready(self, timeout=TIMEOUT):
        """Waits until Orca listens to the accessibility bus; returns a mark after that."""

        def ready():
            self._check_alive()
            return _READY in self._log()

        wait_for("Orca to start", ready, timeout, interval=0.1)
        return self.mark()

    def wait_for_application(self, name, timeout=TIMEOUT):
        """Waits until a program of that name is on the accessibility bus. A window activated
        before its program's accessibility bridge is up is never announced: activate it again
        after this."""

        def apps():
            out = self.x.run(
                [
                    "dbus-send",
                    f"--bus={self.bus.a11y_address}",
                    "--print-reply",
                    "--dest=org.a11y.atspi.Registry",
                    "/org/a11y/atspi/accessible/root",
                    "org.a11y.atspi.Accessible.GetChildren",
                ],
                check=False,
            )
            names = []
            for sender, path in re.findall(r'string "([^"]+)"\s+object path "([^"]+)"', out):
                reply = self.x.run(
                    [
                        "dbus-send",
                        f"--bus={self.bus.a11y_address}",
                        "--print-reply",
                        f"--dest={sender}",
                        path,
                        "org.freedesktop.DBus.Properties.Get",
                        "string:org.a11y.atspi.Accessible",
                        "string:Name",
                    ],
                    check=False,
                )
                names += re.findall(r'string "([^"]*)"', reply)
            return name in names

        wait_for(f"{name} on the accessibility bus", apps, timeout, interval=0.2)

    def mark(self):
        """A point in Orca's log: what is spoken after it is what the calls below look at."""
        return len(self._log())

    def speech_since(self, mark, echoes=False):
        """Every utterance Orca sent to speech since the mark, in order; without the echoes
        of the keys pressed ("tab ", "left alt ") unless asked for."""
        log = self._log()[mark:]
        if not echoes:
            # The echo is the first utterance after Orca says it presents the key, before it
            # has done with that key ("^^^^^ PROCESS ..."); a key it does not echo says none.
            log = re.sub(
                re.escape(_ECHO) + r"(?:(?!\^\^\^\^\^).)*?SPEECH OUTPUT: [^\n]*",
                "",
                log,
                flags=re.S,
            )
        return _SPEECH.findall(log)

    def wait_for_speech(self, pattern, since, timeout=TIMEOUT):
        """Waits for an utterance after the mark that matches the pattern (re.search); returns
        it. On a timeout the error lists everything Orca said since the mark."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            self._check_alive()
            for said in self.speech_since(since):
                if regex.search(said):
                    return said
            if time.monotonic() > deadline:
                raise E2EError(
                    f"Orca said nothing matching {pattern!r} within {timeout:g} s; "
                    f"it said: {self.speech_since(since, echoes=True)!r}"
                )
            time.sleep(0.05)

    def wait_for_focus(self, since, timeout=TIMEOUT):
        """Waits until Orca has moved its focus after the mark and spoken since; returns the
        role and the name of what it follows now, and a mark at the move."""

        def moved():
            self._check_alive()
            log = self._log()
            m = None
            for m in _FOCUS.finditer(log, since):
                pass
            if m is None or not _SPEECH.search(log, m.end()):
                return None
            return m.group(1), m.group(2), m.start()

        try:
            return wait_for("Orca to follow the focus", moved, timeout, interval=0.05)
        except E2EError as exc:
            raise E2EError(f"{exc}; Orca said {self.speech_since(since, echoes=True)!r}") from None

    def debug_log(self):
        return self._log()
