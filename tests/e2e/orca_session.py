# SPDX-License-Identifier: MIT
"""A real Orca screen reader inside one XSession and its AccessibilityBus, and what it said.

Orca writes every utterance to its debug file as a "SPEECH OUTPUT: '...'" line when it hands
it to the speech server; what a blind player really hears, and when, is in speech-dispatcher's
own log (`heard`): when each message went to espeak-ng, began, ended or was cancelled.
Everything Orca uses is private to the session: its preferences (no first-run setup, no user
settings), its speech-dispatcher (SpeechServer, the one launcher of the tests and benchmarks:
espeak-ng, on a socket in the session's folder) and a sound server for that alone, whose only
output is a null sink: no sound card is needed, and espeak-ng really plays, so speech takes its
real time (its audio starts 20 to 45 ms after the log's begin). speech-dispatcher runs with the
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

import contextlib
import html
import os
import pathlib
import re
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from process_guard import spawn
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
        self.proc = None
        self.speech = SpeechServer(self.dir, lambda argv, env: self.x.spawn(argv, env=env))
        self._heard = self.speech.log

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
        if not os.access(ORCA, os.X_OK):
            raise E2EError(
                f"{ORCA} is missing: orca is not installed (see tools/debian-packages.txt)"
            )
        prefs = self.dir / "prefs"
        prefs.mkdir(parents=True)
        env = dict(self.x.env)
        env.update(self.bus.client_environment())
        self.speech.start(env)
        env.update(
            {
                "XDG_CONFIG_HOME": str(self.x.home / ".config"),
                "XDG_DATA_HOME": str(self.x.home / ".local/share"),
                "XDG_CACHE_HOME": str(self.x.home / ".cache"),
                # Orca turns the desktop's accessibility key on; no dconf service for that here.
                "GSETTINGS_BACKEND": "memory",
                "SPEECHD_ADDRESS": self.speech.address,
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

    def keep_logs(self, artifacts, name):
        """Copies what a failure is read from afterwards into the artifacts folder, passed or
        not: Orca's debug log (what it sent), speech-dispatcher's log (what was heard) with
        the sound server's, and the messages as this harness read them from that log."""
        artifacts.mkdir(parents=True, exist_ok=True)
        (artifacts / f"{name}-debug.out").write_text(self.debug_log())
        # The server's, and the synthesiser's own if it wrote one (it does with its Debug on).
        for log in (self.speech.logs / n for n in ("speech-dispatcher.log", "espeak-ng.log")):
            if log.exists() and log.stat().st_size:
                shutil.copyfile(log, artifacts / f"{name}-{log.name}")
        (artifacts / f"{name}-pulseaudio.log").write_text(self.x.log_of(PULSEAUDIO.name))
        spoken = self._heard.read()
        (artifacts / f"{name}-heard.txt").write_text(
            f"{len(spoken)} messages; {self._heard.clock_repairs} log lines stamped a second "
            "early, read a second later\n" + "".join(u.describe() + "\n" for u in spoken)
        )

    # --- what was heard ---------------------------------------------------------------------

    def heard(self, since=0.0):
        """Every message speech-dispatcher sent to the synthesiser that began after the time
        `since` (time.time()), in order: what was heard and when."""
        return [u for u in self._heard.read() if u.begin is not None and u.begin >= since]

    def messages(self, since=0.0):
        """Every message speech-dispatcher had after the time `since`, played or not, in order:
        with what became of each (Utterance.how)."""
        return [
            u
            for u in self._heard.read()
            if max(u.sent or 0.0, u.end or 0.0, u.begin or 0.0) >= since
        ]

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


