#!/usr/bin/env python3
"""Writes the fuzz target's seeds: small layouts of every kind of record, and
a few damaged ones. Run from this folder; the seeds are kept in seeds/."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "remocon"))
import png  # noqa: E402
from remocon_file import header_bytes, layout_bytes  # noqa: E402

HEADER = dict(Width=480, Height=854, Columns=4, ButtonCount=0, ButtonHeight=12.5, HSpacing=1.5, VSpacing=1.5,
              FixedRows=3, BackColor=0x203040, BackColor2=0x102030, PowerOffAction=2, TimerAction=4)
PICTURE = png.encode(4, 2, 4, [bytes(range(16)), bytes(range(16, 32))])
SEEDS = {
    "empty": layout_bytes(HEADER, []),
    "captions": layout_bytes(HEADER, [("caption", "abc", 40, 0), ("caption", "", 30, 39), ("caption", "録画", 50, 34)]),
    "picture": layout_bytes(HEADER, [("picture", PICTURE, 100, 31), ("caption", "1", 50, 0)]),
    "kind-2": header_bytes(HEADER, 1) + b"\2\0\0\0" + layout_bytes(HEADER, [("picture", PICTURE, 80, 1)])[52:],
    "fewer-records": header_bytes(HEADER, 3) + layout_bytes(HEADER, [("caption", "a", 40, 0)])[48:],
    "short-header": header_bytes(HEADER)[:40],
    "trailing": layout_bytes(HEADER, [("caption", "x", 40, 5)]) + b"trailing",
}
for name, data in SEEDS.items():
    with open(os.path.join("seeds", name), "wb") as f:
        f.write(data)
