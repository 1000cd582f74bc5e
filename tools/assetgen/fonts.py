"""The three glyph tables: 95 glyphs (characters 32-126) of 8x15, 13x19 and 13x28.

Layout: glyph after glyph, each glyphHeight rows; a row is one byte for the 8-wide
face and a little-endian 16-bit word for the 13-wide faces; bit k is column k
(bit 0 leftmost). The text face comes from the public-domain 7x13 "fixed" bitmap
font of xfonts-base; the display faces are DejaVu Sans Mono Bold rasterised by
rsvg-convert at 8x and reduced by area coverage.
"""
import gzip
import os
import struct

import imaging
from svg import Svg

PCF = "/usr/share/fonts/X11/misc/7x13.pcf.gz"
DISPLAY_FAMILY = "DejaVu Sans Mono"


def read_pcf(path):
    """Minimal PCF reader: returns {code: (rows of bits as lists, left, top)} and ascent."""
    data = gzip.open(path).read()
    assert data[:4] == b"\x01fcp"
    n, = struct.unpack("<i", data[4:8])
    tables = {}
    for k in range(n):
        t, fmt, size, off = struct.unpack("<iiii", data[8 + 16 * k:24 + 16 * k])
        tables[t] = (fmt, off)

    def ints(off, fmt, spec):
        e = ">" if fmt & 4 else "<"
        return struct.unpack(e + spec, data[off:off + struct.calcsize(e + spec)])

    fmt, off = tables[0x100] if 0x100 in tables else tables[2]
    fmt, = struct.unpack("<i", data[off:off + 4])
    ascent, descent = ints(off + 4 + 8, fmt, "ii")
    # Metrics.
    fmt, off = tables[4]
    fmt, = struct.unpack("<i", data[off:off + 4])
    metrics = []
    if fmt & 0x100:
        cnt, = ints(off + 4, fmt, "h")
        for g in range(cnt):
            b = data[off + 6 + 5 * g:off + 11 + 5 * g]
            metrics.append(tuple(x - 0x80 for x in b))
    else:
        cnt, = ints(off + 4, fmt, "i")
        for g in range(cnt):
            metrics.append(ints(off + 8 + 12 * g, fmt, "hhhhh"))
    # Bitmaps.
    fmt, off = tables[8]
    fmt, = struct.unpack("<i", data[off:off + 4])
    cnt, = ints(off + 4, fmt, "i")
    offs = ints(off + 8, fmt, "%di" % cnt)
    base = off + 8 + 4 * cnt + 16
    pad = 1 << (fmt & 3)
    msbit = bool(fmt & 8)
    # Encodings.
    efmt, eoff = tables[32]
    efmt, = struct.unpack("<i", data[eoff:eoff + 4])
    min2, max2, min1, max1, _ = ints(eoff + 4, efmt, "hhhhh")
    glyphs = {}
    for code in range(32, 127):
        idx, = ints(eoff + 14 + 2 * (code - min2), efmt, "h")
        lsb, rsb, width, asc, desc = metrics[idx][:5]
        w = rsb - lsb
        stride = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for r in range(asc + desc):
            rb = data[base + offs[idx] + r * stride:base + offs[idx] + (r + 1) * stride]
            bits = []
            for c in range(w):
                byte = rb[c // 8]
                bit = (byte >> (7 - c % 8)) & 1 if msbit else (byte >> (c % 8)) & 1
                bits.append(bit)
            rows.append(bits)
        glyphs[code] = (rows, lsb, ascent - asc)
    return glyphs, ascent


def text_face():
    glyphs, ascent = read_pcf(PCF)
    out = []
    for code in range(32, 127):
        rows, left, top = glyphs[code]
        cell = [[0] * 8 for _ in range(15)]
        for r, bits in enumerate(rows):
            for c, b in enumerate(bits):
                y, x = top + r, 1 + left + c
                if b and 0 <= y < 15 and 0 <= x < 8:
                    cell[y][x] = 1
        out.append(cell)
    return out


def display_face(w, h, cap, baseline, ink_w, os_=8):
    """DejaVu Sans Mono Bold, ink squeezed into ink_w columns, caps cap rows tall."""
    cols = 19
    rows = 5
    W, H = cols * w * os_, rows * h * os_
    d = Svg(W, H)
    # Sans Mono: advance 0.602 em, cap height 0.729 em.
    size = cap / 0.729 * os_
    sx = ink_w * os_ / (0.602 * size)
    for k in range(95):
        ch = chr(32 + k)
        if ch == " ":
            continue
        esc = {"&": "&amp;", "<": "&lt;", ">": "&gt;"}.get(ch, ch)
        gx = (k % cols) * w * os_ + (w - ink_w) / 2 * os_
        gy = (k // cols) * h * os_ + baseline * os_
        tok = d.capture()
        d.text(0, 0, esc, size, (255, 255, 255), family=DISPLAY_FAMILY, weight="bold", anchor="start",
               extra='xml:space="preserve"')
        inner = d.end(tok)
        d.group(inner, 'transform="translate(%g,%g) scale(%g,1)"' % (gx, gy, sx))
        # Each glyph is clipped to its own cell, so descenders never reach the next row.
        cid = d._id("c")
        cx0, cy0 = (k % cols) * w * os_, (k // cols) * h * os_
        d.defs_raw('<clipPath id="%s"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>'
                   % (cid, cx0, cy0, w * os_, h * os_))
        d.group([d.body.pop()], 'clip-path="url(#%s)"' % cid)
    px = imaging.render_svg(d.doc(), W, H)
    out = []
    for k in range(95):
        cell = [[0] * w for _ in range(h)]
        ox, oy = (k % cols) * w * os_, (k // cols) * h * os_
        for y in range(h):
            for x in range(w):
                s = 0
                for yy in range(os_):
                    row = ((oy + y * os_ + yy) * W + ox + x * os_) * 4 + 3
                    s += sum(px[row:row + os_ * 4:4])
                if s >= 0.5 * 255 * os_ * os_:
                    cell[y][x] = 1
        # Keep the outer columns free for the outline.
        for y in range(h):
            cell[y][0] = cell[y][w - 1] = 0
        out.append(cell)
    return out


def pack(cells, w):
    b = bytearray()
    for cell in cells:
        for row in cell:
            v = sum(bit << c for c, bit in enumerate(row))
            b += bytes([v]) if w <= 8 else struct.pack("<H", v)
    return bytes(b)


FACES = [
    (0, 8, 15, lambda: text_face()),
    (1, 13, 19, lambda: display_face(13, 19, cap=13, baseline=15, ink_w=11)),
    (2, 13, 28, lambda: display_face(13, 28, cap=20, baseline=23, ink_w=11)),
]


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    for n, w, h, fn in FACES:
        cells = fn()
        data = pack(cells, w)
        assert len(data) == 95 * h * (1 if w <= 8 else 2)
        with open(os.path.join(folder, "%d.bin" % n), "wb") as f:
            f.write(data)
        print("FONT", n, flush=True)


def preview(folder, n, w, h):
    """The glyphs of a written table as text, 16 to a line, for checking by eye."""
    data = open(os.path.join(folder, "%d.bin" % n), "rb").read()
    step = 1 if w <= 8 else 2
    lines = []
    for start in range(0, 95, 16):
        for r in range(h):
            s = ""
            for k in range(start, min(95, start + 16)):
                off = (k * h + r) * step
                v = data[off] if step == 1 else data[off] | data[off + 1] << 8
                s += "".join("#" if v >> c & 1 else "." for c in range(w)) + " "
            lines.append(s)
        lines.append("")
    return "\n".join(lines)
