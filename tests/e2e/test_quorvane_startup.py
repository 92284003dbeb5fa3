"""Quorvane's start-up meeting bad input: a channel file that cannot be read
or holds a line that is no number, a settings file held open by another
program or saved with a byte-order mark. Whatever goes wrong is shown in the
error box; the program runs on with its servers stopped and its settings
window at hand, and never overwrites settings it could not read. Each test
starts its own Quorvane."""
import contextlib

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


@pytest.mark.parametrize("fault", ["held open", "no text"])
def test_settings_that_cannot_be_read_at_start_up_are_shown_and_never_overwritten(wine, site, tmp_path, fault):
    """Held open without sharing by another program, or saved as UTF-16
    without its byte-order mark (no text in the ANSI code page)."""
    host = Quorvane(wine, tmp_path / "quorvane", PORT, None).lay_out()
    data = site.settings(PORT).encode("cp932" if fault == "held open" else "utf-16-le")
    host.ini.write_bytes(data)
    try:
        with held_open(wine, host.ini) if fault == "held open" else contextlib.nullcontext():
            host.start(serving=False)
            box = host.message_box()
        assert box is not None and "Quorvane.ini" in box, box
        assert_stopped_with_window_at_hand(host)
        # The window shows the defaults; saving them would lose the user's settings.
        assert host.close() == 0
    finally:
        host.kill()
    assert host.ini.read_bytes() == data


@pytest.mark.parametrize("encoding", ["utf-8-sig", "utf-16", "utf-16-be"])
def test_a_settings_file_saved_with_a_byte_order_mark_is_read_and_written_back_alike(wine, site, tmp_path, encoding):
    """utf-16 is little-endian with its mark; Python writes no mark for utf-16-be, so it is added."""
    text = site.settings(PORT)
    data = text.encode(encoding)
    if encoding == "utf-16-be":
        data = b"\xfe\xff" + data
    host = Quorvane(wine, tmp_path / "quorvane", PORT, None).lay_out()
    host.ini.write_bytes(data)
    try:
        host.start()  # serving: the TVTest path, the drivers and the port were read
        assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
        host.type_into((80, 392), "3")  # AffinityMask
        assert host.close() == 0
    finally:
        host.kill()
    saved = host.ini.read_bytes()
    assert saved[:3 if encoding == "utf-8-sig" else 2] == data[:3 if encoding == "utf-8-sig" else 2]
    body = saved[2:].decode("utf-16-be") if encoding == "utf-16-be" else saved.decode(encoding)
    assert body == text.replace("AffinityMask=0", "AffinityMask=3")


def test_leftovers_of_saves_cut_short_are_removed_at_start_up(wine, site, tmp_path):
    """A kill between writing the temporary file and moving it leaves
    Quorvane.ini.<pid>.tmp or remocon.dat.<pid>.tmp behind; only those of ended processes go."""
    host = Quorvane(wine, tmp_path / "quorvane", PORT, site.settings(PORT)).lay_out()
    stale = ["Quorvane.ini.4294967292.tmp", "Quorvane.ini.4294967288.tmp", "remocon.dat.4294967292.tmp",
             "REMOCON.DAT.4294967284.tmp"]
    kept = ["Quorvane.ini.tmp", "Quorvane.ini.12a.tmp", "remocon.dat.tmp", "remocon.dat.x.tmp", "notes.txt"]
    for name in stale + kept:
        (host.folder / name).write_text("half a save")
    with host:
        assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
        assert [name for name in stale + kept if (host.folder / name).exists()] == kept
