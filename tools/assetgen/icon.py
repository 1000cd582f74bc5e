"""The program icon: the hero's ship on a dark badge, 32 x 32 for the game itself and,
with its rounded corners clear, at the desktop's icon sizes."""
import struct
import zlib

import imaging
from svg import Svg
from registry import player_ship

# The sizes a desktop's hicolor theme looks for first.
DESKTOP_SIZES = (16, 24, 32, 48, 64, 128, 256)


def badge():
    d = Svg(32, 32)
    d.rect(0.5, 0.5, 31, 31, d.lin([(0, (60, 70, 96)), (1, (16, 18, 32))]), rx=6)
    d.rect(2.5, 2.5, 27, 27, (20, 24, 40), rx=5)
    player_ship(d, 16, 16, 0.85, 0)
    return d.doc()


def make():
    px = imaging.render_svg(badge(), 32, 32)
    im = imaging.Image.from_rgba(32, 32, px, "opaque")
    return imaging.png_encode(32, 32, im.finish())


def png_encode_rgba(w, h, rgba):
    """8-bit RGBA, Up filter on every row. Deterministic: no time or text chunks."""
    stride = w * 4
    raw = bytearray()
    prev = bytes(stride)
    for y in range(h):
        row = rgba[y * stride:(y + 1) * stride]
        raw.append(2)
        raw += bytes((row[i] - prev[i]) & 255 for i in range(stride))
        prev = row

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def desktop(size):
    """The badge drawn at size x size with its own alpha, for the desktop's menus."""
    return png_encode_rgba(size, size, imaging.render_svg(badge(), size, size))
