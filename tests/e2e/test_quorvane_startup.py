"""Quorvane's start-up meeting bad input: a channel file that cannot be read
or holds a line that is no number. Whatever goes wrong is shown in the error
box; the program runs on with its servers stopped and its settings window at
hand. Each test starts its own Quorvane."""
import pytest

from quorvane import ROWS, TERRESTRIAL_CH2, Quorvane, Site, crlf_cp932, held_open, require_built

PORT = 45104


@pytest.fixture
def site(tmp_path):
    require_built()
    return Site(tmp_path / "pc")


def assert_stopped_with_window_at_hand(host):
    assert host.proc.poll() is None, "the program ended"
    assert host.window()["visible"] is True
    assert (host.control("Start")["enabled"], host.control("Stop")["enabled"]) == (True, False)
    assert not host.answers()


@pytest.mark.parametrize("fault, shown", [
    ("line", "'X' is not a valid integer value"),
    ("space", "'zz' is not a valid integer value"),
    ("locked", "BonDriver_T.ch2"),
])
def test_a_channel_file_that_fails_at_start_up_is_shown_and_start_works_once_it_is_mended(wine, site, tmp_path,
                                                                                          fault, shown):
    channel_file = site.drivers / "BonDriver_T.ch2"
    if fault == "line":
        channel_file.write_bytes(crlf_cp932(TERRESTRIAL_CH2 + "bad,X,14,1,,1024,32736,32736,1\n"))
    elif fault == "space":
        channel_file.write_bytes(crlf_cp932(TERRESTRIAL_CH2.replace(";#SPACE(0,UHF)", ";#SPACE(zz,UHF)")))
    host = Quorvane(wine, tmp_path / "quorvane", PORT, site.settings(PORT)).lay_out()
    try:
        if fault == "locked":
            with held_open(wine, channel_file):
                host.start(serving=False)
                box = host.message_box()
        else:
            host.start(serving=False)
            box = host.message_box()
        assert box is not None and shown in box, box
        assert_stopped_with_window_at_hand(host)

        channel_file.write_bytes(crlf_cp932(TERRESTRIAL_CH2))
        host.start_servers()
        assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
        assert host.close() == 0
    finally:
        host.kill()
    assert host.ini.read_bytes().decode("cp932") == site.settings(PORT)
