"""The layout stream as the phone reads it, and the measure its pictures are
held to: a plain double-precision Lanczos-2 resampler in linear light,
written independently of the program's weight tables and kernels."""
import math
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "remocon"))

import png  # noqa: E402

HEAD_FIELDS = ("Columns", "ButtonCount", "ButtonHeight", "HSpacing", "VSpacing", "FixedRows", "BackColor",
               "BackColor2")


def read_stream(data):
    """(head, records): head as a dict of the 32-byte head's fields; each record a dict with kind, data
    (caption text or PNG bytes), size (captions only) and command. Raises when anything is left over."""
    head = dict(zip(HEAD_FIELDS, struct.unpack(">2i3f3i", data[:32])))
    pos, records = 32, []

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise ValueError(f"the stream ends at {len(data)}, {n} bytes wanted at {pos}")
        pos += n
        return data[pos - n:pos]

    for _ in range(head["ButtonCount"]):
        kind, n = struct.unpack(">ii", take(8))
        body = take(n)
        record = {"kind": kind, "data": body.decode("utf-8") if kind == 0 else body}
        if kind == 0:
            record["size"] = struct.unpack(">i", take(4))[0]
        record["command"] = struct.unpack(">i", take(4))[0]
        records.append(record)
    if pos != len(data):
        raise ValueError(f"{len(data) - pos} bytes after the last record")
    return head, records


def target_size(width, height, size, layout_width, button_height):
    """The canvas height and the (width, height) the picture is sent at."""
    size = min(max(size, 1), 100)
    canvas = math.trunc(height * 100 / size + 0.5)
    t = math.trunc(layout_width * button_height / 100 + 0.5)
    return canvas, (max(1, t * width // canvas), t)


def placement(width, height, size, layout_width, button_height):
    """(out_w, out_h, bottom, rows): the sent picture's size and where the picture lies in it, rows from
    stored row bottom: the canvas's picture rows scaled to the sent height, rounded to whole rows."""
    canvas, (out_w, out_h) = target_size(width, height, size, layout_width, button_height)
    below = (canvas - height) // 2

    def scaled(row):
        return (2 * row * out_h + canvas) // (2 * canvas)

    bottom = min(scaled(below), out_h - 1)
    rows = min(max(scaled(below + height) - bottom, 1), out_h - bottom)
    return out_w, out_h, bottom, rows


# --- the reference ---------------------------------------------------------------

TOP = 16320.0


def _lanczos2(x):
    x = abs(x)
    if x < 1e-12:
        return 1.0
    if x >= 2.0:
        return 0.0
    return math.sin(math.pi * x) * math.sin(math.pi * x / 2) / (math.pi * math.pi * x * x / 2)


def _to_linear(v):
    x = v / 255.0
    return (x / 12.92 if x <= 0.04045 else ((x + 0.055) / 1.055) ** 2.4) * TOP


def _from_linear(v):
    x = min(max(v, 0.0), TOP) / TOP
    return (12.92 * x if x <= 0.0031308 else 1.055 * x ** (1 / 2.4) - 0.055) * TOP


def _weights(src, dst):
    """Per output position: (source index, weight), the window widened by the reduction, taps past the edges
    taken as the edge sample."""
    scale = max(src / dst, 1.0)
    table = []
    for i in range(dst):
        centre = (i + 0.5) * src / dst
        w = {}
        for j in range(math.floor(centre - 2 * scale) - 1, math.ceil(centre + 2 * scale) + 2):
            v = _lanczos2((j + 0.5 - centre) / scale)
            k = min(max(j, 0), src - 1)
            w[k] = w.get(k, 0.0) + v
        total = sum(w.values())
        table.append([(k, v / total) for k, v in w.items() if v != 0])
    return table


def reference_resize(width, height, channels, rows, dst_width, dst_height):
    """rows top first, 8-bit samples; the result as 8-bit levels, rows top first. Colour is filtered in
    linear light, weighted by alpha for 4 channels."""
    alpha = channels == 4
    colour = 3 if alpha else channels
    pixels = []
    for row in rows:
        line = []
        for x in range(width):
            px = [_to_linear(row[x * channels + c]) for c in range(colour)]
            if alpha:
                a = row[x * channels + 3] * 64.0
                px = [v * a / TOP for v in px] + [a]
            line.append(px)
        pixels.append(line)
    wx, wy = _weights(width, dst_width), _weights(height, dst_height)
    mid = [[[sum(w * line[j][c] for j, w in wx[x]) for c in range(channels)] for x in range(dst_width)]
           for line in pixels]
    out = []
    for y in range(dst_height):
        line = bytearray()
        for x in range(dst_width):
            px = [sum(w * mid[j][x][c] for j, w in wy[y]) for c in range(channels)]
            for c in range(colour):
                # Alpha-weighted colour is divided by the filtered alpha as it
                # came out, before that is clamped.
                v = (px[c] * TOP / px[3] if px[3] > 0 else 0.0) if alpha else px[c]
                line.append(math.floor(_from_linear(v) / 64 + 0.5))
            if alpha:
                line.append(math.floor(min(max(px[3], 0.0), TOP) / 64 + 0.5))
        out.append(line)
    return out


def placed_rows(width, channels, rows, out_h, bottom):
    """The picture's rows (top first) on the sent picture's out_h rows, zero rows elsewhere, bottom of them
    below the picture."""
    empty = bytearray(width * channels)
    return [empty] * (out_h - len(rows) - bottom) + list(rows) + [empty] * bottom


def max_difference(a_rows, b_rows, channels, min_alpha=0):
    """The largest difference of two pictures' samples; colour only where both alphas reach min_alpha."""
    worst = 0
    for a_row, b_row in zip(a_rows, b_rows):
        for i in range(0, len(a_row), channels):
            opaque = channels != 4 or min(a_row[i + 3], b_row[i + 3]) >= min_alpha
            for c in range(channels):
                if opaque or c == 3:
                    worst = max(worst, abs(a_row[i + c] - b_row[i + c]))
    return worst
