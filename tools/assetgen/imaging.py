"""Pictures: SVG rendered by rsvg-convert, then brought to the game's key-colour rules.

The game decodes pictures to RGB565 by truncation, so a colour whose red < 8,
green < 4 and blue < 8 becomes 0, the transparent key. Visible pixels are
therefore lifted to at least (8, 4, 8); everything is snapped to the 565 grid
(lossless after decoding, and it keeps the PNG files small).
"""
import os
import struct
import subprocess
import tempfile
import zlib


def png_encode(w, h, rgb):
    """rgb: bytearray of w*h*3. Deterministic: no time or text chunks."""
    raw = bytearray()
    stride = w * 3
    prev = bytes(stride)
    for y in range(h):
        row = rgb[y * stride:(y + 1) * stride]
        # Up filter for most rows works well on smooth art; choose per row the
        # cheaper of None/Sub/Up by a simple sum-of-bytes estimate.
        sub = bytearray(stride)
        for i in range(stride):
            sub[i] = (row[i] - (row[i - 3] if i >= 3 else 0)) & 255
        up = bytearray((row[i] - prev[i]) & 255 for i in range(stride))
        cands = [(0, row), (1, sub), (2, up)]
        best = min(cands, key=lambda c: sum(b if b < 128 else 256 - b for b in c[1]))
        raw.append(best[0])
        raw += best[1]
        prev = row
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def png_decode_rgba(data):
    """Decodes the 8-bit RGBA or RGB non-interlaced PNGs that rsvg-convert writes."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos = 8
    idat = b""
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        t = data[pos + 4:pos + 8]
        d = data[pos + 8:pos + 8 + n]
        if t == b"IHDR":
            w, h, depth, ctype, _, _, inter = struct.unpack(">IIBBBBB", d)
            assert depth == 8 and inter == 0 and ctype in (2, 6)
        elif t == b"IDAT":
            idat += d
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray(w * h * 4)
    prev = bytearray(stride)
    p = 0
    for y in range(h):
        f = raw[p]
        row = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        if f == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                row[i] = (row[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((a + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pr) & 255
        if bpp == 4:
            out[y * w * 4:(y + 1) * w * 4] = row
        else:
            for x in range(w):
                out[(y * w + x) * 4:(y * w + x) * 4 + 4] = bytes(row[x * 3:x * 3 + 3]) + b"\xff"
        prev = row
    return w, h, out


def render_svg(svg, w, h):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "a.svg")
        dst = os.path.join(d, "a.png")
        with open(src, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png",
                        "-o", dst, src], check=True)
        with open(dst, "rb") as f:
            rw, rh, px = png_decode_rgba(f.read())
    assert (rw, rh) == (w, h), (rw, rh, w, h)
    return px


class Image:
    """RGB with a separate coverage mask; 0 in the mask is the transparent key."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rgb = bytearray(w * h * 3)
        self.mask = bytearray(w * h)

    @staticmethod
    def from_rgba(w, h, px, mode):
        """mode "sprite": hard alpha at 50 %; "glow": composite over black;
        "opaque": composite over black, everything visible."""
        im = Image(w, h)
        for i in range(w * h):
            r, g, b, a = px[i * 4:i * 4 + 4]
            if mode == "sprite":
                if a >= 128:
                    im.rgb[i * 3:i * 3 + 3] = bytes((r, g, b))
                    im.mask[i] = 1
            else:
                r, g, b = r * a // 255, g * a // 255, b * a // 255
                im.rgb[i * 3:i * 3 + 3] = bytes((r, g, b))
                im.mask[i] = 1 if (mode == "opaque" or a > 0) else 0
        return im

    def outline(self, cells, darken=0.32, dark=(12, 8, 16)):
        """Darkens every visible pixel that borders the key (or its frame's edge)
        into a one-pixel outline. cells: list of (x0, y0, cw, ch) frames."""
        w = self.w
        m = self.mask
        new = bytearray(self.rgb)
        for (x0, y0, cw, ch) in cells:
            for y in range(y0, y0 + ch):
                for x in range(x0, x0 + cw):
                    i = y * w + x
                    if not m[i]:
                        continue
                    edge = (x == x0 or y == y0 or x == x0 + cw - 1 or y == y0 + ch - 1 or
                            not m[i - 1] or not m[i + 1] or not m[i - w] or not m[i + w])
                    if edge:
                        r, g, b = self.rgb[i * 3:i * 3 + 3]
                        new[i * 3:i * 3 + 3] = bytes((int(dark[0] + r * darken),
                                                      int(dark[1] + g * darken),
                                                      int(dark[2] + b * darken)))
        self.rgb = new

    def finish(self, glow=False):
        """Key colour rules and 565 snapping; returns RGB bytes."""
        out = bytearray(self.w * self.h * 3)
        for i in range(self.w * self.h):
            if not self.mask[i]:
                continue
            r, g, b = self.rgb[i * 3:i * 3 + 3]
            r &= 0xF8; g &= 0xFC; b &= 0xF8
            if glow:
                # Additive glows fade into the key on their own.
                pass
            else:
                r = max(r, 8); g = max(g, 4); b = max(b, 8)
                # Pure white (and its 565 neighbour 0xFFDF) is skipped by the
                # textured runs, so pictures never use them.
                if r == 0xF8 and b == 0xF8 and g >= 0xF8:
                    g = 0xF4
            out[i * 3:i * 3 + 3] = bytes((r, g, b))
        return out

    def map_channels(self, cells, fn):
        for (x0, y0, cw, ch) in cells:
            for y in range(y0, y0 + ch):
                for x in range(x0, x0 + cw):
                    i = (y * self.w + x) * 3
                    self.rgb[i:i + 3] = bytes(fn(*self.rgb[i:i + 3]))
