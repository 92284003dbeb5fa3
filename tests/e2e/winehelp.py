"""Running the project's Windows programs under Wine for the end-to-end tests.

WineSession sets up Wine the way scripts/lib/wine-env.sh does (the project's
prefix, no debug output, no Mono/Gecko prompts, code page 932), starts Xvfb
when there is no display and keeps one wineserver for the whole session.
Whatever it starts it also stops; what was running before (scripts/test's
Xvfb and wineserver) it leaves alone.

StandIn lays out a folder with the TVTest stand-in and its plug-ins, starts
it, reads its journal and stops it again. Every wait has a time-out.
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
WIN64_BIN = REPO_ROOT / "build" / "win64" / "bin"
WIN32_BIN = REPO_ROOT / "build" / "win32" / "bin"
SENDER = WIN64_BIN / "halvexa-send.exe"
WINTOOL = WIN64_BIN / "wintool.exe"
BARRIER_MESSAGE = "QuorvaneTestBarrier"
STANDIN = WIN64_BIN / "TVTest.exe"
PLUGIN = WIN64_BIN / "Halvexa.tvtp"


class WineError(Exception):
    pass


def windows_path(path):
    """The path as Windows programs under Wine see it (drive Z: is the Linux root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def wait_until(condition, timeout, what, interval=0.05):
    """condition() until it gives something true; WineError after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WineError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def display_taken(n):
    """A display is taken while the server named in its lock file runs; a lock
    left by a server that was killed is stale, and Xvfb replaces it."""
    try:
        pid = int(Path(f"/tmp/.X{n}-lock").read_text().strip())
        os.kill(pid, 0)
        return True
    except (OSError, ValueError):
        return False


def stop_group(proc, grace=5):
    """Ends a process group politely (SIGTERM, so Xvfb removes its lock file),
    then by force."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=grace)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    kill_group(proc)


def kill_group(proc):
    """Ends a process started with start_new_session and everything it started."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass


class WineSession:
    def __init__(self, prefix=None):
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": str(prefix or os.environ.get("WINEPREFIX") or REPO_ROOT / "build" / "wineprefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LC_ALL": "ja_JP.UTF-8",
            "WINEARCH": "win64",
        })
        self._xvfb = None
        self._own_server = False
        self._started = False

    def start(self):
        if self._started:
            return self
        self._started = True
        if not self.env.get("DISPLAY"):
            self._start_xvfb()
        prefix = Path(self.env["WINEPREFIX"])
        if not (prefix / "system.reg").exists():
            prefix.mkdir(parents=True, exist_ok=True)
            self._quiet(["wineboot", "-i"], timeout=300)
            self._quiet(["wineserver", "-w"], timeout=120)
        # 0: this session started the server (so it ends it too); else one runs already.
        self._own_server = self._quiet(["wineserver", "-p"], timeout=30) == 0
        # Wine's services start now, detached from any pipe: started by a test
        # program instead they would keep its output open and pytest waiting.
        self._quiet(["wine", "wineboot"], timeout=180)
        return self

    def close(self):
        if self._own_server:
            self._quiet(["wineserver", "-k"], timeout=30)
            self._own_server = False
        if self._xvfb is not None:
            stop_group(self._xvfb)
            self._xvfb = None
            self.env.pop("DISPLAY", None)
        self._started = False

    def _quiet(self, cmd, timeout):
        proc = subprocess.Popen(cmd, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            kill_group(proc)
            raise WineError(f"{' '.join(cmd)} did not finish within {timeout} s")

    def _start_xvfb(self):
        for n in range(90, 121):
            if display_taken(n):
                continue
            proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                wait_until(lambda: Path(f"/tmp/.X11-unix/X{n}").exists() or proc.poll() is not None, 5, "Xvfb")
            except WineError:
                pass
            if proc.poll() is None and Path(f"/tmp/.X11-unix/X{n}").exists():
                self._xvfb = proc
                self.env["DISPLAY"] = f":{n}"
                return
            kill_group(proc)
        raise WineError("could not start Xvfb")

    def run(self, exe, *args, timeout=30):
        """Runs a Windows console program to its end: (exit code, stdout text).

        The output goes to a file, not a pipe: the first program of a session
        that touches the desktop starts Wine's explorer.exe, which inherits
        its handles and would hold a pipe open long after the program ended."""
        with tempfile.TemporaryFile() as out:
            proc = subprocess.Popen(["wine", str(exe), *map(str, args)], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                kill_group(proc)
                raise WineError(f"{Path(exe).name} {' '.join(map(str, args))} did not finish within {timeout} s")
            out.seek(0)
            return proc.returncode, out.read().decode("utf-8", "replace")

    def spawn(self, exe, *args, log_path, cwd=None, wrapper=()):
        """Starts a Windows program in the background, its output going to log_path;
        `wrapper` is a command line that runs Wine in turn (ending with its command)."""
        with open(log_path, "ab") as log:
            return subprocess.Popen([*wrapper, "wine", str(exe), *map(str, args)], env=self.env, cwd=cwd,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True)

    def send(self, *args, timeout=30):
        """Runs halvexa-send; its JSON answer, with "exit_code" added."""
        code, out = self.run(SENDER, *args, timeout=timeout)
        lines = [line for line in out.splitlines() if line.strip().startswith("{")]
        if not lines:
            raise WineError(f"halvexa-send {' '.join(map(str, args))} answered nothing (exit code {code}): {out!r}")
        answer = json.loads(lines[-1])
        answer["exit_code"] = code
        return answer


class StandIn:
    """The TVTest stand-in in a folder of its own:

        folder/TVTest.exe
        folder/Plugins/<plugins>
        folder/StandIn.ini          section [StandIn]: the journal's path and the given ini settings
        folder/journal.jsonl        the journal
        folder/standin.log          what Wine printed (when started here)

    start() lays the folder out and starts the stand-in with the given
    command-line options. A test whose program under test starts TVTest.exe
    itself calls lay_out() first and attach() once it has been started; the
    ini makes such a run journal to the same file.
    """

    def __init__(self, session, folder, *, plugins=(PLUGIN,), options=(), ini=None):
        self.session = session
        self.folder = Path(folder)
        self.plugins = [Path(p) for p in plugins]
        self.options = list(options)
        self.ini = dict(ini or {})
        self.journal = self.folder / "journal.jsonl"
        self.exe = self.folder / "TVTest.exe"
        self.proc = None  # when started here
        self.pid = None   # the Windows process id
        self.hwnd = None  # the main window

    def lay_out(self):
        plugins = self.folder / "Plugins"
        plugins.mkdir(parents=True, exist_ok=True)
        shutil.copy2(STANDIN, self.exe)
        for plugin in self.plugins:
            shutil.copy2(plugin, plugins / plugin.name)
        settings = {"journal": windows_path(self.journal), **self.ini}
        lines = ["[StandIn]"] + [f"{k}={v}" for k, v in settings.items()]
        # The stand-in reads its ini in the ANSI code page, 932 under the project's Wine.
        (self.folder / "StandIn.ini").write_text("\r\n".join(lines) + "\r\n", encoding="cp932")
        return self

    def start(self, timeout=60):
        self.lay_out()
        self.proc = self.session.spawn(self.exe, *self.options, log_path=self.folder / "standin.log",
                                       cwd=self.folder)
        try:
            return self.attach(timeout=timeout)
        except WineError:
            self.stop()
            raise

    def attach(self, since=0, timeout=60):
        """Waits for a run that has been started to be ready; learns its process and window."""
        ready = self.wait_for("ready", since, timeout=timeout)
        self.pid, self.hwnd = ready["pid"], ready["hwnd"]
        return self

    def running(self):
        if self.proc is not None:
            return self.proc.poll() is None
        return self.hwnd is not None and not self.events("exit", self._ready_index())

    def _ready_index(self):
        events = self.events()
        return max((i for i, e in enumerate(events) if e["event"] == "ready" and e["hwnd"] == self.hwnd),
                   default=0)

    def stop(self, timeout=15):
        """Asks the stand-in to quit and ends it by force when it does not."""
        try:
            if self.running():
                since = self._ready_index()
                self.session.send(f"--hwnd={self.hwnd}", "--control=quit", timeout=timeout)
                if self.proc is not None:
                    self.proc.wait(timeout=timeout)
                else:
                    self.wait_for("exit", since, timeout=timeout)
        except (WineError, subprocess.TimeoutExpired):
            if self.proc is None and self.pid is not None:  # started by another program
                self.session.run("taskkill", "/F", "/PID", self.pid)
        finally:
            if self.proc is not None:
                kill_group(self.proc)
                self.proc = None
            self.hwnd = None

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise WineError(f"the stand-in did not end within {timeout} s")

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # The journal.

    def events(self, name=None, since=0):
        """The journal's events, in order; only those named `name` when given."""
        if not self.journal.exists():
            return []
        # Only whole lines: one still being written is read next time.
        lines = self.journal.read_bytes().decode("utf-8").split("\n")[:-1]
        events = [json.loads(line) for line in lines][since:]
        return [e for e in events if name is None or e["event"] == name]

    def mark(self):
        """The number of events so far: events(since=mark) gives only later ones."""
        return len(self.events())

    def barrier(self, timeout=15):
        """Posts a registered message of the test's own to the stand-in's window
        and waits until the journal shows it. Whatever was posted to that window
        before (a file drop, a WM_CLOSE) has then been handled: an absence
        check after barrier() needs no fixed wait."""
        since = self.mark()
        code, out = self.session.run(WINTOOL, "post", f"--hwnd={self.hwnd}", f"--msg-name={BARRIER_MESSAGE}",
                                     f"--wparam={since}")
        if code != 0:
            raise WineError(f"wintool could not post the barrier: {out!r}")
        self.wait_for("registered_message", since, timeout=timeout,
                      where=lambda e: e["name"] == BARRIER_MESSAGE and e["wparam"] == since)

    def wait_for(self, name, since=0, timeout=15, where=lambda e: True):
        """The first event `name` (at or after `since`) for which where(event) holds."""
        def found():
            ended = self.proc is not None and self.proc.poll() is not None  # before reading: nothing comes later
            match = next((e for e in self.events(name, since) if where(e)), None)
            if match is None and ended:
                raise WineError(f"the stand-in ended (exit code {self.proc.returncode}) before \"{name}\"")
            return match
        return wait_until(found, timeout, f"the journal event \"{name}\"")

    # Quorvane's side.

    def send(self, code, lparam=None, *options):
        """Sends code (with lparam) as Quorvane does; halvexa-send's JSON answer."""
        args = [f"--hwnd={self.hwnd}", *options, code]
        if lparam is not None:
            args.append(lparam)
        return self.session.send(*args)

    def control(self, command):
        return self.session.send(f"--hwnd={self.hwnd}", f"--control={command}")["result"]
