"""The phone's four PC buttons against Quorvane.exe under Wine: power on (32,
33) starts the TVTest stand-in with the configured options and affinity,
power off (34) closes TVTest and then runs the layout's power-off action,
the timer (35) runs the timer action at once without a viewer and shows the
sleep timer's on-screen display over the viewer otherwise.

No power action is ever carried out: shutdown.exe and suspend.exe in
Quorvane's folder are copies of power-recorder.exe, which only journals how
it was started (Quorvane looks in its own folder first). Screenshots of the
display are kept in build/e2e-results/power/."""
import copy
import json
import shutil
import struct
import subprocess
import time
from pathlib import Path

import pytest

from quorvane import Quorvane, Site, ViewerSlot, require_built, wintool
from winehelp import REPO_ROOT, WIN64_BIN, StandIn, WineError, wait_until, windows_path

PORT = 45141
RECORDER = WIN64_BIN / "power-recorder.exe"
ARTEFACTS = REPO_ROOT / "build" / "e2e-results" / "power"
SHUTDOWN, HIBERNATE, SLEEP, MONITOR_OFF = 1, 2, 3, 4
COMMAND_LINES = {SHUTDOWN: "shutdown.exe /s /t 0", HIBERNATE: "suspend.exe 1", SLEEP: "suspend.exe"}
SW_HIDE = 0
OSD_GREEN_KEY = 0x006600


def layout_header(power_off, timer):
    """remocon.dat with a header and no buttons."""
    return struct.pack("<4i3f5i", 480, 854, 4, 0, 12.5, 2.0, 2.0, 3, 0x202020, 0x404040, power_off, timer)


class PowerPC:
    """Quorvane with recording stand-ins for the power programs, a layout
    with the given actions, and a TVTest stand-in laid out (not started) for
    "power on" to find."""

    def __init__(self, wine, root, port, power_off, timer, tvtest_folder="tvtest", affinity=3):
        require_built()
        if not RECORDER.exists():
            pytest.fail(f"not built: {RECORDER} (run scripts/build win64)")
        self.root = Path(root)
        self.site = Site(self.root / "pc")
        self.tvtest = StandIn(wine, self.root / tvtest_folder).lay_out()
        self.option = f"--drivers-dir={windows_path(self.site.drivers)} --driver=BonDriver_T.dll /tvtpipe"
        settings = self.site.settings(port, TVTest=windows_path(self.tvtest.exe), TVTestOption=self.option,
                                      AffinityMask=affinity)
        self.host = Quorvane(wine, self.root / "quorvane", port, settings).lay_out()
        for name in ("shutdown.exe", "suspend.exe"):
            shutil.copy2(RECORDER, self.host.folder / name)
        (self.host.folder / "remocon.dat").write_bytes(layout_header(power_off, timer))
        self.journal = self.host.folder / "power-journal.jsonl"
        self.hold = self.host.folder / "power-hold"

    def __enter__(self):
        self.host.start()
        return self

    def __exit__(self, *exc):
        try:
            self.tvtest.stop()
        finally:
            self.host.close()

    def runs(self, event="run"):
        """What the recording stand-ins journaled."""
        if not self.journal.exists():
            return []
        lines = self.journal.read_text(encoding="utf-8").split("\n")[:-1]
        return [e for e in map(json.loads, lines) if e["event"] == event]

    def wait_runs(self, count, timeout=20):
        return wait_until(lambda: len(self.runs()) >= count and self.runs(), timeout,
                          f"{count} run(s) of the power programs")

    def launched(self, since):
        """The TVTest that Quorvane started since the mark: its start event."""
        self.tvtest.attach(since=since, timeout=60)
        return self.tvtest.events("start", since)[-1]

    def forget_viewer(self):
        self.tvtest.stop()
        wait_until(lambda: self.host.get("/GetDuration") == (200, "ERROR"), 20, "Quorvane to let go of the viewer",
                   interval=0.1)


def press(host, button):
    assert host.get(f"/ButtonDown?button={button}") == (200, "OK")


@pytest.fixture(scope="module")
def pc(wine, tmp_path_factory):
    with PowerPC(wine, tmp_path_factory.mktemp("power"), PORT, power_off=SHUTDOWN, timer=HIBERNATE) as pc:
        yield pc


# --- power on ---------------------------------------------------------------------------------------

