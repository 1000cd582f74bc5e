"""Reusable parts: craft, turrets, vehicles, glows, plates, noise. All lit from the top-left."""
import math
import random

from svg import Svg, rot, mirror, light, dark, mix, hexc

# Stage and role palettes.
GUNMETAL = (96, 104, 116)
OLIVE = (104, 112, 64)
SAND = (176, 150, 100)
TEAL = (56, 120, 124)
RUST = (150, 82, 48)
STEEL = (80, 104, 140)
NAVY = (92, 100, 112)
VIOLET = (112, 80, 160)
CRIMSON = (150, 36, 44)
IRON = (60, 56, 66)
AMBER = (255, 176, 40)
REDL = (255, 60, 40)
CYAN = (80, 230, 255)
GLASS = (60, 170, 220)


def noise_filter(d, w, h, freq, octaves, seed, tint, strength=0.5, kind="fractalNoise"):
    """A stitched (seamlessly tiling) noise overlay; returns the filter url."""
    fid = d._id("n")
    r, g, b = [c / 255.0 for c in tint]
    d.defs_raw(
        '<filter id="%s" x="0" y="0" width="%d" height="%d" filterUnits="userSpaceOnUse" '
        'color-interpolation-filters="sRGB">'
        '<feTurbulence type="%s" baseFrequency="%g" numOctaves="%d" seed="%d" '
        'stitchTiles="stitch"/>'
        '<feColorMatrix type="matrix" values="0 0 0 0 %g  0 0 0 0 %g  0 0 0 0 %g  %g 0 0 0 0"/>'
        '</filter>' % (fid, w, h, kind, freq, octaves, seed, r, g, b, strength))
    return "url(#%s)" % fid


def noise_rect(d, x, y, w, h, freq, octaves, seed, tint, strength=0.5, kind="fractalNoise"):
    f = noise_filter(d, w, h, freq, octaves, seed, tint, strength, kind)
    d.raw('<rect x="%d" y="%d" width="%d" height="%d" filter="%s"/>' % (x, y, w, h, f))


def periodic_noise(w, h, freq, octaves, seed, kind="fractalNoise"):
    """Fractal gradient noise that repeats exactly every w pixels across and h down:
    each octave's lattice has a whole number of cells per tile, and its gradients
    wrap with it. Values in 0..1 like feTurbulence's (fractalNoise centred on 0.5,
    turbulence the sum of magnitudes)."""
    rnd = random.Random(seed)
    total = [0.0] * (w * h)
    amp = 1.0
    cx = max(1, round(w * freq))
    cy = max(1, round(h * freq))
    for _ in range(octaves):
        grads = []
        for _ in range(cx * cy):
            a = rnd.uniform(0, 2 * math.pi)
            grads.append((math.cos(a), math.sin(a)))
        xs = []
        for x in range(w):
            f = (x + 0.5) * cx / w
            i = int(f)
            t = f - i
            xs.append((i % cx, (i + 1) % cx, t, t * t * t * (t * (t * 6 - 15) + 10)))
        for y in range(h):
            f = (y + 0.5) * cy / h
            j = int(f)
            ty = f - j
            sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10)
            r0 = (j % cy) * cx
            r1 = ((j + 1) % cy) * cx
            row = y * w
            for x, (i0, i1, tx, sx) in enumerate(xs):
                g = grads[r0 + i0]
                n00 = g[0] * tx + g[1] * ty
                g = grads[r0 + i1]
                n10 = g[0] * (tx - 1) + g[1] * ty
                g = grads[r1 + i0]
                n01 = g[0] * tx + g[1] * (ty - 1)
                g = grads[r1 + i1]
                n11 = g[0] * (tx - 1) + g[1] * (ty - 1)
                a0 = n00 + (n10 - n00) * sx
                a1 = n01 + (n11 - n01) * sx
                v = a0 + (a1 - a0) * sy
                total[row + x] += (abs(v) if kind == "turbulence" else v) * amp
        amp *= 0.5
        cx *= 2
        cy *= 2
    if kind == "turbulence":
        return [min(1.0, v) for v in total]
    return [min(1.0, max(0.0, (v + 1) / 2)) for v in total]


