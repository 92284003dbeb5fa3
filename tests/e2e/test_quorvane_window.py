"""Quorvane's settings window and its life: the controls at their places,
a screenshot of the window, the settings file read at start-up (keys in any
letter case) and written at exit, a minimised start, and exit closing TVTest
through the plug-in. Each test starts its own Quorvane."""
import socket
from concurrent.futures import ThreadPoolExecutor

import pytest

from quorvane import ROWS, Quorvane, Site, port_taken, require_built, screenshot, settings_text, wintool
from winehelp import REPO_ROOT, WIN64_BIN, StandIn, wait_until, windows_path

PORT = 45103
ARTEFACTS = REPO_ROOT / "build" / "e2e-results"
WM_SYSCOMMAND, SC_MINIMIZE = 0x0112, 0xF020

# (class, caption, left, top, width, height) of the controls a user meets.
CONTROLS = [
    ("Edit", None, 8, 20, 265, 20), ("Button", "...", 276, 19, 22, 22),
    ("Edit", None, 8, 60, 265, 20),
    ("Edit", None, 8, 100, 265, 20), ("Button", "...", 276, 100, 22, 22),
    ("Edit", None, 8, 140, 265, 20), ("Button", "...", 276, 140, 22, 22),
    ("Static", "BonDriver", 8, 168, None, None),
    ("ListBox", None, 8, 184, 233, 80), ("Button", "追加", 252, 184, 52, 25), ("Button", "削除", 252, 216, 52, 25),
    ("Static", "TSファイルフォルダ", 8, 272, None, None),
    ("ListBox", None, 8, 288, 233, 80), ("Button", "追加", 252, 288, 52, 25), ("Button", "削除", 252, 320, 52, 25),
    ("Edit", None, 12, 392, 49, 20), ("Edit", None, 80, 392, 49, 20),
    ("Button", "最小化して起動", 16, 428, 97, 17), ("Button", "リモコンの編集", 204, 420, 99, 25),
    ("Button", "スタートアップに登録", 12, 456, 113, 25), ("Button", "Start", 140, 456, 75, 25),
    ("Button", "Stop", 228, 456, 75, 25),
    # The browser remote's column: its code, the status line, how to use them.
    ("Static", "ブラウザのリモコン", 317, 4, None, None), ("Static", "", 317, 20, 180, 180),
    ("Edit", None, 317, 208, 180, 64),
    ("Static", "スマートフォンのカメラで\r\nQRコードを読み取ると、\r\nブラウザのリモコンが開きます", 317, 280, 180, 48),
]
# Each labelled edit's label sits above it.
EDIT_LABELS = {(8, 20): "TVTest", (8, 60): "Option", (8, 100): "EpgDataCap3.dll", (8, 140): "EPGData",
               (12, 392): "ポート番号", (80, 392): "AffinityMask"}


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    require_built()
    return Site(tmp_path_factory.mktemp("pc"), ts_name="録画 フォルダ")


def place(control):
    return control["class"], control["x"], control["y"]


def test_settings_window_shows_every_control_at_its_place(wine, site, tmp_path):
    # Our EPG library and an (empty) EPG data folder fill the two EPG fields.
    epg_dll, epg_folder = windows_path(WIN64_BIN / "EpgDataCap3.dll"), windows_path(tmp_path)
    settings = site.settings(PORT, EpgDataCap3=epg_dll, EPGData=epg_folder)
    with Quorvane(wine, tmp_path / "quorvane", PORT, settings) as host:
        window = host.window()
        assert (window["text"], window["visible"]) == ("Quorvane", True)
        layout = host.controls()
        assert (layout["client_width"], layout["client_height"]) == (505, 491)
        children = layout["children"]
        for cls, caption, x, y, width, height in CONTROLS:
            found = [c for c in children if place(c) == (cls, x, y)]
            assert len(found) == 1, (cls, caption, x, y)
            control = found[0]
            if caption is not None:
                assert control["text"] == caption
            if width is not None:
                assert (control["width"], control["height"]) == (width, height), caption
            assert control["visible"]
        for (x, y), caption in EDIT_LABELS.items():
            label = next(c for c in children if c["class"] == "Static" and c["text"] == caption)
            assert label["x"] == x and y - 20 <= label["y"] and label["y"] + label["height"] <= y, caption

        edits = {(c["x"], c["y"]): c["text"] for c in children if c["class"] == "Edit"}
        assert edits == {(8, 20): windows_path(site.drivers / "TVTest.exe"), (8, 60): "/tvtpipe /tvtplay /f",
                         (8, 100): epg_dll, (8, 140): epg_folder, (12, 392): str(PORT), (80, 392): "0",
                         (317, 208): f"待受中 http://{socket.gethostbyname(socket.gethostname())}:{PORT}/"}
        # Running: Start is done, Stop is offered.
        assert (host.control("Start")["enabled"], host.control("Stop")["enabled"]) == (False, True)
        shot = screenshot(wine, ARTEFACTS / "settings-window.png")
        assert shot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_exit_closes_tvtest_and_writes_the_settings_that_the_next_start_reads(wine, site, tmp_path):
    """A file as a user might have edited it: keys in other letter case, a
    foreign section, a TS folder with a blank and Japanese in its name."""
    ts = windows_path(site.ts)
    written_by_hand = (
        "[Other]\r\nKeep=me\r\n"
        "[system]\r\n"
        f"port={PORT}\r\n"
        f"BONDRIVER={site.driver('BonDriver_T.dll')},{site.driver('BonDriver_S.dll')}\r\n"
        f'dir="{ts}"\r\n'
        f"tvtest={windows_path(site.drivers / 'TVTest.exe')}\r\n"
        "sizelist=480x854,\"720x1280\"\r\n"
        "MINIMIZE=0\r\n"
    )
    folder = tmp_path / "quorvane"
    standin = StandIn(wine, tmp_path / "tvtest", options=[f"--drivers-dir={windows_path(site.drivers)}",
                                                          "--driver=BonDriver_T.dll"])
    with standin:
        host = Quorvane(wine, folder, PORT, written_by_hand).lay_out().start()
        try:
            assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]  # both drivers were read
            assert host.text("/GetFileList?dir=-2") == ts
            assert host.text("/GetDuration") == "0"  # the viewer is known
            since = standin.mark()
            assert host.close() == 0
        finally:
            host.kill()
        closed = standin.wait_for("close", since)
        assert (closed["plugin"], closed["result"]) == ("Halvexa.tvtp", 1)
        assert standin.wait_exit(timeout=15) == 0

    expected = (
        "[Other]\r\nKeep=me\r\n\r\n"
        "[System]\r\n"
        f"Port={PORT}\r\n"
        "SizeList=480x854,720x1280\r\n"
        f"Bondriver={site.driver('BonDriver_T.dll')},{site.driver('BonDriver_S.dll')}\r\n"
        f'Dir="{ts}"\r\n'
        f"TVTest={windows_path(site.drivers / 'TVTest.exe')}\r\n"
        "TVTestOption=/tvtpipe /tvtplay /f\r\n"
        "EpgDataCap3=\r\n"
        "EPGData=\r\n"
        "AffinityMask=0\r\n"
        "Minimize=0\r\n"
    )
    assert host.ini.read_bytes().decode("cp932") == expected

    # The next start reads what the last exit wrote ("Bondriver" is the "BonDriver" key).
    again = Quorvane(wine, folder, PORT, None).lay_out()
    with again:
        assert again.text("/GetChannelList?space=1").split("\f") == ROWS[1]
        assert again.text("/GetFileList?dir=-2") == ts
    assert again.ini.read_bytes().decode("cp932") == expected


