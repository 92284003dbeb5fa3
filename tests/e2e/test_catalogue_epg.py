"""The programme guide when its first build fails at start-up: Quorvane.exe
under Wine with the test EPG library (build/win64/bin/EpgFake.dll, in the
place of EDCB's EpgDataCap3.dll). That library reports NHK BS1 (service 101
of network 4, stream 16625) with two programmes dated by the packets it is
fed: a packet "\\x47DATE YYYY-MM-DD HH" puts them at HH:00 and HH:30."""
import shutil
import time

import pytest

from quorvane import ROWS, Quorvane, Site, require_built
from winehelp import WIN64_BIN, windows_path

PORT = 45132
EPG_LIBRARY = WIN64_BIN / "EpgFake.dll"


def dated_packets(year, month, day, hour):
    packet = b"\x47" + f"DATE {year:04d}-{month:02d}-{day:02d} {hour:02d}".encode("ascii")
    return packet.ljust(188, b"\0") * 2


def test_a_guide_that_fails_at_the_start_is_told_once_and_built_by_a_later_request(wine, tmp_path):
    require_built()
    if not EPG_LIBRARY.exists():
        pytest.fail(f"not built: {EPG_LIBRARY} (run scripts/build win64)")
    site = Site(tmp_path / "pc")
    edcb = tmp_path / "pc" / "EDCB"
    (edcb / "EpgData").mkdir(parents=True)
    shutil.copy2(EPG_LIBRARY, edcb / "EpgDataCap3.dll")
    dat = edcb / "EpgData" / "epg.dat"
    dat.write_bytes(dated_packets(2026, 13, 1, 20))  # no such month
    settings = site.settings(PORT, EpgDataCap3=windows_path(edcb / "EpgDataCap3.dll"),
                             EPGData=windows_path(edcb / "EpgData"))
    with Quorvane(wine, site.root / "quorvane", PORT, settings) as host:
        told = host.message_box()
        assert told is not None and "no valid start" in told, told

        # Each reply proves its request is done: a message box would have held it.
        assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]
        assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]
        assert host.message_box(timeout=0) is None

        now = time.localtime()
        dat.write_bytes(dated_packets(now.tm_year, now.tm_mon, now.tm_mday, now.tm_hour))
        hour = f"{now.tm_hour:02d}"
        assert host.text("/GetChannelList?space=1") == f"NHK BS1<br>{hour}:00 News<br>{hour}:30 ドラマ"
        assert host.message_box(timeout=0) is None