def test_power_on_starts_tvtest_with_its_options_and_affinity_once(pc):
    since = pc.tvtest.mark()
    press(pc.host, 33)
    start = pc.launched(since)
    # Path without blanks: the path, one blank, the options, exactly.
    assert start["command_line"] == f"{windows_path(pc.tvtest.exe)} {pc.option}"
    assert start["tvtest_args"] == ["/tvtpipe"]
    assert start["current_dir"].rstrip("\\") == windows_path(pc.tvtest.folder)
    assert pc.tvtest.control("affinity") == 3

    # Quorvane finds and adopts the window of the TVTest it started.
    mark = pc.tvtest.mark()
    press(pc.host, 5)
    assert pc.tvtest.wait_for("button_down", mark)["index"] == 5

    # With the viewer running, power on starts nothing.
    press(pc.host, 33)
    press(pc.host, 32)
    time.sleep(3)
    assert len(pc.tvtest.events("start", since)) == 1
    assert pc.runs() == []
    pc.forget_viewer()


def test_power_on_with_wake_on_lan_starts_tvtest_too(pc):
    since = pc.tvtest.mark()
    press(pc.host, 32)
    assert pc.launched(since)["tvtest_args"] == ["/tvtpipe"]
    pc.forget_viewer()


def test_affinity_sharing_no_processor_with_the_process_leaves_it_alone(wine, tmp_path):
    # Bit 30: a processor this machine does not have.
    with PowerPC(wine, tmp_path, PORT + 1, 0, 0, affinity=1 << 30) as other:
        since = other.tvtest.mark()
        press(other.host, 33)
        start = other.launched(since)
        assert start["affinity_mask"] != 0
        assert other.tvtest.control("affinity") == start["affinity_mask"]


def test_a_tvtest_path_with_a_blank_is_quoted(wine, tmp_path):
    with PowerPC(wine, tmp_path, PORT + 2, 0, 0, tvtest_folder="TV Test") as other:
        since = other.tvtest.mark()
        press(other.host, 33)
        start = other.launched(since)
        assert start["command_line"] == f'"{windows_path(other.tvtest.exe)}" {other.option}'
        assert start["tvtest_args"] == ["/tvtpipe"]


# A path Windows starts no program from, as the settings file holds it: told in a box when the
# servers start (the first Start is at start-up), and the servers stay stopped.
BAD_PATHS = {
    "quoted": ("TVTestのパスに引用符", lambda exe: f'"{windows_path(exe)}"'),
    "variable": ("TVTestのパスに環境変数", lambda exe: "%ProgramFiles%\\TVTest\\TVTest.exe"),
    "long": ("TVTestのパスが長すぎます(259文字まで)", None),
}


@pytest.mark.parametrize("kind", BAD_PATHS)
def test_a_tvtest_path_windows_cannot_start_from_is_told_and_the_servers_stay_stopped(wine, tmp_path, kind):
    require_built()
    site = Site(tmp_path / "pc")
    exe = site.drivers / "TVTest.exe"
    told, written = BAD_PATHS[kind]
    if written is None:  # a real TVTest.exe, deep enough
        deep = site.root.joinpath(*["a-folder-with-a-rather-long-name-" * 3] * 3)
        deep.mkdir(parents=True)
        shutil.copy2(exe, deep / "TVTest.exe")
        path = windows_path(deep / "TVTest.exe")
        assert len(path) > 259
    else:
        path = written(exe)
    host = Quorvane(wine, tmp_path / "quorvane", PORT + 3, site.settings(PORT + 3, TVTest=path)).lay_out()
    try:
        host.start(serving=False)
        box = host.message_box()
        assert box is not None and box.startswith(told) and box.endswith(path), box
        wait_until(lambda: host.window()["visible"], 10, "the window")
        assert host.control("Start")["enabled"] is True
        assert not host.answers()
        assert host.close() == 0
    finally:
        host.kill()


