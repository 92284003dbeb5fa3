"""Quorvane as the phone meets it: a folder with Quorvane.exe and its settings
file, started under Wine; HTTP requests and discovery probes on loopback; the
settings window looked at and clicked through wintool. Every wait is bounded.

    folder/Quorvane.exe
    folder/Quorvane.ini      the settings file, CP932 with CRLF as the program keeps it
    folder/remocon.dat       the default layout, as the program is shipped with it
    folder/imglib.dll        the image library, shipped beside the program
    folder/quorvane.log      what Wine printed
"""
import contextlib
import json
import shutil
import socket
import subprocess
import urllib.error
import urllib.request
from pathlib import Path

import pytest

from winehelp import WIN64_BIN, WINTOOL, StandIn, WineError, kill_group, listening, wait_until, windows_path

QUORVANE = WIN64_BIN / "Quorvane.exe"
DEFAULT_LAYOUT = WIN64_BIN / "remocon.dat"
IMAGE_LIBRARY = WIN64_BIN / "imglib.dll"
WM_CLOSE, WM_COMMAND = 0x0010, 0x0111
KEYWORD = b"QuorvaneScan"
FIRST_DISCOVERY_PORT = 56765


def require_built():
    """Fails the test when Quorvane.exe or wintool.exe has not been built."""
    missing = [p for p in (QUORVANE, WINTOOL, DEFAULT_LAYOUT, IMAGE_LIBRARY) if not p.exists()]
    if missing:
        pytest.fail("not built: " + ", ".join(map(str, missing)) + " (run scripts/build win64)")


def wintool(session, *args, timeout=30):
    """Runs wintool; its JSON answer."""
    code, out = session.run(WINTOOL, *args, timeout=timeout)
    lines = [line for line in out.splitlines() if line.strip().startswith("{")]
    if not lines:
        raise WineError(f"wintool {' '.join(map(str, args))} answered nothing (exit code {code}): {out!r}")
    return json.loads(lines[-1])


@contextlib.contextmanager
def held_open(session, path):
    """The file opened without sharing by another program (as an editor or a
    virus scanner may) while the block runs; free again once it has ended."""
    path = Path(path)
    release = path.with_name(path.name + ".release")
    log = path.with_name(path.name + ".lock.log")
    proc = session.spawn(WINTOOL, "lock", f"--path={windows_path(path)}", f"--until={windows_path(release)}",
                         log_path=log)
    try:
        wait_until(lambda: proc.poll() is not None or '"locked":' in log.read_text(), 30, "wintool to open the file")
        if '"locked":true' not in log.read_text():
            raise WineError(f"wintool could not hold {path} open: {log.read_text()!r}")
        yield
        release.touch()
        proc.wait(timeout=30)  # closed by now
    finally:
        kill_group(proc)
        release.unlink(missing_ok=True)


def settings_text(port, tvtest="", drivers=(), folders=(), **more):
    """A settings file as a user's would read after a few runs; `more` adds keys as written."""
    def comma_list(items):
        return ",".join(f'"{p}"' if (" " in p or "," in p) else p for p in items)
    keys = {"Port": port, "SizeList": "480x854,720x1280", "Bondriver": comma_list(drivers),
            "Dir": comma_list(folders), "TVTest": tvtest, "TVTestOption": "/tvtpipe /tvtplay /f",
            "EpgDataCap3": "", "EPGData": "", "AffinityMask": 0, "Minimize": 0, **more}
    return "[System]\r\n" + "".join(f"{k}={v}\r\n" for k, v in keys.items())


