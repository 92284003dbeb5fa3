"""The browser remote's own API (/web/api/...) against Quorvane.exe and the
TVTest stand-in with Halvexa under Wine: the state as TVTest reports it
(channel, volume, mute, full screen, playback) and as the host knows it
(sleep timer, power key, last failure), selection by catalogue position,
and buttons that answer "ok" only when something happened. The app's own
paths are checked to answer as before alongside."""
import json

import pytest

from quorvane import CHANNEL_NUMBERS, ROWS, Quorvane, Site, ViewerSlot, require_built
from winehelp import StandIn, wait_until, windows_path

PORT = 45161
LAUNCH_PORT = 45162
T, S = "BonDriver_T.dll", "BonDriver_S.dll"


def api(host, path):
    """(status, parsed JSON) of a /web/api request."""
    status, body = host.get("/web/api/" + path)
    return status, json.loads(body)


def state(host):
    status, answer = api(host, "state")
    assert status == 200, answer
    return answer


def assert_error(answer, status, expected_status, text=None):
    assert status == expected_status, answer
    assert set(answer) == {"error", "detail"}, answer
    if text is not None:
        assert answer["error"] == text
    assert "\\" not in answer["detail"] and ":/" not in answer["detail"], answer  # no folders of the PC


# --- TVTest closed -------------------------------------------------------------------------------

def test_with_tvtest_closed_the_state_says_so_and_keys_that_need_it_fail(host, viewers):
    viewers.use(None)
    answer = state(host)
    assert answer["viewer"] is False
    for field in ("channel", "programme", "next", "volume", "muted", "fullScreen", "playback", "timerMinutes"):
        assert answer[field] is None, field
    assert answer["powerAction"] in ("none", "shutdown", "hibernate", "sleep", "monitorOff")

    status, answer = api(host, "button?id=5")
    assert_error(answer, status, 503, "TVTestが起動していません")
    status, answer = api(host, "select?kind=0&position=0")
    assert_error(answer, status, 503, "TVTestが起動していません")
    # Page keys act on the phone alone: nothing can fail.
    assert api(host, "button?id=37") == (200, {"ok": True})
    # The app's paths answer as they always have.
    assert host.get("/ButtonDown?button=5") == (200, "OK")


def test_bad_arguments_get_a_json_error_without_folders(host, viewers):
    viewers.use(None)
    for path, expected in [("select", 400), ("select?kind=5&position=0", 400), ("select?kind=0&position=40", 404),
                           ("channels?kind=x", 400), ("button?id=40", 400), ("nothing", 404)]:
        status, answer = api(host, path)
        assert_error(answer, status, expected)


def test_channels_list_the_catalogue_by_position(host):
    for kind, names in ROWS.items():
        status, answer = api(host, f"channels?kind={kind}")
        assert status == 200
        assert answer["kind"] == kind
        assert [(c["position"], c["name"]) for c in answer["channels"]] == list(enumerate(names))
        assert all(c["programme"] is None and c["next"] is None for c in answer["channels"])  # no EPG here


# --- TVTest running ------------------------------------------------------------------------------

def test_the_state_tells_the_channel_volume_and_playback_as_tvtest_reports_them(host, viewers):
    standin = viewers.use(["--driver=" + T, "--volume=35", "--muted", "--duration=3600000", "--position=120000"])
    since = standin.mark()
    assert api(host, "select?kind=0&position=3") == (200, {"ok": True})  # テレビ朝日
    assert standin.events("set_channel", since)[-1]["channel"] == CHANNEL_NUMBERS[0][3]
    answer = state(host)
    assert answer["viewer"] is True
    assert answer["channel"] == {"kind": 0, "position": 3, "name": "テレビ朝日", "serviceId": 1064,
                                 "networkId": 32741, "transportStreamId": 32741}
    assert (answer["volume"], answer["muted"], answer["fullScreen"]) == (35, True, False)
    assert answer["playback"] == {"duration": 3600000, "position": 120000}
    assert answer["powerAction"] == "closeViewer"
    for event in ("get_channel_info", "get_volume", "get_fullscreen"):
        assert standin.events(event, since), event


