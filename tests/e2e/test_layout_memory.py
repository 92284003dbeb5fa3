"""What "/GetRemoconData" costs the host's memory under Wine, as a hostile or
careless layout would drive it: a huge picture at a small Size, and many
requests that each prepare a picture anew."""
import os
import sys
import time
import urllib.request
from pathlib import Path

import pytest

from phone_layout import read_stream
from quorvane import Quorvane, Site, require_built

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "remocon"))
import png  # noqa: E402
from remocon_file import layout_bytes  # noqa: E402

PORT = 45108
MB = 1 << 20


@pytest.fixture
def host(wine, tmp_path):
    require_built()
    site = Site(tmp_path / "pc")
    with Quorvane(wine, tmp_path / "quorvane", PORT, site.settings(PORT)) as quorvane:
        yield quorvane


def header(**fields):
    base = dict(Width=1080, Height=1920, Columns=4, ButtonCount=0, ButtonHeight=20.0, HSpacing=1.5, VSpacing=2.0,
                FixedRows=3, BackColor=0, BackColor2=0, PowerOffAction=0, TimerAction=0)
    return {**base, **fields}


def remocon_data(host):
    with urllib.request.urlopen(f"http://127.0.0.1:{host.port}/GetRemoconData", timeout=120) as reply:
        return read_stream(reply.read())


def test_a_huge_picture_at_size_1_costs_the_request_far_less_than_its_canvas(host):
    """A 65 KB gray PNG of 8192 x 8192 at Size 1 has a canvas of 8192 x 819200 pixels (6.7 GB); the phone
    gets 2 x 216. The request's peak stays within 256 MB above the idle host."""
    small = png.encode(2, 2, 1, [b"\1\2", b"\3\4"])
    (host.folder / "remocon.dat").write_bytes(layout_bytes(header(), [("picture", small, 1, 7)]))
    remocon_data(host)  # the image library loaded: the host as it idles between requests
    side = 8192
    picture = png.encode(side, side, 1, [bytes([200]) * side] * side)
    (host.folder / "remocon.dat").write_bytes(layout_bytes(header(), [("picture", picture, 1, 7)]))
    idle = host.memory()["VmRSS"]
    started = time.monotonic()
    _, records = remocon_data(host)
    took = time.monotonic() - started
    peak = host.memory()["VmHWM"]
    print(f"\n8192x8192 gray at Size 1: {took:.2f} s, peak {(peak - idle) / MB:.0f} MB above idle")
    assert records[0]["kind"] == 1
    assert png.decode(records[0]["data"])[:3] == (2, 216, 1)
    assert peak - idle < 256 * MB


def test_requests_that_prepare_pictures_anew_do_not_grow_the_host(host):
    """Each request below meets a picture it has not seen (so it needs the image library) that no reader
    decodes. 1000 of them leave the host within 5 MB of where it was after the first 100."""
    def serve(i):
        undecodable = b"\x89PNG\r\n\x1a\n not a picture %d" % i
        path = host.folder / "remocon.dat"
        path.write_bytes(layout_bytes(header(), [("picture", undecodable, 50, 1)]))
        saved = time.time() - 5  # saved a while ago: the host reads it at once
        os.utime(path, (saved, saved))
        _, records = remocon_data(host)
        assert records[0] == {"kind": 0, "data": " ", "size": 50, "command": 1}

    for i in range(100):
        serve(i)
    before = host.memory()["VmRSS"]
    for i in range(100, 1100):
        serve(i)
    grown = host.memory()["VmRSS"] - before
    print(f"\n1000 requests: the host grew by {grown / MB:.1f} MB")
    assert grown < 5 * MB
