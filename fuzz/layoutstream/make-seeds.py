#!/usr/bin/env python3
"""Writes the layout-stream fuzz target's seeds: layouts with small pictures of every channel count at
Sizes from 1 to beyond 100, on headers from a phone's to extreme ones. Run from this folder."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "remocon"))
import png  # noqa: E402
from remocon_file import layout_bytes  # noqa: E402


def header(width=480, button_height=12.5):
    return dict(Width=width, Height=854, Columns=4, ButtonCount=0, ButtonHeight=button_height, HSpacing=1.5,
                VSpacing=1.5, FixedRows=3, BackColor=0x203040, BackColor2=0x102030, PowerOffAction=2,
                TimerAction=4)


def picture(width, height, channels):
    return png.encode(width, height, channels,
                      [bytes((x * 37 + y * 11 + c) % 256 for x in range(width) for c in range(channels))
                       for y in range(height)])


SEEDS = {
    "sizes": layout_bytes(header(), [("picture", picture(6, 4, 3), size, i) for i, size in
                                     enumerate((1, 13, 50, 100, 150, 0, -7))]),
    "channels": layout_bytes(header(), [("picture", picture(5, 5, c), 60, c) for c in (1, 2, 3, 4)]),
    "tall-at-size-1": layout_bytes(header(1080, 20.0), [("picture", picture(1, 64, 1), 1, 3)]),
    "wide": layout_bytes(header(1080, 20.0), [("picture", picture(64, 1, 4), 100, 3)]),
    "tall-button": layout_bytes(header(500, 25.0), [("picture", picture(3, 3, 4), 100, 3)]),
    "mixed": layout_bytes(header(), [("caption", "録画", 40, 3), ("picture", b"not a picture", 80, 4),
                                     ("picture", picture(8, 8, 3), 80, 5), ("caption", "", 30, 6)]),
}
for name, data in SEEDS.items():
    with open(os.path.join("seeds", name), "wb") as f:
        f.write(data)
