"""The phone's remote-control screen: "/GetRemoconData" from Quorvane.exe under
Wine, read as the phone reads it. The host reads remocon.dat beside it for
every request, so the tests change the file between requests."""
import math
import sys
import threading
import time
import urllib.error
import urllib.request
from pathlib import Path

import pytest

from phone_layout import max_difference, placed_rows, placement, read_stream, reference_resize
from quorvane import DEFAULT_LAYOUT, Quorvane, Site, require_built
from winehelp import wait_until

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "remocon"))
import make_remocon  # noqa: E402
import png  # noqa: E402
from remocon_file import header_bytes, layout_bytes  # noqa: E402

PORT = 45102
DESCRIPTION = Path(__file__).resolve().parents[2] / "tools" / "remocon" / "default-remocon.txt"


@pytest.fixture(scope="module")
def host(wine, tmp_path_factory):
    require_built()
    site = Site(tmp_path_factory.mktemp("pc"))
    with Quorvane(wine, site.root / "quorvane", PORT, site.settings(PORT)) as quorvane:
        yield quorvane


def fetch(host):
    """(status, content type, content length, body bytes) of "/GetRemoconData"."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{host.port}/GetRemoconData", timeout=60) as reply:
            return reply.status, reply.headers["Content-Type"], reply.headers["Content-Length"], reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers["Content-Type"], error.headers["Content-Length"], error.read()


def serve(host, data):
    (host.folder / "remocon.dat").write_bytes(data)
    status, kind, length, body = fetch(host)
    assert status == 200, body
    assert kind == "application/octet-stream"
    assert int(length) == len(body)
    return read_stream(body)


def header(**fields):
    base = dict(Width=480, Height=854, Columns=4, ButtonCount=0, ButtonHeight=12.5, HSpacing=1.5, VSpacing=2.0,
                FixedRows=3, BackColor=0x203040, BackColor2=0x102030, PowerOffAction=0, TimerAction=0)
    return {**base, **fields}


def picture_file(width, height, channels, sample):
    rows = [bytes(sample(x, y, c) for x in range(width) for c in range(channels)) for y in range(height)]
    return png.encode(width, height, channels, rows)


def check_picture(record, file, size, layout_width, button_height):
    """The record's PNG has the size of the algorithm and pixels within 2 levels of the reference: the
    picture scaled to its rows of the sent picture, empty rows around it."""
    width, height, channels, rows = png.decode(file)
    out_w, out_h, bottom, picture_rows = placement(width, height, size, layout_width, button_height)
    got_w, got_h, got_channels, got_rows = png.decode(record["data"])
    expected_channels = 4 if channels in (2, 4) else channels
    assert (got_w, got_h, got_channels) == (out_w, out_h, expected_channels)
    if channels == 2:  # the host makes gray and alpha colour and alpha before scaling
        rows = [bytes(v for i in range(0, len(r), 2) for v in (r[i], r[i], r[i], r[i + 1])) for r in rows]
    if (out_w, picture_rows) != (width, height):
        rows = reference_resize(width, height, expected_channels, rows, out_w, picture_rows)
    reference = placed_rows(out_w, expected_channels, rows, out_h, bottom)
    assert max_difference(got_rows, reference, expected_channels, min_alpha=64) <= 2


def test_default_layout_as_the_phone_reads_it(host):
    expected_header, buttons = make_remocon.parse(DESCRIPTION.read_text(encoding="utf-8"))
    head, records = serve(host, DEFAULT_LAYOUT.read_bytes())
    for field in ("Columns", "ButtonHeight", "HSpacing", "VSpacing", "FixedRows", "BackColor", "BackColor2"):
        assert head[field] == pytest.approx(expected_header[field]), field
    assert head["ButtonCount"] == len(buttons) == len(records)
    for (kind, data, size, command), record in zip(buttons, records):
        assert record["command"] == command
        if kind == "caption":
            assert (record["kind"], record["data"], record["size"]) == (0, data, size)
        else:
            assert record["kind"] == 1
            check_picture(record, data, size, expected_header["Width"], expected_header["ButtonHeight"])


def test_fixture_layout(host):
    wide = picture_file(100, 50, 3, lambda x, y, c: (x * 2 + y * (c + 1) * 3) % 256)
    gray_alpha = picture_file(40, 40, 2, lambda x, y, c: 255 if c else x * 6)
    buttons = [("caption", "録画", 40, 3), ("caption", "", 30, 4), ("picture", wide, 50, 34),
               ("picture", gray_alpha, 80, 31), ("picture", b"not a picture", 60, 5), ("caption", "abc", 40, 5)]
    head, records = serve(host, layout_bytes(header(), buttons))
    assert head == {"Columns": 4, "ButtonCount": 6, "ButtonHeight": 12.5, "HSpacing": 1.5, "VSpacing": 2.0,
                    "FixedRows": 3, "BackColor": 0x203040, "BackColor2": 0x102030}
    assert records[0] == {"kind": 0, "data": "録画", "size": 40, "command": 3}
    assert records[1] == {"kind": 0, "data": " ", "size": 30, "command": 4}
    # 100 x 50 at Size 50 on 480 x 12.5 %: a 60 x 60 PNG.
    assert png.decode(records[2]["data"])[:3] == (60, 60, 3)
    check_picture(records[2], wide, 50, 480, 12.5)
    check_picture(records[3], gray_alpha, 80, 480, 12.5)
    # A picture no reader decodes keeps its place as an empty caption.
    assert records[4] == {"kind": 0, "data": " ", "size": 60, "command": 5}
    assert records[5] == {"kind": 0, "data": "abc", "size": 40, "command": 5}


def test_repeated_request_and_edits_between_requests(host):
    """The host keeps prepared pictures between requests: the same layout again gives the same bytes, and
    every edit of a picture or of a setting that shapes it shows in the next answer."""
    first = picture_file(30, 20, 3, lambda x, y, c: (x * 8 + c * 60) % 256)
    edited = picture_file(30, 20, 3, lambda x, y, c: (y * 12 + c * 60) % 256)
    steps = [(header(), first, 80), (header(), first, 80), (header(), edited, 80), (header(), edited, 50),
             (header(Width=720), edited, 50), (header(Width=720, ButtonHeight=20.0), edited, 50)]
    sent = []
    for fields, picture, size in steps:
        _, records = serve(host, layout_bytes(fields, [("picture", picture, size, 7), ("caption", "x", 40, 8)]))
        check_picture(records[0], picture, size, fields["Width"], fields["ButtonHeight"])
        sent.append(records[0]["data"])
    assert sent[1] == sent[0]
    assert len(set(sent[1:])) == len(sent) - 1


def test_layout_without_buttons_is_the_head_alone(host):
    (host.folder / "remocon.dat").write_bytes(header_bytes(header()))
    status, _, length, body = fetch(host)
    assert status == 200
    assert body == bytes.fromhex("00000004 00000000 41480000 3fc00000 40000000 00000003 00203040 00102030")
    assert length == "32"


@pytest.mark.parametrize("content, expected", [
    (None, "remocon.dat"),
    (header_bytes(header(), 3) + layout_bytes(header(), [("caption", "a", 40, 0)])[48:], "Button 2 of 3"),
    (header_bytes(header())[:30], "48 bytes"),
])
def test_unreadable_layout_is_status_500_with_its_reason(host, content, expected):
    path = host.folder / "remocon.dat"
    if content is None:
        path.unlink(missing_ok=True)
    else:
        path.write_bytes(content)
    status, kind, _, body = fetch(host)
    assert status == 500
    assert expected in body.decode("utf-8", "replace")
    # The host is still serving, and the next request sees the file as it is then.
    head, records = serve(host, layout_bytes(header(Columns=2), [("caption", "next", 40, 1)]))
    assert head["Columns"] == 2 and records[0]["data"] == "next"


@pytest.mark.parametrize("content", [None, b"\0" * 47])
def test_start_up_without_a_readable_layout_shows_why_and_serves(wine, tmp_path, content):
    require_built()
    site = Site(tmp_path / "pc")
    host = Quorvane(wine, tmp_path / "quorvane", PORT + 1, site.settings(PORT + 1)).lay_out()
    layout = host.folder / "remocon.dat"
    if content is None:
        layout.unlink()
    else:
        layout.write_bytes(content)
    try:
        host.start(serving=False)
        shown = host.message_box()
        assert shown is not None and "remocon.dat" in shown
        # Start-up went on once the box was dismissed: the servers run,
        # without a layout to serve.
        wait_until(host.answers, 30, "the HTTP server after the error box")
        assert fetch(host)[0] == 500
    finally:
        host.close()


def test_a_layout_file_beyond_256_mb_is_refused_before_it_is_read(host):
    path = host.folder / "remocon.dat"
    path.write_bytes(layout_bytes(header(), [("caption", "a", 40, 0)]))
    with open(path, "r+b") as f:
        f.truncate((256 << 20) + 1)  # sparse: nothing is written
    status, _, _, body = fetch(host)
    assert status == 500
    assert f"{(256 << 20) + 1} bytes" in body.decode("utf-8", "replace")


def test_a_layout_file_rewritten_in_place_is_never_served_torn(host):
    """Another program rewrites remocon.dat in place, half at a time, in bursts: every answer is one of its
    two layouts whole, or status 500 with the reason, never a mix of both."""
    path = host.folder / "remocon.dat"
    layouts = [layout_bytes(header(), [("caption", letter * 300_000, 40, 1)]) for letter in "ab"]
    path.write_bytes(layouts[0])
    done = threading.Event()

    def rewrite():
        with open(path, "r+b") as f:
            round_ = 0
            while not done.is_set():
                data = layouts[(round_ + 1) % 2]
                for half in (0, 1):
                    f.seek(half * len(data) // 2)
                    f.write(data[half * len(data) // 2:(half + 1) * len(data) // 2])
                    f.flush()
                    time.sleep(0.015)
                round_ += 1
                if round_ % 8 == 0:
                    time.sleep(0.3)

    rewriter = threading.Thread(target=rewrite)
    rewriter.start()
    answers = {"whole": 0, "refused": 0, "torn": 0}
    try:
        end = time.monotonic() + 6
        while time.monotonic() < end:
            status, _, _, body = fetch(host)
            if status == 500:
                assert "changed while it was read" in body.decode("utf-8", "replace")
                answers["refused"] += 1
                continue
            caption = read_stream(body)[1][0]["data"]
            answers["whole" if caption in ("a" * 300_000, "b" * 300_000) else "torn"] += 1
    finally:
        done.set()
        rewriter.join()
    assert answers["torn"] == 0, answers
    assert answers["whole"] > 0, answers