def test_a_launch_that_fails_is_logged(wine, tmp_path):
    """TVTest.exe removed after the servers started: power on answers OK as the app expects,
    and the reason goes to the debug output (Wine prints it on its channel "seh")."""
    require_built()
    site = Site(tmp_path / "pc")
    moved = tmp_path / "moved" / "TVTest.exe"
    moved.parent.mkdir()
    shutil.copy2(site.drivers / "TVTest.exe", moved)
    debug = copy.copy(wine)
    debug.env = {**wine.env, "WINEDEBUG": "-all,warn+seh"}
    host = Quorvane(debug, tmp_path / "quorvane", PORT + 4,
                    site.settings(PORT + 4, TVTest=windows_path(moved)))
    with host:
        moved.unlink()
        press(host, 33)
        log = host.folder / "quorvane.log"
        line = wait_until(lambda: next((text for text in log.read_text(errors="replace").splitlines()
                                        if "Quorvane: TVTest" in text), None), 20, "the log line")
        assert "TVTest.exe /tvtpipe /tvtplay /f" in line  # the command line that failed


# --- power off and the timer without a viewer: the layout's actions -----------------------------------

def test_power_off_closes_tvtest_and_a_second_press_runs_the_power_off_action(pc):
    since = pc.tvtest.mark()
    press(pc.host, 33)
    pc.launched(since)
    mark = pc.tvtest.mark()
    press(pc.host, 34)
    assert pc.tvtest.wait_for("close", mark)["result"] == 1
    pc.tvtest.wait_for("exit", mark)
    assert pc.runs() == []

    press(pc.host, 34)
    run = pc.wait_runs(1)[0]
    assert (run["program"], run["command_line"]) == ("shutdown.exe", COMMAND_LINES[SHUTDOWN])
    assert (run["uses_show_window"], run["show_window"]) == (True, SW_HIDE)
    pc.journal.unlink()


def test_timer_without_a_viewer_runs_the_timer_action_at_once_without_waiting_for_it(pc):
    pc.hold.write_text("")
    try:
        began = time.monotonic()
        press(pc.host, 35)
        assert time.monotonic() - began < 5  # the reply does not wait for the program
        run = pc.wait_runs(1)[0]
        assert (run["program"], run["command_line"]) == ("suspend.exe", COMMAND_LINES[HIBERNATE])
        assert pc.runs("end") == []  # still held: nobody waited for it
    finally:
        pc.hold.unlink()
    assert wait_until(lambda: pc.runs("end"), 20, "the recorder to end")[0]["held"] is True
    pc.journal.unlink()


@pytest.mark.parametrize("power_off, timer", [(SLEEP, MONITOR_OFF), (0, 5), (-1, 0x7FFFFFFF)])
def test_each_action_code_starts_exactly_its_command_line(wine, tmp_path, power_off, timer):
    with PowerPC(wine, tmp_path, PORT + 3, power_off, timer) as other:
        press(other.host, 34)
        press(other.host, 35)
        expected = [COMMAND_LINES[c] for c in (power_off, timer) if c in COMMAND_LINES]
        if expected:
            other.wait_runs(len(expected))
        time.sleep(3)  # anything else would have been started before the replies
        assert [r["command_line"] for r in other.runs()] == expected


# --- the timer with a viewer: the on-screen display -------------------------------------------------

@pytest.fixture(scope="module")
def viewers(wine, pc, tmp_path_factory):
    slot = ViewerSlot(wine, pc.host, pc.site, tmp_path_factory.mktemp("viewers"))
    try:
        yield slot
    finally:
        slot.stop()


def osd_windows(wine):
    """The visible boxes and text layers of the display: ([box], [text]) while it is shown."""
    boxes = [w for w in wintool(wine, "windows", "--class=TOSDForm", "--placement")["windows"] if w["visible"]]
    texts = [w for w in wintool(wine, "windows", "--class=TOSDForm2", "--placement")["windows"] if w["visible"]]
    return boxes, texts


def osd_gone(wine):
    return osd_windows(wine) == ([], [])


def one_osd(wine):
    """(box, text) when exactly one display is shown, else None."""
    boxes, texts = osd_windows(wine)
    return (boxes[0], texts[0]) if len(boxes) == 1 and len(texts) == 1 else None


def viewer_window(wine, standin):
    return next(w for w in wintool(wine, "windows", "--class=TVTest Window", "--placement")["windows"] if w["hwnd"] == standin.hwnd)


