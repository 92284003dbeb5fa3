"""Remote-control layouts built from a readable description, in the two forms
the host knows: the layout file remocon.dat (little-endian, captions in
CP932) and the layout stream that "/GetRemoconData" serves (big-endian,
captions in UTF-8, pictures as the PNG to show)."""
import struct
import zlib
from dataclasses import dataclass, field


def png(width, height, rgba=(255, 90, 80, 255)):
    """A PNG of one colour, RGBA, 8 bits."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\0" + bytes(rgba) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


@dataclass
class Caption:
    text: str
    command: int
    size: int = 40


@dataclass
class Picture:
    png: bytes
    command: int
    size: int = 100


@dataclass
class Layout:
    buttons: list = field(default_factory=list)
    width: int = 480
    height: int = 854
    columns: int = 4
    button_height: float = 12.5
    h_spacing: float = 1.5
    v_spacing: float = 1.5
    fixed_rows: int = 2
    back_color: int = 0x00402818   # 0x00BBGGRR
    back_color2: int = 0x00181818
    power_off_action: int = 0
    timer_action: int = 0

    def stream(self):
        """As "/GetRemoconData" serves it (the pictures taken as already scaled)."""
        out = struct.pack(">iifffiii", self.columns, len(self.buttons), self.button_height, self.h_spacing,
                          self.v_spacing, self.fixed_rows, self.back_color, self.back_color2)
        for b in self.buttons:
            if isinstance(b, Picture):
                out += struct.pack(">ii", 1, len(b.png)) + b.png + struct.pack(">i", b.command)
            else:
                text = (b.text or " ").encode("utf-8")
                out += struct.pack(">ii", 0, len(text)) + text + struct.pack(">ii", b.size, b.command)
        return out

    def file(self):
        """remocon.dat."""
        out = struct.pack("<iiiifffiiiii", self.width, self.height, self.columns, len(self.buttons),
                          self.button_height, self.h_spacing, self.v_spacing, self.fixed_rows, self.back_color,
                          self.back_color2, self.power_off_action, self.timer_action)
        for b in self.buttons:
            if isinstance(b, Picture):
                out += struct.pack("<ii", 1, len(b.png)) + b.png
            else:
                text = b.text.encode("cp932")
                out += struct.pack("<ii", 0, len(text)) + text
            out += struct.pack("<ii", b.size, b.command)
        return out


def fixture_layout():
    """A remote with a row of PC buttons, the four list buttons, a picture and
    twelve channel buttons; two fixed rows above the sliders."""
    buttons = [Caption("電源", 34, 36), Caption("タイマー", 35, 30), Picture(png(60, 60), 33),
               Caption("地デジ", 36, 36), Caption("BS", 37), Caption("CS", 38), Caption("ファイル", 39, 34),
               Caption("", 31)]
    buttons += [Caption(str(n), n - 1, 45) for n in range(1, 13)]
    buttons += [Caption("予備", 45)]  # no such command: the host answers "ERROR"
    return Layout(buttons=buttons)


def decode_stream(data):
    """The layout stream as the phone reads it: (head dict, [Caption | Picture]); the
    pictures' size is not in the stream and stays 100."""
    columns, count, bh, hs, vs, fixed, back, back2 = struct.unpack_from(">iifffiii", data)
    head = dict(columns=columns, count=count, button_height=bh, h_spacing=hs, v_spacing=vs, fixed_rows=fixed,
                back_color=back, back_color2=back2)
    at, buttons = 32, []
    for _ in range(count):
        kind, n = struct.unpack_from(">ii", data, at)
        body = data[at + 8:at + 8 + n]
        at += 8 + n
        if kind == 1:
            (command,) = struct.unpack_from(">i", data, at)
            buttons.append(Picture(body, command))
            at += 4
        else:
            size, command = struct.unpack_from(">ii", data, at)
            buttons.append(Caption(body.decode("utf-8"), command, size))
            at += 8
    return head, buttons


def png_size(data):
    """(width, height) of a PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack_from(">II", data, 16)