def test_changes_at_the_pc_and_through_the_app_show_in_the_state(host, viewers):
    standin = viewers.use(["--driver=" + T])
    assert (state(host)["volume"], state(host)["muted"]) == (50, False)
    assert standin.control("volume 20") == 1 and standin.control("mute 1") == 1
    assert standin.control("fullscreen 1") == 1
    answer = state(host)
    assert (answer["volume"], answer["muted"], answer["fullScreen"]) == (20, True, True)
    assert host.get("/SetVolume?volume=70") == (200, "OK")
    assert state(host)["volume"] == 70


def test_a_channel_outside_the_catalogue_keeps_tvtests_name(host, viewers):
    standin = viewers.use(["--driver=" + T, "--channel-name=試験局\\1", "--no-tvtplay"])
    assert standin.control("channel 0 40") == 1
    answer = state(host)
    assert answer["channel"]["kind"] is None and answer["channel"]["position"] is None
    assert answer["channel"]["name"] == "試験局\\1"
    assert answer["playback"] is None
    # A listed channel takes the channel file's name, whatever TVTest calls it.
    assert standin.control("channel 0 0") == 1
    assert state(host)["channel"]["name"] == ROWS[0][0]


def test_select_by_position_switches_the_driver_when_the_current_one_cannot(host, viewers):
    standin = viewers.use(["--driver=" + T])
    since = standin.mark()
    assert api(host, "select?kind=1&position=2") == (200, {"ok": True})  # BS朝日1
    assert standin.events("set_driver", since)[-1]["path"].endswith(S)
    assert state(host)["channel"] == {"kind": 1, "position": 2, "name": "BS朝日1", "serviceId": 151,
                                      "networkId": 4, "transportStreamId": 16400}
    # The shared row map of the phones plays no part: another list in between changes nothing.
    host.get("/GetChannelList?space=2")
    assert api(host, "select?kind=0&position=1") == (200, {"ok": True})
    assert state(host)["channel"]["name"] == ROWS[0][1]


def test_a_channel_tvtest_refuses_is_not_reported_as_done(host, viewers):
    viewers.use(["--driver=" + T, "--refuse-channel=" + T])
    status, answer = api(host, "select?kind=0&position=0")
    assert_error(answer, status, 500, "チャンネルを切り替えられませんでした")


def test_buttons_reach_tvtest_and_the_timer_shows_its_minutes(host, viewers):
    standin = viewers.use(["--driver=" + T])
    since = standin.mark()
    assert api(host, "button?id=5") == (200, {"ok": True})
    assert standin.wait_for("button_down", since)["index"] == 5
    assert state(host)["timerMinutes"] is None
    assert api(host, "button?id=35") == (200, {"ok": True})
    wait_until(lambda: state(host)["timerMinutes"] == 30, 10, "the timer's 30 minutes")
    assert host.get("/ButtonDown?button=35") == (200, "OK")
    wait_until(lambda: state(host)["timerMinutes"] == 60, 10, "the timer's 60 minutes")
    # The power key ends TVTest and the timer together.
    assert api(host, "button?id=34") == (200, {"ok": True})
    standin.wait_for("close", since, timeout=20)
    viewers.use(None)
    assert state(host)["timerMinutes"] is None


# --- starting TVTest -----------------------------------------------------------------------------

def test_power_on_starts_tvtest_or_says_it_could_not(wine, tmp_path):
    require_built()
    site = Site(tmp_path / "pc")
    tvtest = StandIn(wine, tmp_path / "tvtest").lay_out()
    settings = site.settings(LAUNCH_PORT, TVTest=windows_path(tvtest.exe),
                             TVTestOption=f"--drivers-dir={windows_path(site.drivers)} --driver={T}")
    with Quorvane(wine, tmp_path / "quorvane", LAUNCH_PORT, settings) as host:
        try:
            assert api(host, "button?id=32") == (200, {"ok": True})
            tvtest.attach(timeout=60)
            wait_until(lambda: state(host)["viewer"], 20, "the started TVTest to answer")
            assert state(host)["lastError"] is None
        finally:
            tvtest.stop()
        wait_until(lambda: not state(host)["viewer"], 20, "Quorvane to let go of the viewer")

        # TVTest.exe replaced by a file Windows cannot start.
        tvtest.exe.write_bytes(b"not a program")
        status, answer = api(host, "button?id=33")
        assert_error(answer, status, 500, "TVTestを起動できませんでした")
        assert state(host)["lastError"] == "TVTestを起動できませんでした"
        assert host.get("/ButtonDown?button=32") == (200, "OK")  # the app is told nothing new
