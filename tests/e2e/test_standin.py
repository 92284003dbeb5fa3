"""The TVTest stand-in itself, as Quorvane's tests and the demo use it: its
options, TvtPlay's message, dropped files and its windows."""
import subprocess

import pytest

from halvexa import TVTPLAY_GET_DURATION, TVTPLAY_GET_POSITION, TVTPLAY_MESSAGE_NAME, TVTPLAY_SEEK
from winehelp import StandIn, WineError, kill_group, windows_path

FULLSCREEN_TITLE = "TVTest stand-in full screen (not a TV viewer)"


@pytest.fixture(scope="module")
def player(wine, tmp_path_factory):
    """A stand-in with TvtPlay, set up through StandIn.ini, started with TVTest's own options."""
    standin = StandIn(wine, tmp_path_factory.mktemp("player"), plugins=(),
                      ini={"duration": 3600000, "position": 1234, "driver": "BonDriver_pipe.dll"},
                      options=["/d", "BonDriver_T.dll", "/tvtpipe", "--volume=10"])
    with standin:
        yield standin


def tvtplay(standin, code, lparam=None):
    return standin.send(code, lparam, "--message=" + TVTPLAY_MESSAGE_NAME)["result"]


def test_records_its_command_line(player):
    start = player.events("start")[0]
    assert start["args"][-4:] == ["/d", "BonDriver_T.dll", "/tvtpipe", "--volume=10"]
    assert start["tvtest_args"] == ["/d", "BonDriver_T.dll", "/tvtpipe"]
    assert player.events("ready")[0]["driver"] == windows_path(player.folder) + "\\BonDriver_pipe.dll"


def test_tvtplay_answers_duration_and_position_and_records_seeks(player):
    assert tvtplay(player, TVTPLAY_GET_DURATION) == 3600000
    assert tvtplay(player, TVTPLAY_GET_POSITION) == 1234
    since = player.mark()
    tvtplay(player, TVTPLAY_SEEK, 500)
    seek = player.wait_for("tvtplay", since)
    assert (seek["code"], seek["lparam"]) == (TVTPLAY_SEEK, 500)


def test_records_dropped_files(player, wine):
    since = player.mark()
    answer = wine.send(f"--hwnd={player.hwnd}", "--drop=C:\\TS\\news.ts")
    assert answer["posted"] and answer["size"] == len("C:\\TS\\news.ts") + 22
    drop = player.wait_for("dropfiles", since)
    # Wine hands over the message but not the record of another process.
    assert drop["files"] in ([], ["C:\\TS\\news.ts"])


def test_without_tvtplay_its_message_stays_unanswered(wine, standin_folder):
    with StandIn(wine, standin_folder, plugins=(), options=["--no-tvtplay", "--duration=99"]) as standin:
        for code in (TVTPLAY_GET_DURATION, TVTPLAY_SEEK, TVTPLAY_GET_POSITION):
            since = standin.mark()
            assert tvtplay(standin, code, 7) == 0
            unanswered = standin.wait_for("registered_message", since)
            assert (unanswered["name"], unanswered["handled_by"]) == (TVTPLAY_MESSAGE_NAME, None)
        assert standin.events("tvtplay") == []


def x_tool(wine, *args):
    """The output of an X tool on Wine's display, in English."""
    return subprocess.run(list(args) + ["-display", wine.env["DISPLAY"]], capture_output=True, text=True,
                          timeout=10, env={**wine.env, "LC_ALL": "C"}).stdout


def x_window(wine, title):
    """xwininfo's geometry and map state of the X window with this title."""
    out = x_tool(wine, "xwininfo", "-name", title)
    fields = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line and "xwininfo" not in line)
    return {k.strip(): v.strip() for k, v in fields.items()}


def test_hidden_main_window_and_full_screen_window(wine, standin_folder):
    with StandIn(wine, standin_folder, plugins=(), ini={"hidden": 1, "fullscreen": 1}) as standin:
        assert standin.events("window")[0]["visible"] is False
        assert wine.send("--wait=300", f"--pid={standin.pid}", "0")["exit_code"] == 1  # only visible ones
        assert wine.send("--wait=300", f"--pid={standin.pid}", "--any", "0")["exit_code"] == 0

        full = standin.events("fullscreen_window")[0]
        screen = x_tool(wine, "xdpyinfo")
        dimensions = next(line.split()[1] for line in screen.splitlines() if "dimensions:" in line)
        assert f"{full['width']}x{full['height']}" == dimensions
        shown = x_window(wine, FULLSCREEN_TITLE)
        assert (shown["Width"], shown["Height"]) == (str(full["width"]), str(full["height"]))
        assert shown["Map State"] == "IsViewable"


def test_unknown_option_ends_it_with_an_error_in_the_journal(wine, standin_folder):
    standin = StandIn(wine, standin_folder, plugins=(), options=["--no-such-option", "--duration=long"])
    with pytest.raises(WineError):
        standin.start(timeout=30)
    messages = standin.events("error")[0]["messages"]
    assert messages[0].startswith("--no-such-option: ") and messages[1].startswith("--duration=long: ")
    assert standin.events("ready") == []


def test_started_by_another_program_it_journals_through_its_ini(wine, standin_folder):
    """As when Quorvane launches TVTest: no options of ours on the command line."""
    standin = StandIn(wine, standin_folder, ini={"driver": "BonDriver_T.dll"}).lay_out()
    launched = wine.spawn(standin.exe, "/tvtpipe", "/f", log_path=standin_folder / "launched.log")
    try:
        standin.attach()
        assert standin.events("start")[0]["tvtest_args"] == ["/tvtpipe", "/f"]
        assert standin.send(4)["string"].endswith("\\BonDriver_T.dll")
        standin.stop()
        assert standin.events("exit")
        assert launched.wait(timeout=15) == 0
    finally:
        kill_group(launched)