def test_exit_while_a_selection_waits_for_tvtest_ends_cleanly(wine, site, tmp_path):
    """The tray menu's exit while a phone's selection is in its half-second
    wait: the program still ends normally, closing TVTest, and saves its settings."""
    standin = StandIn(wine, tmp_path / "tvtest", options=[f"--drivers-dir={windows_path(site.drivers)}",
                                                          "--driver=BonDriver_T.dll"])
    with standin:
        host = Quorvane(wine, tmp_path / "quorvane", PORT, site.settings(PORT)).lay_out().start()
        try:
            assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]
            since = standin.mark()
            with ThreadPoolExecutor(1) as pool:
                request = pool.submit(host.get, "/SelectBS?channel=1")
                standin.wait_for("set_driver", since)  # under way
                assert host.close() == 0
                try:
                    request.result(timeout=30)
                except OSError:
                    pass  # the connection may end with the program
        finally:
            host.kill()
        assert standin.wait_for("close", since)["result"] == 1
        assert standin.wait_exit(timeout=15) == 0
    assert host.ini.read_bytes().decode("cp932").startswith(f"[System]\r\nPort={PORT}\r\n")


def test_minimising_hides_the_window_and_typed_settings_are_saved_at_exit_unapplied(wine, site, tmp_path):
    host = Quorvane(wine, tmp_path / "quorvane", PORT, site.settings(PORT)).lay_out().start()
    try:
        wintool(wine, "post", f"--hwnd={host.hwnd}", f"--msg={WM_SYSCOMMAND}", f"--wparam={SC_MINIMIZE}")
        wait_until(lambda: not host.window()["visible"], 10, "the window to hide")
        assert host.answers()  # only the tray icon shows; the servers run on
        host.type_into((8, 60), "/d BonDriver_T.dll")
        host.type_into((12, 392), "45999")
        assert host.answers()  # the new port waits for the next Start
        assert host.close() == 0
    finally:
        host.kill()
    saved = host.ini.read_bytes().decode("cp932")
    assert "\r\nPort=45999\r\n" in saved and "\r\nTVTestOption=/d BonDriver_T.dll\r\n" in saved


def test_numbers_that_are_no_numbers_serve_45000_and_are_saved_as_the_defaults(wine, site, tmp_path):
    if port_taken(45000):
        pytest.skip("port 45000 is held by another program")
    host = Quorvane(wine, tmp_path / "quorvane", 45000, site.settings("45k", AffinityMask="all"))
    with host:
        assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
        edit = next(c for c in host.controls()["children"] if (c["class"], c["x"], c["y"]) == ("Edit", 12, 392))
        assert edit["text"] == "45000"
    saved = host.ini.read_bytes().decode("cp932")
    assert "\r\nPort=45000\r\n" in saved and "\r\nAffinityMask=0\r\n" in saved


@pytest.mark.parametrize("tvtest_exists, shown, serving", [
    (True, False, True),   # started: only the tray icon shows
    (False, True, False),  # the servers could not start: the window shows
])
def test_minimised_start(wine, site, tmp_path, tvtest_exists, shown, serving):
    settings = settings_text(PORT, tvtest=windows_path(site.drivers / ("TVTest.exe" if tvtest_exists else "none.exe")),
                             drivers=[site.driver("BonDriver_T.dll")], Minimize=1)
    host = Quorvane(wine, tmp_path / "quorvane", PORT, settings).lay_out()
    try:
        host.start(serving=serving)
        if shown:
            wait_until(lambda: host.window()["visible"], 10, "the window to show")
        assert host.window()["visible"] is shown
        assert host.answers() is serving
        assert host.control("Start")["enabled"] is not serving
        assert host.close() == 0
    finally:
        host.kill()
    assert "\r\nMinimize=1\r\n" in host.ini.read_bytes().decode("cp932")

