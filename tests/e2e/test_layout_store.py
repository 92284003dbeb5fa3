"""The phone's pictures kept prepared on disk ("cache" beside Quorvane.ini) by Quorvane.exe under Wine: the
first "/GetRemoconData" after a restart is served from there, so completely that the image library is not
needed at all; damaged entries in a folder the host cannot write still give the right stream."""
import contextlib
import shutil
import subprocess
import sys
import urllib.request
from pathlib import Path

import pytest

from phone_layout import read_stream
from quorvane import IMAGE_LIBRARY, Quorvane, Site, require_built
from test_editor import IDOK, EditorHost
from winehelp import wait_until

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "remocon"))
import png  # noqa: E402
from remocon_file import layout_bytes  # noqa: E402

PORT = 45111


def header():
    return dict(Width=1080, Height=1920, Columns=4, ButtonCount=0, ButtonHeight=15.0, HSpacing=1.5,
                VSpacing=2.0, FixedRows=3, BackColor=0, BackColor2=0, PowerOffAction=0, TimerAction=0)


def picture(i):
    side = 40 + 8 * i
    rows = [bytes(((x * (i + 3) + y * 5 + c * 70) & 255) for x in range(side) for c in range(4))
            for y in range(side)]
    return png.encode(side, side, 4, rows)


def remocon_data(host):
    with urllib.request.urlopen(f"http://127.0.0.1:{host.port}/GetRemoconData", timeout=120) as reply:
        return reply.read()


def immutable(path, on):
    """A folder even the superuser (the tests may run as root) cannot write to."""
    return subprocess.run(["chattr", "+i" if on else "-i", str(path)], capture_output=True).returncode == 0


@contextlib.contextmanager
def running(quorvane):
    """The laid-out program started, and closed as its window's system menu closes it."""
    quorvane.start()
    try:
        yield quorvane
    finally:
        quorvane.close()


@pytest.fixture
def site(tmp_path):
    require_built()
    return Site(tmp_path / "pc")


def test_the_first_request_after_a_restart_needs_no_image_library(wine, site, tmp_path):
    folder = tmp_path / "quorvane"
    quorvane = Quorvane(wine, folder, PORT, site.settings(PORT))
    quorvane.lay_out()
    layout = layout_bytes(header(), [("picture", picture(i), 60 + 10 * i, i) for i in range(4)])
    (folder / "remocon.dat").write_bytes(layout)
    with running(quorvane):
        prepared = remocon_data(quorvane)
    _, records = read_stream(prepared)
    assert [r["kind"] for r in records] == [1, 1, 1, 1]
    stored = sorted((folder / "cache").glob("*.pic"))
    assert len(stored) == 4

    # Without imglib.dll a host that looked for it would warn in a box that holds the request, and then
    # send empty captions: every picture comes from the store.
    (folder / "imglib.dll").unlink()
    with running(quorvane):
        assert remocon_data(quorvane) == prepared

    # Damaged entries in a folder it cannot write to: prepared again, the right stream all the same.
    shutil.copy2(IMAGE_LIBRARY, folder / "imglib.dll")
    for entry in stored:
        entry.write_bytes(entry.read_bytes()[: entry.stat().st_size // 2])
    damaged = [entry.read_bytes() for entry in stored]
    if not immutable(folder / "cache", True):
        pytest.skip("chattr cannot make the folder read-only here")
    try:
        with running(quorvane):
            assert remocon_data(quorvane) == prepared
    finally:
        immutable(folder / "cache", False)
    assert [entry.read_bytes() for entry in stored] == damaged  # it could neither remove nor replace them


def test_a_cache_that_is_a_link_is_never_used(wine, site, tmp_path):
    folder = tmp_path / "quorvane"
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    quorvane = Quorvane(wine, folder, PORT, site.settings(PORT))
    quorvane.lay_out()
    (folder / "remocon.dat").write_bytes(layout_bytes(header(), [("picture", picture(1), 80, 1)]))
    (folder / "cache").symlink_to(elsewhere, target_is_directory=True)
    with running(quorvane):
        _, records = read_stream(remocon_data(quorvane))
    assert records[0]["kind"] == 1
    assert list(elsewhere.iterdir()) == []


class PictureEditorHost(EditorHost):
    def lay_out(self):
        super().lay_out()
        layout = layout_bytes(header(), [("picture", picture(i), 60 + 10 * i, i) for i in range(3)])
        (self.folder / "remocon.dat").write_bytes(layout)
        return self


def test_ok_in_the_editor_prepares_the_pictures_before_the_phone_asks(wine, site, tmp_path):
    with PictureEditorHost(wine, tmp_path / "quorvane", PORT, site.settings(PORT)) as host:
        store = host.folder / "cache"
        assert not store.exists()  # nothing asked for yet
        host.close_editor(host.open_editor(), IDOK)  # the window goes, then the pictures are prepared
        wait_until(lambda: len(list(store.glob("*.pic"))) == 3, 30, "the three pictures in the store")
        # A file written anew replaces the old one: another inode.
        kept = {entry.name: entry.stat().st_ino for entry in store.glob("*.pic")}
        _, records = read_stream(remocon_data(host))
        assert [r["kind"] for r in records] == [1, 1, 1]
        # The request found them: it wrote none anew.
        assert {entry.name: entry.stat().st_ino for entry in store.glob("*.pic")} == kept
