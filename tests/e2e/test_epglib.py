"""Our EPG library end to end under Wine: Quorvane, given EpgDataCap3.dll and
an EPG data folder that make-epg wrote, lists the channels with the programme
on air and the next one; a .dat file that a recorder holds open while
Quorvane reads it costs one refresh, never the programme data."""
import datetime
import shutil

import pytest

from quorvane import ROWS, Quorvane, Site, require_built
from winehelp import WIN64_BIN, wait_until, windows_path

PORT = 45113
MAKE_EPG = WIN64_BIN / "make-epg.exe"
EPG_DLL = WIN64_BIN / "EpgDataCap3.dll"


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    require_built()
    missing = [p for p in (MAKE_EPG, EPG_DLL) if not p.exists()]
    if missing:
        pytest.fail("not built: " + ", ".join(map(str, missing)) + " (run scripts/build win64)")
    return Site(tmp_path_factory.mktemp("pc"))


def minute(t):
    return t.replace(second=0, microsecond=0)


def stamp(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S")


def hhmm(t):
    return t.strftime("%H:%M")


class Guide:
    """Programmes around now, for make-epg's plan and for the rows they give."""

    def __init__(self):
        self.now = minute(datetime.datetime.now())
        self.lines = []

    def section(self, table, onid, tsid, sid, number=0, pid=0x12, version=0):
        self.lines.append(f"section {table:#x} onid={onid} tsid={tsid} sid={sid} number={number} "
                          f"pid={pid:#x} version={version}")

    def event(self, event_id, start_minutes, minutes, title, free=False):
        start = self.now + datetime.timedelta(minutes=start_minutes)
        self.lines.append(f"event {event_id} {stamp(start)} {minutes * 60} {'free ' if free else ''}{title}")
        return f"{hhmm(start)} {title}"

    def write(self, folder, name):
        folder.mkdir(parents=True, exist_ok=True)
        plan = folder.parent / (name + ".plan.txt")
        plan.write_text("\n".join(self.lines) + "\n", encoding="utf-8")
        return windows_path(plan), windows_path(folder / name)


def make_epg(wine, guide, folder, name):
    code, out = wine.run(MAKE_EPG, *guide.write(folder, name))
    assert code == 0, out


def epg_settings(site, folder):
    return site.settings(PORT, EpgDataCap3=windows_path(EPG_DLL), EPGData=windows_path(folder))


def rows(host, space):
    status, body = host.get(f"/GetChannelList?space={space}")
    assert status == 200, body
    return body.split("\f")


def test_channel_lists_show_the_programme_on_air_and_the_next_from_our_library(wine, site, tmp_path):
    folder = tmp_path / "EPG"
    terrestrial = Guide()
    expected = {}
    # Present/following, as each station sends it on PID 0x12.
    for name, onid, sid, titles in [
        ("NHK総合1・東京", 32736, 1024, ("[字]ニュース７", "[新]ドラマ１０「光る君へ」")),
        ("NHKEテレ1東京", 32737, 1032, ("ｱﾆﾒ おじゃる丸[再]", "2355 ABC")),
        ("日テレ1", 32738, 1040, ("天気・交通情報[天][交]", "[SS][HV]バラエティー")),
    ]:
        terrestrial.section(0x4E, onid, onid, sid, number=0)
        now = terrestrial.event(1, -10, 30, titles[0])
        terrestrial.section(0x4E, onid, onid, sid, number=1)
        following = terrestrial.event(2, 20, 60, titles[1])
        expected[name] = f"{name}<br>{now}<br>{following}"
    # A free-CA programme on air: listed, as the channel's state is not 3.
    terrestrial.section(0x4E, 32741, 32741, 1064, number=0)
    now = terrestrial.event(1, -30, 60, "有料の試合", free=True)
    terrestrial.section(0x4E, 32741, 32741, 1064, number=1)
    expected["テレビ朝日"] = f"テレビ朝日<br>{now}<br>" + terrestrial.event(2, 30, 60, "ドキュメント")
    make_epg(wine, terrestrial, folder, "terrestrial.dat")

    # A BS schedule in another file, on PID 0x26: a programme that has ended,
    # the one on air, the next, and one after it.
    satellite = Guide()
    satellite.section(0x50, 4, 16625, 101, pid=0x26)
    satellite.event(10, -120, 60, "終わった番組")
    on_air = satellite.event(11, -60, 90, "ＢＳ世界のドキュメンタリー")
    following = satellite.event(12, 30, 30, "[字]ＢＳニュース")
    satellite.event(13, 60, 30, "その後の番組")
    make_epg(wine, satellite, folder, "bs.dat")

    with Quorvane(wine, tmp_path / "quorvane", PORT, epg_settings(site, folder)) as host:
        assert rows(host, 0) == [expected[name] for name in ROWS[0]]
        assert rows(host, 1) == [f"NHK BS1<br>{on_air}<br>{following}"]
        # No CS channel has programme text: none is listed.
        assert host.get("/GetChannelList?space=2") == (200, "ERROR")


def test_a_dat_file_held_open_while_quorvane_reads_it_costs_one_refresh(wine, site, tmp_path):
    folder = tmp_path / "EPG"
    guide = Guide()
    guide.section(0x4E, 32736, 32736, 1024, number=0)
    on_air = guide.event(1, -5, 60, "ニュース")
    guide.section(0x4E, 32736, 32736, 1024, number=1)
    following = guide.event(2, 55, 60, "天気")
    # The recorder writes the file and keeps it open, shared with nobody,
    # while Quorvane starts and reads the folder.
    writer_log = tmp_path / "make-epg.log"
    writer = wine.spawn(MAKE_EPG, *guide.write(folder, "epg.dat"), "--hold-ms=15000", log_path=writer_log)
    try:
        wait_until(lambda: writer_log.exists() and "holding" in writer_log.read_text(errors="replace"), 30,
                   "make-epg to hold the file")
        with Quorvane(wine, tmp_path / "quorvane", PORT, epg_settings(site, folder)) as host:
            error = host.message_box(timeout=20)
            assert error is not None and "epg.dat" in error
            assert writer.wait(timeout=60) == 0
            # The recorder is done: the next list reads the folder again.
            assert rows(host, 0) == [f"NHK総合1・東京<br>{on_air}<br>{following}"]
            assert host.message_box(timeout=2) is None
    finally:
        if writer.poll() is None:
            writer.kill()