class Quorvane:
    def __init__(self, session, folder, port, settings, wrapper=()):
        self.session = session
        self.wrapper = wrapper  # a command line that runs Wine for the program (see WineSession.spawn)
        self.folder = Path(folder)
        self.port = port
        self.settings = settings
        self.ini = self.folder / "Quorvane.ini"
        self.proc = None
        self.hwnd = None
        self.pid = None  # the Windows process id

    def lay_out(self):
        self.folder.mkdir(parents=True, exist_ok=True)
        shutil.copy2(QUORVANE, self.folder / "Quorvane.exe")
        shutil.copy2(DEFAULT_LAYOUT, self.folder / "remocon.dat")
        shutil.copy2(IMAGE_LIBRARY, self.folder / "imglib.dll")
        if self.settings is not None:
            self.ini.write_bytes(self.settings.encode("cp932"))
        return self

    def start(self, serving=True, timeout=60):
        """Starts the program; waits for its window and, when `serving`, for its HTTP server."""
        known = {w["hwnd"] for w in self.windows()}
        self.proc = self.session.spawn(self.folder / "Quorvane.exe", log_path=self.folder / "quorvane.log",
                                       cwd=self.folder, wrapper=self.wrapper)
        try:
            def own_window():
                if self.proc.poll() is not None:
                    raise WineError(f"Quorvane ended (exit code {self.proc.returncode}) before its window showed")
                try:
                    windows = self.windows(timeout=10)
                except WineError:
                    # Asked while the first program of a fresh Wine session makes its window, wintool can
                    # hang until it is killed; the next one answers at once.
                    return None
                return next((w for w in windows if w["hwnd"] not in known), None)
            window = wait_until(own_window, timeout, "Quorvane's window", interval=0.2)
            self.hwnd, self.pid = window["hwnd"], window["pid"]
            if serving:
                wait_until(lambda: self.answers(), timeout, f"Quorvane's HTTP server on port {self.port}", 0.2)
        except BaseException:
            self.kill()
            raise
        return self

    def memory(self):
        """{"VmRSS": bytes, "VmHWM": bytes, ...} of the Linux process that runs this Quorvane.exe under Wine
        (found by the program's own path in its command line; the largest, should a launcher match too)."""
        exe = str(self.folder / "Quorvane.exe").replace("/", "\\").lower()
        found = []
        for entry in Path("/proc").iterdir():
            try:
                command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode("utf-8", "replace")
                if exe not in command.replace("/", "\\").lower():
                    continue
                status = (entry / "status").read_text()
            except (OSError, ValueError):
                continue
            fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
            found.append({k: int(v.split()[0]) * 1024 for k, v in fields.items() if v.strip().endswith("kB")})
        if not found:
            raise WineError(f"no process runs {exe}")
        return max(found, key=lambda f: f.get("VmRSS", 0))

    def windows(self, timeout=30):
        return wintool(self.session, "windows", "--class=TMainForm", timeout=timeout)["windows"]

    def window(self):
        """This program's main window: hwnd, pid, visible, text."""
        return next(w for w in self.windows() if w["hwnd"] == self.hwnd)

    def answers(self):
        """Whether Quorvane serves on its port; connects only once something listens there."""
        if not listening(self.port):
            return False
        try:
            return self.get("/Exit") == (200, "OK")
        except OSError:
            return False

    def close(self, timeout=30):
        """Closes the window, as its system menu does (which ends the program); the exit code."""
        try:
            if self.proc is not None and self.proc.poll() is None:
                wintool(self.session, "post", f"--hwnd={self.hwnd}", f"--msg={WM_CLOSE}")
                return self.proc.wait(timeout=timeout)
            return self.proc.returncode if self.proc else None
        finally:
            self.kill()

    def kill(self):
        if self.proc is not None:
            kill_group(self.proc)

    def __enter__(self):
        return self.lay_out().start()

    def __exit__(self, *exc):
        self.close()

    # The phone's side.

    def get(self, path, timeout=30, method="GET"):
        """A request on loopback (GET unless told otherwise): (status, body text)."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method)
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return reply.status, reply.read().decode("utf-8")
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode("utf-8", "replace")

    def text(self, path):
        """The body of a request that must succeed."""
        status, body = self.get(path)
        assert status == 200, (path, status, body)
        return body

    # The settings window.

    def controls(self):
        return wintool(self.session, "children", f"--hwnd={self.hwnd}")

    def control(self, text):
        return next(c for c in self.controls()["children"] if c["text"] == text)

    def click(self, text):
        """Presses the button with this caption (its BN_CLICKED)."""
        control = self.control(text)
        wintool(self.session, "post", f"--hwnd={self.hwnd}", f"--msg={WM_COMMAND}", f"--wparam={control['id']}",
                f"--lparam={control['hwnd']}")

    def stop_servers(self):
        """Presses "Stop" and waits until the window shows the servers stopped."""
        self.click("Stop")
        wait_until(lambda: self.control("Start")["enabled"], 10, "the servers to stop")
        assert self.control("Stop")["enabled"] is False

    def start_servers(self):
        self.click("Start")
        wait_until(lambda: not self.control("Start")["enabled"], 10, "the servers to start")
        assert self.control("Stop")["enabled"] is True

    def type_into(self, place, text):
        """Sets the text of the edit at this (left, top) of the window, as the user typing would."""
        edit = next(c for c in self.controls()["children"] if c["class"] == "Edit" and (c["x"], c["y"]) == place)
        assert wintool(self.session, "settext", f"--hwnd={edit['hwnd']}", f"--text={text}")["set"]

    def message_box(self, timeout=20, dismiss=True):
        """The "Error" message box that this program shows; None when none comes within timeout."""
        answer = wintool(self.session, "msgbox", "--caption=Error", f"--pid={self.pid}", f"--wait={timeout * 1000}",
                         *(["--dismiss"] if dismiss else []), timeout=timeout + 30)
        return answer["text"] if answer["found"] else None


def port_taken(port):
    """Whether another program holds the TCP port (connections of an earlier
    test still in TIME_WAIT do not count: the host binds past them)."""
    with socket.socket() as sock:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            sock.bind(("0.0.0.0", port))
            return False
        except OSError:
            return True


def screenshot(session, path, window="Quorvane"):
    """The window of that name (or, failing that, the whole screen) as PNG."""
    path.parent.mkdir(parents=True, exist_ok=True)
    env = {**session.env, "LC_ALL": "C.UTF-8"}
    for name in (window, "root"):
        done = subprocess.run(["import", "-window", name, str(path)], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
        if done.returncode == 0 and path.exists() and path.stat().st_size > 0:
            return path
    raise AssertionError(f"import failed: {done.stderr.decode(errors='replace')}")


def probe(port, payload=KEYWORD, client=None, timeout=2.0):
    """Sends a discovery probe on loopback; (reply text, replying address) or None when no reply comes."""
    own = client is None
    sock = client or socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.settimeout(timeout)
        sock.sendto(payload, ("127.0.0.1", port))
        data, sender = sock.recvfrom(512)
        return data.decode("ascii"), sender
    except socket.timeout:
        return None
    finally:
        if own:
            sock.close()


# A PC as the tests set it up: BonDriver placeholders with TVTest's channel
# files (kept in CP932 with CRLF, as TVTest writes them), a TS folder, and
# TVTest.exe for the settings' TVTest path.

TERRESTRIAL_CH2 = """; TVTest チャンネル設定ファイル
; 名称,チューニング空間,チャンネル,リモコン番号,,サービスID,ネットワークID,TSID,状態
;#SPACE(0,UHF)
NHK総合1・東京,0,14,1,,1024,32736,32736,1
NHKEテレ1東京,0,13,2,,1032,32737,32737,1
放送大学1,0,15,12,,1088,32744,32744,0
日テレ1,0,12,4,,1040,32738,32738,1
テレビ朝日,0,11,5,,1064,32741,32741,1
"""
SATELLITE_CH2 = """; TVTest チャンネル設定ファイル
;#SPACE(0,BS)
NHK BS1,0,0,1,,101,4,16625,1
NHK BSプレミアム,0,0,3,,103,4,16626,0
BS日テレ,0,6,4,,141,4,16592,1
BS朝日1,0,1,5,,151,4,16400,1
BS-TBS,0,1,6,,161,4,16401,1
BSテレ東,0,6,7,,171,4,16594,1
BSフジ・181,0,6,8,,181,4,16593,1
;#SPACE(1,CS110)
ショップチャンネル,1,8,55,,55,6,24608,1
QVCサテライト,1,8,161,,161,6,24608,1
"""
# A second satellite driver whose tuning spaces are numbered the other way round.
SATELLITE2_CH2 = """;#SPACE(0,CS110)
;#SPACE(1,BS)
"""
CHANNEL_FILES = {"BonDriver_T": TERRESTRIAL_CH2, "BonDriver_S": SATELLITE_CH2, "BonDriver_S2": SATELLITE2_CH2}
# The rows the phone sees per kind of space, and the channel number each row tunes
# (its line within the space; the disabled lines count).
ROWS = {
    0: ["NHK総合1・東京", "NHKEテレ1東京", "日テレ1", "テレビ朝日"],
    1: ["NHK BS1", "BS日テレ", "BS朝日1", "BS-TBS", "BSテレ東", "BSフジ・181"],
    2: ["ショップチャンネル", "QVCサテライト"],
}
CHANNEL_NUMBERS = {0: [0, 1, 3, 4], 1: [0, 2, 3, 4, 5, 6], 2: [0, 1]}
TS_FILES = ["2026-12-02 クローズアップ現代.ts", "2026-12-01 ニュース7.ts", "ドラマ/第1話.ts"]


def crlf_cp932(text):
    return text.replace("\n", "\r\n").encode("cp932")


class Site:
    """The PC's folders: drivers/ (TVTest.exe, the BonDrivers, BonDriver_pipe.dll) and a TS folder."""

    def __init__(self, root, ts_name="TS"):
        self.root = Path(root)
        self.drivers = self.root / "drivers"
        self.ts = self.root / ts_name
        self.drivers.mkdir(parents=True, exist_ok=True)
        shutil.copy2(WIN64_BIN / "TVTest.exe", self.drivers / "TVTest.exe")
        for name, text in CHANNEL_FILES.items():
            (self.drivers / f"{name}.dll").write_bytes(b"MZ")
            (self.drivers / f"{name}.ch2").write_bytes(crlf_cp932(text))
        (self.drivers / "BonDriver_pipe.dll").write_bytes(b"MZ")
        for name in TS_FILES:
            (self.ts / name).parent.mkdir(parents=True, exist_ok=True)
            (self.ts / name).write_bytes(b"G" * 188 * 10)
        (self.ts / "memo.txt").write_text("not a recording")

    def driver(self, name):
        """The driver's path as the settings and TVTest name it."""
        return windows_path(self.drivers) + "\\" + name

    def settings(self, port, **more):
        return settings_text(port, tvtest=windows_path(self.drivers / "TVTest.exe"),
                             drivers=[self.driver(f"{n}.dll") for n in CHANNEL_FILES],
                             folders=[windows_path(self.ts)], **more)


