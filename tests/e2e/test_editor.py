"""The layout editor in the running host: "リモコンの編集" opens it over the
program folder's remocon.dat; OK saves, and the next "/GetRemoconData" shows
the change; Cancel leaves the served stream as it was; a layout request while
the editor is open answers from the file and leaves the editor alone."""
import shutil
import struct
import urllib.request

import pytest

from quorvane import Quorvane, Site, held_open, require_built, wintool
from winehelp import WIN64_BIN, wait_until

PORT = 45115
WM_COMMAND, IDOK, IDCANCEL = 0x0111, 1, 2


def layout_file(columns, captions):
    """remocon.dat: the 48-byte header, then one caption record per button."""
    head = struct.pack("<iiiifffiiiii", 480, 854, columns, len(captions), 12.5, 2.0, 2.0, 1, 0x404040, 0x202020,
                       1, 3)
    records = b""
    for i, caption in enumerate(captions):
        text = caption.encode("cp932")
        records += struct.pack("<ii", 0, len(text)) + text + struct.pack("<ii", 40, i)
    return head + records


def stream_head(port):
    """The phone's view of the layout: (columns, button count, captions)."""
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/GetRemoconData", timeout=60) as reply:
        assert reply.status == 200
        body = reply.read()
    columns, count = struct.unpack(">ii", body[:8])
    captions, at = [], 32
    for _ in range(count):
        kind, n = struct.unpack(">ii", body[at:at + 8])
        assert kind == 0
        captions.append(body[at + 8:at + 8 + n].decode("utf-8"))
        at += 8 + n + 8
    assert at == len(body)
    return columns, count, captions


class EditorHost(Quorvane):
    def lay_out(self):
        super().lay_out()
        shutil.copy2(WIN64_BIN / "imglib.dll", self.folder / "imglib.dll")
        (self.folder / "remocon.dat").write_bytes(layout_file(4, ["電源", "地デジ", "BS", "CS", "ファイル"]))
        return self

    def editor(self):
        windows = wintool(self.session, "windows", "--class=TEditor")["windows"]
        return next((w for w in windows if w["pid"] == self.pid and w["visible"]), None)

    def open_editor(self):
        self.click("リモコンの編集")
        return wait_until(self.editor, 30, "the editor to open")

    def close_editor(self, editor, command):
        wintool(self.session, "post", f"--hwnd={editor['hwnd']}", f"--msg={WM_COMMAND}", f"--wparam={command}")
        wait_until(lambda: self.editor() is None, 30, "the editor to close")

    def editor_field(self, editor, place):
        children = wintool(self.session, "children", f"--hwnd={editor['hwnd']}")["children"]
        return next(c for c in children if c["class"] == "Edit" and (c["x"], c["y"]) == place)


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    require_built()
    return Site(tmp_path_factory.mktemp("pc"))


def test_editor_changes_reach_the_phone_only_after_ok(wine, site, tmp_path):
    with EditorHost(wine, tmp_path / "quorvane", PORT, site.settings(PORT)) as host:
        assert stream_head(PORT) == (4, 5, ["電源", "地デジ", "BS", "CS", "ファイル"])
        editor = host.open_editor()
        assert editor["text"] == "リモコン設定"
        columns = host.editor_field(editor, (60, 68))
        count = host.editor_field(editor, (60, 96))
        assert (columns["text"], count["text"]) == ("4", "5")

        # While the editor is open the phone is served from the file, and the
        # editor's own copy stays as it was.
        assert stream_head(PORT) == (4, 5, ["電源", "地デジ", "BS", "CS", "ファイル"])
        assert host.editor()["hwnd"] == editor["hwnd"]
        assert host.editor_field(editor, (60, 96))["text"] == "5"

        # A change confirmed with OK is in the next layout.
        assert wintool(wine, "settext", f"--hwnd={columns['hwnd']}", "--text=3")["set"]
        assert wintool(wine, "settext", f"--hwnd={count['hwnd']}", "--text=3")["set"]
        host.close_editor(editor, IDOK)
        assert stream_head(PORT) == (3, 3, ["電源", "地デジ", "BS"])

        # Cancel leaves the served layout unchanged.
        editor = host.open_editor()
        count = host.editor_field(editor, (60, 96))
        assert count["text"] == "3"
        assert wintool(wine, "settext", f"--hwnd={count['hwnd']}", "--text=1")["set"]
        host.close_editor(editor, IDCANCEL)
        assert stream_head(PORT) == (3, 3, ["電源", "地デジ", "BS"])
        assert host.message_box(timeout=1) is None


def test_a_save_the_file_refuses_keeps_the_editor_open_with_the_edits(wine, site, tmp_path):
    """Another program holds remocon.dat open without sharing while OK is pressed: the save waits a moment,
    then says why; the editor stays open with what was typed, and OK saves it once the file is free."""
    with EditorHost(wine, tmp_path / "quorvane", PORT, site.settings(PORT)) as host:
        editor = host.open_editor()
        columns = host.editor_field(editor, (60, 68))
        assert wintool(wine, "settext", f"--hwnd={columns['hwnd']}", "--text=2")["set"]
        with held_open(wine, host.folder / "remocon.dat"):
            wintool(wine, "post", f"--hwnd={editor['hwnd']}", f"--msg={WM_COMMAND}", f"--wparam={IDOK}")
            shown = host.message_box(timeout=30)
            assert shown is not None and "保存できませんでした" in shown
            assert host.editor()["hwnd"] == editor["hwnd"]
            assert host.editor_field(editor, (60, 68))["text"] == "2"
        host.close_editor(editor, IDOK)
        assert stream_head(PORT)[:2] == (2, 5)
