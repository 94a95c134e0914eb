# SPDX-License-Identifier: MIT
"""A real Orca screen reader inside one XSession and its AccessibilityBus, and what it said.

Orca writes every utterance to its debug file as a "SPEECH OUTPUT: '...'" line when it hands
it to the speech server; what a blind player really hears, and when, is in speech-dispatcher's
own log (`heard`): when each message went to espeak-ng, began, ended or was cancelled.
Everything Orca uses is private to the session: its preferences (no first-run setup, no user
settings), its speech-dispatcher (espeak-ng, on a socket in the session's runtime folder) and
a sound server for that alone, whose only output is a null sink: no sound card is needed, and
espeak-ng really plays, so speech takes its real time. speech-dispatcher runs with the
configuration Debian installs (/etc/speech-dispatcher, read as it is), so its symbol
preprocessing at Orca's punctuation level is what a player hears; only its log is our own.
Without a working audio output speech-dispatcher stops answering after the first utterance
and Orca hangs on it.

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

import html
import os
import pathlib
import re
import time
from dataclasses import dataclass

from xsession import PULSEAUDIO, E2EError, wait_for

ORCA = "/usr/bin/orca"
SPEECHD = "/usr/bin/speech-dispatcher"
SPEECHD_CONFIG = pathlib.Path("/etc/speech-dispatcher")
# Level 5 logs each message's text as sent to the synthesiser, the synthesiser's begin, the
# playback's end and every stop, each stamped to the microsecond.
SPEECHD_LOG_LEVEL = "5"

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
# Longer than anything said in one message here: the draw's "Drawn ..." of 20 numbers.
LONGEST_MESSAGE_S = 20.0


def start_game_heard(x, orca, bin_dir):
    """Starts the game and returns its GameWindow once Orca has spoken its focused control.
    The window may have taken the focus before the game's accessibility bridge was up, and then
    Orca never heard of it: the focus is taken away and given back once it is."""
    from game_window import GameWindow

    mark = orca.wait_ready()
    game = GameWindow(x, bin_dir).start()
    orca.wait_for_application("zelvora")
    x.run(["xdotool", "windowminimize", "--sync", game.wid])
    x.activate(game.wid)
    orca.wait_for_speech(r"^New Game push button", since=mark)
    return game


class OrcaSession:
    def __init__(self, session, bus):
        self.x = session
        self.bus = bus
        self.dir = session.tmp / "orca"
        self.debug_file = self.dir / "orca-debug.out"
        self.speechd_logs = self.dir / "speechd-logs"
        self.proc = None
        self._heard = _HeardLog(self.speechd_logs / "speech-dispatcher.log")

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
        socket = self.x.runtime / "speech-dispatcher" / "speechd.sock"
        socket.parent.mkdir(exist_ok=True)
        logs = self.speechd_logs
        logs.mkdir()
        self.x.spawn(
            [
                SPEECHD,
                "--run-single",
                "--timeout",
                "0",
                "--config-dir",
                str(SPEECHD_CONFIG),
                "--communication-method",
                "unix_socket",
                "--socket-path",
                str(socket),
                "--log-dir",
                str(logs),
                "--log-level",
                SPEECHD_LOG_LEVEL,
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

    # --- what was heard ---------------------------------------------------------------------

    def heard(self, since=0.0):
        """Every message speech-dispatcher sent to the synthesiser that began after the time
        `since` (time.time()), in order: what was heard and when."""
        return [u for u in self._heard.read() if u.begin is not None and u.begin >= since]

    def speechd_log(self):
        return self._heard.text()

    def wait_heard(self, pattern, since, timeout=TIMEOUT):
        """Waits until a message matching the pattern (re.search, on the text as spoken) has
        been heard to its end after the time `since`; returns it."""
        regex = re.compile(pattern)

        def done():
            self._check_alive()
            return next(
                (u for u in self.heard(since) if u.end is not None and regex.search(u.text)),
                None,
            )

        try:
            return wait_for(f"speech matching {pattern!r} to be heard", done, timeout)
        except E2EError as exc:
            raise E2EError(f"{exc}; heard {[u.text for u in self.heard(since)]!r}") from None

    def wait_silent(self, quiet=1.0, timeout=TIMEOUT):
        """Waits until nothing has been spoken or queued for a while."""

        def silent():
            self._check_alive()
            spoken = self._heard.read()
            # No message of the game's or Orca's takes this long to say: one still open after
            # it lost its end in the log, and is not speech any more.
            now = time.time()
            if any(u.end is None and now - u.sent < LONGEST_MESSAGE_S for u in spoken):
                return False
            spoken = [u for u in spoken if u.end is not None]
            last = max((u.end for u in spoken), default=0.0)
            return time.time() - max(last, self._heard.last_queued) >= quiet

        wait_for("speech to fall silent", silent, timeout, interval=0.1)


@dataclass
class Utterance:
    """One message as speech-dispatcher played it: its text after symbol preprocessing (what
    the synthesiser said), when it was queued, began and ended, and whether a stop cut it."""

    text: str
    begin: float = None
    end: float = None
    cancelled: bool = False
    sent: float = 0.0


# "[Sun Jan  3 08:11:02 2027 : 826260] speechd: ..."
_STAMP = re.compile(r"^\[\w+ (\w+ +\d+ [\d:]+ \d+) : (\d+)\] ")


class _HeardLog:
    """speech-dispatcher's log at level 5, read as it grows. It plays one message at a time:
    its text goes to the module ("Incoming text"), the module begins ("701 BEGIN"), and the
    playback thread either drains the audio ("got END from queue") or is stopped ("detected
    stop"), which is when the message was heard to its end or cut."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""
        self.stamp = None
        self.spoken = []
        self.current = None
        self.last_queued = 0.0

    def text(self):
        try:
            return self.path.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def read(self):
        try:
            with open(self.path, "rb") as log:
                log.seek(self.offset)
                chunk = log.read()
        except FileNotFoundError:
            return self.spoken
        self.offset += len(chunk)
        lines = (self.partial + chunk.decode(errors="replace")).split("\n")
        self.partial = lines.pop()
        for line in lines:
            self._line(line)
        return self.spoken

    def _line(self, line):
        m = _STAMP.match(line)
        if m:
            # The log's clock is the local time of day; the tests' is time.time().
            local = time.strptime(m.group(1), "%b %d %H:%M:%S %Y")
            self.stamp = time.mktime(local) + int(m.group(2)) / 1e6
        if "Queueing message |" in line:
            self.last_queued = self.stamp
        elif "Incoming text: |" in line:
            text = line.split("Incoming text: |", 1)[1].rsplit("|", 1)[0]
            text = re.sub(r"<[^>]+>", " ", text)
            # One message plays at a time: one whose end the log never told is over when the
            # next reaches the module, and counts as cut, since nobody saw it end.
            if self.current is not None:
                self.current.end = self.stamp
                self.current.cancelled = True
            self.current = Utterance(" ".join(html.unescape(text).split()), sent=self.stamp)
            self.spoken.append(self.current)
        elif self.current is None:
            return
        elif "Event from output module while speaking: |701 BEGIN" in line:
            if self.current.begin is None:
                self.current.begin = self.stamp
        elif "playback thread got END from queue" in line:
            self.current.end = self.stamp
            self.current = None
        elif "playback thread detected stop" in line:
            self.current.end = self.stamp
            self.current.cancelled = True
            self.current = None