class SpeechServer:
    """speech-dispatcher with a sound server of its own, everything in one folder: the one way
    the tests and the benchmarks start it. It reads the configuration Debian installs
    (/etc/speech-dispatcher, as it is), so its output module, symbol preprocessing and rates
    are what a player has; only its log, at level 5, is our own. The sound server's only output
    is a null sink, which plays in real time, so speech takes as long as it takes a listener.

        server = SpeechServer(folder, spawn).start(env)
        ... SPEECHD_ADDRESS=server.address ...
        server.log.read()  # the messages as played

    spawn(argv, env) starts a program and returns its Popen; whoever gives it ends what it
    started (an XSession's spawn ends them with the session)."""

    def __init__(self, folder, spawn):
        self.folder = pathlib.Path(folder)
        self.spawn = spawn
        self.logs = self.folder / "speechd-logs"
        self.socket = self.folder / "speechd.sock"
        self.log = _HeardLog(self.logs / "speech-dispatcher.log")

    @property
    def address(self):
        """The address its clients take, as SPEECHD_ADDRESS or speechd.SSIPClient's address."""
        return f"unix_socket:{self.socket}"

    def start(self, env, timeout=TIMEOUT):
        for tool in (SPEECHD, "/usr/bin/pulseaudio"):
            if not os.access(tool, os.X_OK):
                raise E2EError(
                    f"{tool} is missing: speech-dispatcher-espeak-ng and pulseaudio are "
                    "not installed (see tools/debian-packages.txt)"
                )
        pulse = self.folder / "pulse"
        pulse.mkdir(parents=True)
        self.spawn([str(PULSEAUDIO), str(pulse), "speech"], dict(env))
        sound = pulse / "native"
        wait_for("the sound server's socket", sound.exists, timeout, interval=0.1)
        self.logs.mkdir()
        self.spawn(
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
                str(self.socket),
                "--log-dir",
                str(self.logs),
                "--log-level",
                SPEECHD_LOG_LEVEL,
            ],
            dict(env, PULSE_SERVER=f"unix:{sound}"),
        )
        wait_for("speech-dispatcher's socket", self.socket.exists, timeout, interval=0.1)
        return self


@contextlib.contextmanager
def private_speech(name):
    """A SpeechServer in a folder of its own, for a program with no session of ours (the speech
    benchmark, the audio check), and a client that speaks as Orca does at its defaults: message
    priority, punctuation "most", rate 50 (speech-dispatcher's 2). Yields the server, its
    environment and the client; then ends what it started and removes the folder.

        with private_speech("speech-timing") as (server, env, client):
            client.speak("23")"""
    try:
        import speechd
    except ImportError:
        raise E2EError("needs Debian's python3-speechd (run with /usr/bin/python3)") from None
    folder = pathlib.Path(tempfile.mkdtemp(prefix=f"zelvora-{name}-"))
    procs = []

    def start(argv, env):
        with open(folder / (pathlib.Path(argv[0]).name + ".log"), "ab") as log:
            procs.append(spawn(argv, env, stdin=subprocess.DEVNULL, stdout=log, stderr=log))
        return procs[-1]

    try:
        env = dict(os.environ, HOME=str(folder), XDG_RUNTIME_DIR=str(folder))
        env.pop("SPEECHD_ADDRESS", None)
        server = SpeechServer(folder, start).start(env)
        client = speechd.SSIPClient(name, address=server.address)
        try:
            client.set_priority(speechd.Priority.MESSAGE)
            client.set_punctuation(speechd.PunctuationMode.MOST)
            client.set_rate(2)
            yield server, env, client
        finally:
            client.close()
    finally:
        for proc in reversed(procs):
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait()
        shutil.rmtree(folder, ignore_errors=True)


@dataclass
class Utterance:
    """One message as speech-dispatcher played it: its text after symbol preprocessing (what
    the synthesiser said), when it was queued, began and ended, and whether a stop cut it. `how`
    tells what became of it: "heard" to its end; "cut" after it began; "stopped before it began"
    (the synthesiser had it, nothing played); "discarded while queued" (it never reached the
    synthesiser; its text is as the client sent it, its end the cancel); "end not logged"
    (over when the next message reached the synthesiser). `cancel` is when the client's
    cancel that stopped it came."""

    text: str
    begin: float = None
    end: float = None
    cancelled: bool = False
    sent: float = None
    how: str = None
    cancel: float = None

    def describe(self):
        def at(t):
            return "never" if t is None else _clock_time(t)

        cancel = "" if self.cancel is None else f", cancel received {at(self.cancel)}"
        return (
            f"sent {at(self.sent)} begin {at(self.begin)} end {at(self.end)} "
            f"({self.how or 'playing'}{cancel}): {self.text}"
        )


