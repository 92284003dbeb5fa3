"""Halvexa inside the TVTest stand-in, driven as Quorvane drives it: the
registered message "Halvexa" with a code, and the shared block."""
import pytest

from halvexa import (CMD_BUTTON_DOWN, CMD_GET_DRIVER_PATH, CMD_GET_STATE, CMD_SET_CHANNEL, CMD_SET_DRIVER,
                     CMD_SET_VOLUME, driver_path, expected_buttons, handled)
from winehelp import StandIn


@pytest.fixture(scope="module")
def viewer(wine, tmp_path_factory):
    """One stand-in with the plug-in enabled, shared by the tests of this module."""
    standin = StandIn(wine, tmp_path_factory.mktemp("viewer"), options=[
        "--driver=BonDriver_T.dll",
        "--refuse-driver=BonDriver_Broken.dll",
        "--refuse-channel=BonDriver_NoTune.dll",
    ])
    with standin:
        yield standin


def test_plugin_describes_itself_and_registers_its_controller(viewer):
    info = viewer.events("plugin_load")[0]
    assert info["ok"] and info["version"] == 13
    assert (info["type"], info["flags"], info["name"]) == (0, 0, "Halvexa")
    assert info["description"] == "Android端末で操作可能に"
    assert info["copyright"]

    controller = viewer.events("register_controller")[0]
    assert controller["result"] == 1
    assert (controller["name"], controller["text"], controller["section"]) == ("Halvexa", "Halvexa", "Halvexa")
    assert controller["flags"] == 0 and controller["ini_file"] is None
    assert controller["controller_image"] == 0 and controller["selection_image"] == 0
    assert not controller["translate_message"] and not controller["client_data"]
    assert controller["buttons"] == expected_buttons()

    assert viewer.events("plugin_initialize")[0]["result"] is True
    assert viewer.events("plugin_enable")[0]["result"] == 1
    assert viewer.events("set_window_message_callback")[0]["installed"] is True


def test_get_driver_path_writes_the_path_into_the_block_and_answers_its_length(viewer):
    path = driver_path(viewer, "BonDriver_T.dll")
    answer = viewer.send(CMD_GET_DRIVER_PATH, None, "--fill=255")
    assert answer["string"] == path
    assert answer["result"] == len(path)


@pytest.mark.parametrize("name", ["BonDriver_S.dll", "<full path>"])
def test_set_driver_switches_by_file_name_or_full_path(viewer, name):
    wanted = driver_path(viewer, "BonDriver_S.dll")
    name = wanted if name == "<full path>" else name
    since = viewer.mark()
    try:
        assert viewer.send(CMD_SET_DRIVER, None, f"--string={name}")["result"] == 1
        switch = viewer.wait_for("set_driver", since)
        assert (switch["name"], switch["path"]) == (name, wanted)
        assert viewer.send(CMD_GET_DRIVER_PATH)["string"] == wanted
        assert handled(viewer, since, CMD_SET_DRIVER)["handled_by"] == "Halvexa.tvtp"
    finally:
        viewer.send(CMD_SET_DRIVER, None, "--string=BonDriver_T.dll")


def test_refused_driver_switch_answers_0_and_keeps_the_driver(viewer):
    assert viewer.send(CMD_SET_DRIVER, None, "--string=BonDriver_Broken.dll")["result"] == 0
    assert viewer.send(CMD_GET_DRIVER_PATH)["string"] == driver_path(viewer, "BonDriver_T.dll")


def test_driver_name_without_its_nul_never_reaches_tvtest(viewer):
    since = viewer.mark()
    assert viewer.send(CMD_SET_DRIVER, None, "--fill=65")["result"] == 0  # "AAAA..." to the block's end
    handled(viewer, since, CMD_SET_DRIVER)
    assert viewer.events("set_driver", since) == []


@pytest.mark.parametrize("space, channel, selected", [
    (1, 65537, 1),  # only the low 16 bits count
    (0, 3, 3),
    (2, 0x30005, 5),
])
def test_set_channel_reads_space_and_channel_from_the_block(viewer, space, channel, selected):
    since = viewer.mark()
    assert viewer.send(CMD_SET_CHANNEL, None, f"--ints={space},{channel}")["result"] == 1
    event = viewer.wait_for("set_channel", since)
    assert (event["space"], event["channel"], event["service"]) == (space, selected, 0)


def test_refused_channel_answers_0(viewer):
    assert viewer.send(CMD_SET_DRIVER, None, "--string=BonDriver_NoTune.dll")["result"] == 1
    try:
        since = viewer.mark()
        assert viewer.send(CMD_SET_CHANNEL, None, "--ints=0,1")["result"] == 0
        assert viewer.wait_for("set_channel", since)["result"] == 0
    finally:
        viewer.send(CMD_SET_DRIVER, None, "--string=BonDriver_T.dll")


@pytest.mark.parametrize("volume, result", [(42, 1), (0, 1), (150, 0)])
def test_set_volume_passes_lparam_and_answers_tvtests_verdict(viewer, volume, result):
    since = viewer.mark()
    assert viewer.send(CMD_SET_VOLUME, volume)["result"] == result
    event = viewer.wait_for("set_volume", since)
    assert (event["volume"], event["result"]) == (volume, result)


@pytest.mark.parametrize("index", [0, 11, 12, 30, 31])
def test_button_down_presses_the_controller_button(viewer, index):
    since = viewer.mark()
    assert viewer.send(CMD_BUTTON_DOWN, index)["result"] == 1  # TVTest took it
    press = viewer.wait_for("button_down", since)
    button = expected_buttons()[index]
    assert (press["controller"], press["index"]) == ("Halvexa", index)
    assert (press["button"], press["command"], press["result"]) == (button["name"], button["command"], 1)


def test_button_30_is_button_31_with_fullscreen(viewer):
    since = viewer.mark()
    viewer.send(CMD_BUTTON_DOWN, 30)
    press = viewer.wait_for("button_down", since)
    assert (press["button"], press["command"]) == ("ボタン31", "Fullscreen")


def test_button_outside_the_controller_answers_0(viewer):
    since = viewer.mark()
    assert viewer.send(CMD_BUTTON_DOWN, 32)["result"] == 0
    assert viewer.wait_for("button_down", since)["result"] == 0


def test_get_state_asks_tvtest_and_answers_1(viewer):
    since = viewer.mark()
    assert viewer.send(CMD_GET_STATE)["result"] == 1
    for event in ("get_volume", "get_fullscreen", "get_channel_info"):
        assert viewer.events(event, since), event


@pytest.mark.parametrize("code", [0, 8, 1000])
def test_unknown_codes_are_handled_and_answered_0(viewer, code):
    since = viewer.mark()
    answer = viewer.send(code, 5, "--fill=90")
    assert answer["result"] == 0 and answer["block_untouched"]
    assert handled(viewer, since, code)["handled_by"] == "Halvexa.tvtp"
