#!/usr/bin/env python3
"""Draws Quorvane's application icon and writes it as a Windows .ico file.

    make_icon.py OUTPUT.ico [--png-dir DIR]

The picture: a rounded tile in deep blue with a phone-shaped remote in white
whose screen shows a small TV picture and three buttons. Every size is drawn
from the same shapes (supersampled 4x4 for smooth edges), so the small sizes
stay sharp instead of being scaled down from the large one. Sizes 16-48 are
stored as 32-bit DIBs (read by every Windows version), 256 as PNG (the form
Windows expects for that size). Only the standard library is used."""
import argparse
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 20, 24, 32, 48, 256)
SUPERSAMPLE = 4

BLUE_TOP = (0x1E, 0x5E, 0xC8)
BLUE_BOTTOM = (0x0E, 0x35, 0x8A)
WHITE = (0xFF, 0xFF, 0xFF)
SCREEN = (0x20, 0x2A, 0x3A)
ACCENT = (0xFF, 0x9E, 0x1B)
TEAL = (0x3C, 0xD0, 0xC0)


def rounded_rect(x, y, x0, y0, x1, y1, r):
    """Whether (x, y), in units of the icon's width, lies inside the rectangle with corner radius r."""
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The colour (r, g, b) at (x, y) in [0, 1)², or None where the icon is transparent."""
    if not rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.2):
        return None
    # The remote: a white body with a dark screen, a TV picture on it and buttons below.
    if rounded_rect(x, y, 0.29, 0.12, 0.71, 0.88, 0.09):
        if rounded_rect(x, y, 0.35, 0.19, 0.65, 0.47, 0.03):
            if circle(x, y, 0.56, 0.27, 0.045):
                return ACCENT
            if y > 0.37 - (x - 0.35) * 0.35:
                return TEAL
            return SCREEN
        if circle(x, y, 0.5, 0.62, 0.075):
            return ACCENT
        for bx in (0.40, 0.5, 0.60):
            if circle(x, y, bx, 0.77, 0.035):
                return BLUE_BOTTOM
        return WHITE
    t = y
    return tuple(round(a + (b - a) * t) for a, b in zip(BLUE_TOP, BLUE_BOTTOM))


def render(size):
    """Rows of (r, g, b, a) pixels, top row first."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            acc[i] += c[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(v / covered) for v in acc) + (round(255 * covered / (n * n)),))
        rows.append(row)
    return rows


def png_bytes(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def dib_bytes(rows):
    """A 32-bit icon image: BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom up, AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def ico_bytes(images):
    """images: (size, data) pairs."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    return out + entries + blobs


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--png-dir", help="also write each size as PNG here (to look at)")
    args = parser.parse_args(argv)
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_bytes(rows) if size >= 256 else dib_bytes(rows)))
        if args.png_dir:
            Path(args.png_dir).mkdir(parents=True, exist_ok=True)
            Path(args.png_dir, f"icon-{size}.png").write_bytes(png_bytes(rows))
    Path(args.output).write_bytes(ico_bytes(images))


if __name__ == "__main__":
    main(sys.argv[1:])