class ViewerSlot:
    """At most one TVTest stand-in beside a running Quorvane. use(options)
    gives a stand-in started with those options, starting a new one only when
    they differ from the running one's; use(None) leaves none running. Each
    change waits until Quorvane has let go of the previous viewer, so that
    the next request finds the new one."""

    def __init__(self, session, host, site, root):
        self.session, self.host, self.site, self.root = session, host, site, Path(root)
        self.standin = None
        self.options = None
        self.runs = 0

    def use(self, options=()):
        options = None if options is None else tuple(options)
        if self.standin is not None and self.options == options and self.standin.running():
            return self.standin
        self.stop()
        if options is not None:
            self.runs += 1
            standin = StandIn(self.session, self.root / f"tvtest-{self.runs}",
                              options=[f"--drivers-dir={windows_path(self.site.drivers)}", *options])
            self.standin, self.options = standin.start(), options
        return self.standin

    def stop(self):
        if self.standin is None:
            return
        try:
            self.standin.stop()
        finally:
            self.standin, self.options = None, None
        # Quorvane's watch of the viewer process clears its bookkeeping once the process has gone.
        wait_until(lambda: self.host.get("/GetDuration") == (200, "ERROR"), 20, "Quorvane to let go of the viewer",
                   interval=0.1)


def serving(wine, site, port):
    """For a module's host fixture: Quorvane with the site's settings, running until the module ends."""
    require_built()
    with Quorvane(wine, site.root / "quorvane", port, site.settings(port)) as quorvane:
        yield quorvane


def viewer_slots(wine, host, site, root):
    """For a module's viewers fixture: a ViewerSlot, its stand-in stopped when the module ends."""
    slot = ViewerSlot(wine, host, site, root)
    try:
        yield slot
    finally:
        slot.stop()