def periodic_noise_rect(d, x, y, w, h, freq, octaves, seed, tint, strength=0.5, kind="fractalNoise"):
    """A tint laid over (x, y, w, h) with the opacity of periodic_noise, so that a
    picture scrolled as a repeating background shows no seam where it wraps."""
    import base64
    import struct
    import zlib
    noise = periodic_noise(w, h, freq, octaves, seed, kind)
    r, g, b = (max(0, min(255, int(round(c)))) for c in tint)
    raw = bytearray()
    for row in range(h):
        raw.append(0)
        for v in noise[row * w:(row + 1) * w]:
            raw += bytes((r, g, b, int(round(255 * strength * v))))
    def chunk(t, data):
        c = struct.pack(">I", len(data)) + t + data
        return c + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))
    d.raw('<image x="%d" y="%d" width="%d" height="%d" preserveAspectRatio="none" '
          'style="image-rendering:pixelated" href="data:image/png;base64,%s"/>'
          % (x, y, w, h, base64.b64encode(png).decode("ascii")))


def ellipse_pts(cx, cy, rx, ry, n=16):
    return [(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def craft(d, cx, cy, L, W, hull, ang=0, seed=1, wing=None, glass=GLASS, lights=REDL,
          engines=2, sweep=0.5, body=0.32, fins=True, flame=None):
    """A symmetric flying machine, nose towards ang (0 = right, 90 = down)."""
    rnd = random.Random(seed)
    wing = wing or dark(hull, 0.15)
    bw = W * body
    T = lambda pts: rot(pts, cx, cy, ang)
    # Wings.
    root = L * rnd.uniform(0.15, 0.3)
    chord = L * rnd.uniform(0.35, 0.5)
    tipx = root - chord * sweep - L * 0.05
    tipc = chord * rnd.uniform(0.3, 0.5)
    for s in (1, -1):
        half = [(root, s * bw * 0.45), (tipx, s * W / 2), (tipx - tipc, s * W / 2),
                (root - chord, s * bw * 0.45)]
        d.poly(T(half), d.metal(wing))
        # Wing stripe and tip light.
        d.line(T([(root - chord * 0.3, s * bw * 0.5), (tipx - tipc * 0.4, s * W * 0.45)]),
               dark(wing, 0.35), 0.8)
        d.circle(*T([(tipx - tipc * 0.5, s * (W / 2 - 1.2))])[0], max(0.9, W * 0.025), lights)
    # Tail fins.
    if fins:
        for s in (1, -1):
            half = [(-L * 0.28, s * bw * 0.4), (-L * 0.46, s * bw * 1.2), (-L * 0.5, s * bw * 1.2),
                    (-L * 0.48, s * bw * 0.4)]
            d.poly(T(half), d.metal(dark(hull, 0.1)))
    # Engines.
    for k in range(engines):
        off = 0 if engines == 1 else (k / (engines - 1) - 0.5) * bw * 1.1
        ew = bw * (0.5 if engines > 1 else 0.7)
        pts = [(-L * 0.1, off - ew / 2), (-L * 0.1, off + ew / 2), (-L * 0.5, off + ew / 2),
               (-L * 0.5, off - ew / 2)]
        d.poly(T(pts), d.metal(mix(hull, GUNMETAL, 0.5)))
        d.poly(T([(-L * 0.5, off - ew / 3), (-L * 0.5, off + ew / 3), (-L * 0.44, off + ew / 3),
                  (-L * 0.44, off - ew / 3)]), (40, 34, 44))
        if flame:
            d.poly(T([(-L * 0.5, off - ew / 3), (-L * 0.5, off + ew / 3), (-L * 0.62, off)]), flame)
    # Fuselage.
    half = [(L / 2, 0), (L * 0.3, bw * 0.3), (L * 0.05, bw / 2), (-L * 0.38, bw / 2),
            (-L * 0.47, bw * 0.32)]
    d.poly(T(mirror(half)), d.metal(hull))
    # Panel lines.
    for fx in (0.1, -0.2):
        d.line(T([(L * fx, -bw * 0.45), (L * fx, bw * 0.45)]), dark(hull, 0.4), 0.6)
    d.line(T([(L * 0.4, 0), (-L * 0.4, 0)]), light(hull, 0.3), 0.6, op=0.6)
    # Cockpit.
    gl = T(ellipse_pts(L * 0.22, 0, L * 0.12, bw * 0.22))
    d.poly(gl, d.lin([(0, light(glass, 0.7)), (0.5, glass), (1, dark(glass, 0.6))]))


def turret(d, cx, cy, r, col, ang=0, barrels=1, blen=None, bw=None, base=True):
    T = lambda pts: rot(pts, cx, cy, ang)
    blen = r * 1.45 if blen is None else blen
    bw = max(1.6, r * 0.28) if bw is None else bw
    if base:
        d.circle(cx, cy, r, d.metal(dark(col, 0.2)))
        d.circle(cx, cy, r * 0.78, d.metal(col, 0.5, 0.5))
    for k in range(barrels):
        off = 0 if barrels == 1 else (k / (barrels - 1) - 0.5) * r * 0.8
        d.poly(T([(0, off - bw / 2), (blen, off - bw / 2), (blen, off + bw / 2), (0, off + bw / 2)]),
               d.metal(mix(col, GUNMETAL, 0.6)))
        d.poly(T([(blen - bw * 0.8, off - bw / 2 - 0.6), (blen, off - bw / 2 - 0.6),
                  (blen, off + bw / 2 + 0.6), (blen - bw * 0.8, off + bw / 2 + 0.6)]),
               dark(GUNMETAL, 0.3))
    d.circle(cx, cy, r * 0.45, d.metal(light(col, 0.15)))
    d.circle(cx - r * 0.15, cy - r * 0.15, r * 0.14, light(col, 0.6))


def plate(d, x, y, w, h, col, bevel=2, rivets=True, lines=0):
    d.rect(x, y, w, h, d.metal(col, 0.35, 0.45))
    d.poly([(x, y), (x + w, y), (x + w - bevel, y + bevel), (x + bevel, y + bevel),
            (x + bevel, y + h - bevel), (x, y + h)], light(col, 0.35))
    d.poly([(x + w, y), (x + w, y + h), (x, y + h), (x + bevel, y + h - bevel),
            (x + w - bevel, y + h - bevel), (x + w - bevel, y + bevel)], dark(col, 0.45))
    if rivets and w > 12 and h > 12:
        for (rx, ry) in ((x + bevel + 2, y + bevel + 2), (x + w - bevel - 2, y + bevel + 2),
                         (x + bevel + 2, y + h - bevel - 2), (x + w - bevel - 2, y + h - bevel - 2)):
            d.circle(rx, ry, 0.9, light(col, 0.5))
    for k in range(lines):
        yy = y + bevel + (h - 2 * bevel) * (k + 1) / (lines + 1)
        d.line([(x + bevel + 1, yy), (x + w - bevel - 1, yy)], dark(col, 0.3), 0.8, cap="butt")


def glow(d, cx, cy, r, col, core=(255, 255, 240), edge=0.0):
    d.circle(cx, cy, r, d.rad([(0, core), (0.25, light(col, 0.4)), (0.6, col),
                               (1, dark(col, 0.9), edge)]))


def bullet(d, cx, cy, r, col):
    """Small, bright, white-cored, dark-rimmed."""
    d.circle(cx, cy, r, dark(col, 0.6))
    d.circle(cx, cy, r - 1, d.rad([(0, (255, 255, 250)), (0.45, light(col, 0.5)), (1, col)],
                                  cx=0.4, cy=0.4))


def tank(d, cx, cy, L, W, col, ang=0, seed=1):
    T = lambda pts: rot(pts, cx, cy, ang)
    tw = W * 0.24
    for s in (1, -1):
        pts = [(L / 2, s * W / 2), (L / 2, s * (W / 2 - tw)), (-L / 2, s * (W / 2 - tw)),
               (-L / 2, s * W / 2)]
        d.poly(T(pts), d.metal((58, 56, 54)))
        for k in range(7):
            x = -L / 2 + L * (k + 0.5) / 7
            d.line(T([(x, s * W / 2), (x, s * (W / 2 - tw))]), (30, 28, 30), 0.8, cap="butt")
    hull = [(L * 0.46, W * 0.3), (L * 0.4, W * 0.36), (-L * 0.46, W * 0.36), (-L * 0.48, W * 0.28)]
    d.poly(T(mirror(hull)), d.metal(col))
    d.line(T([(-L * 0.3, -W * 0.3), (-L * 0.3, W * 0.3)]), dark(col, 0.4), 0.8)
    d.rect(*T([(-L * 0.44, -W * 0.1)])[0], 2, 2, (200, 60, 40))