def grab(wine, name, x, y, width, height):
    """A screenshot of this part of the screen, kept as an artefact; its pixels as (r, g, b) rows."""
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    path = ARTEFACTS / f"{name}.png"
    env = {**wine.env, "LC_ALL": "C.UTF-8"}
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", str(path)],
                   env=env, check=True, capture_output=True, timeout=30)
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True, capture_output=True,
                         timeout=30).stdout
    assert len(raw) == width * height * 3, (name, len(raw))
    return [[tuple(raw[(r * width + c) * 3:(r * width + c) * 3 + 3]) for c in range(width)] for r in range(height)]


def shown_osd(wine, name):
    """Waits for the display, checks the two layers lie on each other as
    designed, keeps a screenshot; (box, pixels)."""
    box, text = wait_until(lambda: one_osd(wine), 10, "the on-screen display")
    assert (text["x"], text["y"], text["width"], text["height"]) == (box["x"], box["y"], box["width"], box["height"])
    assert (box["layered"], box["topmost"], box["alpha"], box["key"]) == (True, True, 128, -1)
    assert (text["layered"], text["topmost"], text["alpha"]) == (True, True, 255)
    assert text["owner"] == box["hwnd"]
    assert not box["foreground"] and not text["foreground"]
    assert box["height"] > 40 and box["width"] > box["height"]
    return box, grab(wine, name, box["x"], box["y"], box["width"], box["height"])


def green_text_on_black(pixels):
    """The box shows bright green text on black (the blend itself needs a
    compositor, which Xvfb lacks) and nothing of the key colour."""
    flat = [p for row in pixels for p in row]
    green = sum(1 for r, g, b in flat if g > 200 and r < 60 and b < 60)
    black = sum(1 for r, g, b in flat if r < 30 and g < 30 and b < 30)
    key = sum(1 for r, g, b in flat if (r, g, b) == (0, 0x66, 0))
    return green > len(flat) // 50 and black > len(flat) // 2 and key == 0


def test_timer_presses_show_30_then_60_over_the_viewer_and_the_display_goes_5_s_after_the_last(wine, pc, viewers):
    standin = viewers.use(("--driver=BonDriver_T.dll",))
    viewer = viewer_window(wine, standin)
    press(pc.host, 35)
    box, thirty = shown_osd(wine, "osd-30")
    assert (box["x"], box["y"]) == (viewer["x"] + 50, viewer["y"] + 50)
    assert green_text_on_black(thirty)
    grab(wine, "osd-30-over-tvtest", viewer["x"], viewer["y"], viewer["width"], viewer["height"])

    press(pc.host, 35)
    last = time.monotonic()
    time.sleep(1)
    box60, sixty = shown_osd(wine, "osd-60")
    assert (box60["hwnd"], box60["width"]) == (box["hwnd"], box["width"])  # the same display, new digits
    assert sixty != thirty and green_text_on_black(sixty)

    time.sleep(max(0.0, last + 3.5 - time.monotonic()))
    assert one_osd(wine) is not None
    wait_until(lambda: osd_gone(wine), 8, "the display to go")
    assert time.monotonic() - last >= 4.5
    # The timer counts down now; the power button ends it together with TVTest.
    mark = standin.mark()
    press(pc.host, 34)
    assert standin.wait_for("close", mark)["result"] == 1
    viewers.stop()
    assert pc.runs() == []


def test_seven_presses_end_with_no_timer_in_a_wider_box(wine, pc, viewers):
    viewers.use(("--driver=BonDriver_T.dll",))
    press(pc.host, 35)
    first, _ = shown_osd(wine, "osd-first")
    for _ in range(6):
        press(pc.host, 35)
    time.sleep(1)
    off, pixels = shown_osd(wine, "osd-off")
    assert off["width"] > first["width"]  # "オフタイマーなし" is wider than "オフタイマー30"
    assert green_text_on_black(pixels)
    wait_until(lambda: osd_gone(wine), 10, "the display to go")


@pytest.mark.parametrize("x", [0, 200])
def test_over_a_full_screen_tvtest_the_display_sits_at_50_50(wine, pc, viewers, x):
    viewers.use(("--driver=BonDriver_T.dll", "--fullscreen", f"--fullscreen-x={x}"))
    press(pc.host, 35)
    box, pixels = shown_osd(wine, f"osd-fullscreen-{x}")
    assert (box["x"], box["y"]) == (50, 50)
    assert green_text_on_black(pixels)
    grab(wine, f"osd-fullscreen-{x}-screen", 0, 0, 800, 300)
    wait_until(lambda: osd_gone(wine), 10, "the display to go")