def _clock_time(t):
    return time.strftime("%H:%M:%S", time.localtime(t)) + f"{t % 1:.6f}"[1:]


# "[Sun Jan  3 08:11:02 2027 : 826260] speechd: ..."
_STAMP = re.compile(r"^\[\w+ (\w+ +\d+ [\d:]+ \d+) : (\d+)\] ")


def _spoken_text(ssml):
    return " ".join(html.unescape(re.sub(r"<[^>]+>", " ", ssml)).split())


class _HeardLog:
    """speech-dispatcher's log at level 5, read as it grows. The server plays one message at a
    time: a client's message is queued ("Queueing message"), its text goes to the output module
    ("Incoming text"), the module begins ("701 BEGIN") and the server's playback thread either
    drains the audio ("got END from queue") or is stopped ("detected stop"). A message stopped
    before its audio began has no playback-thread line at all: the module answers the stop with
    "703 STOP" instead of beginning. A client's cancel ("Cancel received") stops the message
    playing and discards those still queued."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""
        self.stamp = None
        self.spoken = []
        self.current = None
        self.queued = []  # (text, stamp) of messages queued and not yet sent to the module
        self.last_queued = 0.0
        self.last_cancel = None
        self.clock_repairs = 0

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
        self.partial = lines.pop()  # a line not yet written whole
        for line in lines:
            self._line(line)
        return self.spoken

    def _clock(self, m):
        # The log's clock is the local time of day; the tests' is time.time().
        local = time.strptime(m.group(1), "%b %d %H:%M:%S %Y")
        stamp = time.mktime(local) + int(m.group(2)) / 1e6
        # speech-dispatcher takes a line's seconds from time() and its microseconds from
        # gettimeofday() just after. time() reads the kernel's coarse clock, which lags by up
        # to a tick, and a loaded machine can preempt between the two: a line written just
        # after a second's turn is stamped a whole second early. Its lines are written in
        # order under one lock, so a stamp before the line above is a second late.
        if self.stamp is not None and stamp < self.stamp:
            self.clock_repairs += 1
            stamp += max(1, round(self.stamp - stamp))
        return stamp

    def _close(self, how, cancelled=True):
        self.current.end = self.stamp
        self.current.cancelled = cancelled
        self.current.how = how
        if cancelled:
            self.current.cancel = self.last_cancel
        self.current = None

    def _line(self, line):
        m = _STAMP.match(line)
        if m:
            self.stamp = self._clock(m)
        if "Queueing message |" in line:
            self.last_queued = self.stamp
            text = line.split("Queueing message |", 1)[1].rsplit("|", 1)[0]
            self.queued.append((_spoken_text(text), self.stamp))
        elif "Cancel received from fd" in line:
            self.last_cancel = self.stamp
            for text, queued in self.queued:
                self.spoken.append(
                    Utterance(
                        text,
                        end=self.stamp,
                        cancelled=True,
                        sent=None,
                        how="discarded while queued",
                        cancel=self.stamp,
                    )
                )
            self.queued = []
        elif "Incoming text: |" in line:
            text = line.split("Incoming text: |", 1)[1].rsplit("|", 1)[0]
            # Messages reach the module in the order they were queued (one priority here).
            if self.queued:
                self.queued.pop(0)
            # One message plays at a time: one whose end the log never told is over when the
            # next reaches the module, and counts as cut, since nobody saw it end.
            if self.current is not None:
                self._close("end not logged")
            self.current = Utterance(_spoken_text(text), sent=self.stamp)
            self.spoken.append(self.current)
        elif self.current is None:
            return
        elif "Event from output module while speaking: |701 BEGIN" in line:
            if self.current.begin is None:
                self.current.begin = self.stamp
        elif "Event from output module while speaking: |703 STOP" in line:
            # Stopped in the module: before it began nothing more is said of it; after, the
            # playback thread may or may not tell the stop too, and the audio stops now.
            self._close("cut" if self.current.begin is not None else "stopped before it began")
        elif "playback thread got END from queue" in line:
            self._close("heard", cancelled=False)
        elif "playback thread detected stop" in line:
            self._close("cut")
