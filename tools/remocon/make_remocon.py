#!/usr/bin/env python3
"""Builds remocon.dat from a readable layout description (default-remocon.txt
is the one shipped with the program):

    make_remocon.py DESCRIPTION OUTPUT

The pictures named in the description are drawn here, antialiased, as
RGBA PNG files, so the layout file is made from text alone.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png  # noqa: E402
from remocon_file import ACTIONS, COMMANDS, colour, layout_bytes  # noqa: E402

PICTURE_SIZE = 96   # pixels; the host scales them to the phone's button height
SUPERSAMPLING = 4   # samples per pixel along each axis


class DescriptionError(Exception):
    pass


# --- the pictures: shapes in a square from -0.5 to 0.5, y pointing up --------

def _on_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= half_width


def _power(x, y):
    r = math.hypot(x, y)
    ring = abs(r - 0.32) <= 0.05 and not (y > 0 and abs(math.atan2(x, y)) < math.radians(38))
    return ring or _on_segment(x, y, 0, 0.42, 0, 0.04, 0.05)


def _mute(x, y):
    body = -0.40 <= x <= -0.26 and abs(y) <= 0.11
    cone = -0.26 <= x <= 0.02 and abs(y) <= 0.11 + (x + 0.26) * 0.9
    cross = any(_on_segment(x, y, 0.12, sy * 0.14, 0.40, -sy * 0.14, 0.04) for sy in (1, -1))
    return body or cone or cross


def _fullscreen(x, y):
    ax, ay = abs(x), abs(y)
    return (0.16 <= ax <= 0.40 and 0.32 <= ay <= 0.40) or (0.32 <= ax <= 0.40 and 0.16 <= ay <= 0.40)


PICTURES = {"power": (_power, (235, 88, 72)), "mute": (_mute, (232, 232, 232)),
            "fullscreen": (_fullscreen, (232, 232, 232))}


def draw_picture(name):
    """The named picture as an RGBA PNG file: the shape's colour, its coverage as alpha."""
    inside, (red, green, blue) = PICTURES[name]
    n, s = PICTURE_SIZE, SUPERSAMPLING
    rows = []
    for py in range(n):
        row = bytearray()
        for px in range(n):
            hits = sum(inside((px + (i + 0.5) / s) / n - 0.5, 0.5 - (py + (j + 0.5) / s) / n)
                       for i in range(s) for j in range(s))
            row += bytes((red, green, blue, round(255 * hits / (s * s))))
        rows.append(row)
    return png.encode(n, n, 4, rows)


# --- the description ----------------------------------------------------------

HEADER_TYPES = {"Width": int, "Height": int, "Columns": int, "ButtonHeight": float, "HSpacing": float,
                "VSpacing": float, "FixedRows": int, "BackColor": colour, "BackColor2": colour,
                "PowerOffAction": ACTIONS.index, "TimerAction": ACTIONS.index}


def parse(text):
    """(header, buttons) as remocon_file takes them."""
    header, buttons, section = {"ButtonCount": 0}, [], None
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        try:
            if line.startswith("["):
                section = line.strip("[]")
            elif section == "header":
                key, value = (part.strip() for part in line.split("=", 1))
                header[key] = HEADER_TYPES[key](value)
            elif section == "buttons":
                command, face, size = (part.strip() for part in line.split("|"))
                if face.startswith("picture:"):
                    buttons.append(("picture", draw_picture(face[len("picture:"):]), int(size),
                                    COMMANDS.index(command)))
                else:
                    buttons.append(("caption", face, int(size), COMMANDS.index(command)))
            else:
                raise ValueError("outside a section")
        except (ValueError, KeyError) as error:
            raise DescriptionError(f"line {number}: {line!r}: {error}") from None
    missing = set(HEADER_TYPES) - set(header)
    if missing:
        raise DescriptionError("header lacks " + ", ".join(sorted(missing)))
    return header, buttons


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        header, buttons = parse(f.read())
    data = layout_bytes(header, buttons)
    temp = argv[2] + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, argv[2])


if __name__ == "__main__":
    try:
        main(sys.argv)
    except DescriptionError as error:
        sys.exit(f"{sys.argv[1]}: {error}")
