"""remocon.dat as Python writes it: the 48-byte header (little-endian), then
one record per button. Shared by the default layout's generator and the
end-to-end tests, which write their fixture layouts with it.

A button is (kind, data, size, command): kind "caption" with its text (str,
stored in code page 932) or kind "picture" with the picture file's bytes.
"""
import struct

# The editor's command list, by number: the phone sends the number.
COMMANDS = [f"ボタン{i}" for i in range(1, 33)] + [
    "電源ON(WOL有り)", "電源ON", "電源OFF", "タイマー", "地デジ", "BS", "CS", "ファイル"]
ACTIONS = ["None", "シャットダウン", "休止", "スリープ", "モニタOFF"]

HEADER_FIELDS = ("Width", "Height", "Columns", "ButtonCount", "ButtonHeight", "HSpacing", "VSpacing",
                 "FixedRows", "BackColor", "BackColor2", "PowerOffAction", "TimerAction")
HEADER_FORMAT = "<4i3f5i"


def header_bytes(header, button_count=None):
    """The 48-byte header; ButtonCount is the number of buttons unless given."""
    values = dict(header)
    if button_count is not None:
        values["ButtonCount"] = button_count
    return struct.pack(HEADER_FORMAT, *(values[f] for f in HEADER_FIELDS))


def button_bytes(kind, data, size, command):
    if kind == "picture":
        body = struct.pack("<ii", 1, len(data)) + bytes(data)
    else:
        text = data.encode("cp932")  # strict: a caption the code page cannot hold is an error
        body = struct.pack("<ii", 0, len(text)) + text
    return body + struct.pack("<ii", size, command)


def layout_bytes(header, buttons):
    return header_bytes(header, len(buttons)) + b"".join(button_bytes(*b) for b in buttons)


def colour(text):
    """"#RRGGBB" as the file keeps colours: 0x00BBGGRR."""
    rgb = int(text.lstrip("#"), 16)
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)
