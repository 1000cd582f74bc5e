"""Scrolling grounds, cloud layers, the logo, the WARNING banner and the story pictures."""
import math
import random

from svg import Svg, rot, mirror, light, dark, mix, hexc
from shapes import *
from registry import pic


def wrapped(d, W, H, fn):
    """Draws fn(dx, dy) at the nine wrap offsets so that the picture tiles both ways."""
    for dy in (-H, 0, H):
        for dx in (-W, 0, W):
            fn(dx, dy)


# Pictures that scroll as repeating backgrounds take periodic_noise_rect: rsvg's
# stitched feTurbulence does not line up at the picture's edges.
def terrain(d, W, H, base, dark_tint, light_tint, seed, freq=0.02, strength=(0.55, 0.35)):
    d.rect(0, 0, W, H, base)
    periodic_noise_rect(d, 0, 0, W, H, freq, 4, seed, dark_tint, strength[0])
    periodic_noise_rect(d, 0, 0, W, H, freq * 2.5, 3, seed + 1, light_tint, strength[1])


# ---------------------------------------------------------------- stage 1: airbase and fields
@pic(102, 240, 320, mode="opaque", outline=False)
def _ground1(d, i, W, H):
    rnd = random.Random(102)
    terrain(d, W, H, (72, 104, 52), (40, 60, 30), (120, 140, 80), 1021, 0.018)
    fields = [(10, 20, 70, 90, (98, 116, 60)), (150, 150, 80, 70, (116, 110, 66)),
              (30, 200, 60, 60, (60, 96, 46)), (170, 10, 60, 100, (104, 120, 58))]
    def draw(dx, dy):
        for (x, y, w, h, c) in fields:
            d.rect(x + dx, y + dy, w, h, c, op=0.7)
            for k in range(1, int(w / 8)):
                d.line([(x + dx + k * 8, y + dy + 2), (x + dx + k * 8, y + dy + h - 2)],
                       dark(c, 0.2), 1, op=0.5, cap="butt")
        # The runway runs the full height, so it tiles on its own.
        d.rect(104 + dx, dy, 34, H, (122, 122, 116))
        d.rect(106 + dx, dy, 30, H, d.lin([(0, (140, 140, 132)), (1, (112, 112, 106))], 0, 0, 1, 0))
        for y in range(0, H, 32):
            d.rect(119 + dx, y + dy + 6, 4, 16, (210, 206, 190))
        # A taxiway and a road.
        d.rect(dx, 120 + dy, W, 10, (100, 98, 90))
        d.rect(dx, 124 + dy, W, 2, (150, 144, 120))
        d.rect(84 + dx, dy, 6, H, (96, 92, 80), op=0.8)
        # Hangars.
        for (hx, hy) in ((150, 95), (180, 95), (20, 135)):
            d.rect(hx + dx, hy + dy, 26, 22, d.metal((150, 146, 136), 0.4, 0.4))
            for k in range(1, 5):
                d.line([(hx + dx + 2, hy + dy + k * 4.4), (hx + dx + 24, hy + dy + k * 4.4)],
                       (110, 106, 100), 0.8, cap="butt")
            d.rect(hx + dx + 2, hy + dy + 22, 22, 3, (50, 60, 40), op=0.6)
        # Trees along the fields.
        for k in range(18):
            x = (k * 53) % W
            y = (k * 97) % H
            d.circle(x + dx + 0.5, y + dy + 0.5, 4, (40, 64, 30))
            d.circle(x + dx - 0.5, y + dy - 0.5, 3, (70, 100, 48))
    wrapped(d, W, H, draw)


# ---------------------------------------------------------------- stage 2: steel works tiles
WATER = (20, 36, 52)


def water(d, x, y, w, h, seed, lights=False):
    d.rect(x, y, w, h, WATER)
    noise_rect(d, x, y, w, h, 0.1, 2, 1030, (50, 80, 110), 0.5)
    if lights:
        for k in range(3):
            yy = y + 6 + k * 9
            d.rect(x + 8 + (k * 7) % 12, yy, 10 - k * 2, 1.2, (255, 170, 60), op=0.7)


@pic(103, 30, 30, 28, mode="opaque", outline=False)
def _tiles2(d, i, w, h):
    """0-3 water, 4-7 lit water, 8-10 deck, 11-13 girders over water, 14-17 deck edges
    (water above, below, left, right), 18-21 deck corners, 22 hazard, 23 vent, 24-25 pipes,
    26 lamp, 27 wreckage."""
    deck = (92, 84, 80)
    if i < 8:
        water(d, 0, 0, w, h, i, lights=i >= 4)
        return
    if i in (8, 9, 10, 22, 23, 24, 25, 26, 27):
        d.rect(0, 0, w, h, d.metal(deck if i != 9 else (100, 80, 66), 0.2, 0.3))
        d.rect(0, 0, w, 1, light(deck, 0.3)); d.rect(0, 0, 1, h, light(deck, 0.3))
        d.rect(0, h - 1, w, 1, dark(deck, 0.4)); d.rect(w - 1, 0, 1, h, dark(deck, 0.4))
        if i == 10:
            for k in range(3, 30, 4):
                d.line([(k, 2), (k, 28)], dark(deck, 0.5), 1.4, cap="butt")
        elif i == 22:
            d.rect(0, 10, 30, 10, (200, 150, 40))
            for k in range(-10, 40, 8):
                d.poly([(k, 10), (k + 4, 10), (k - 6, 20), (k - 10, 20)], (40, 34, 30))
        elif i == 23:
            for k in range(6, 25, 4):
                d.rect(5, k, 20, 2, dark(deck, 0.6))
        elif i in (24, 25):
            pipe = d.lin([(0, (200, 140, 100)), (0.4, RUST), (1, dark(RUST, 0.5))],
                         *((0, 0, 0, 1) if i == 24 else (0, 0, 1, 0)))
            if i == 24:
                d.rect(0, 10, 30, 10, pipe)
            else:
                d.rect(10, 0, 10, 30, pipe)
        elif i == 26:
            d.circle(15, 15, 6, d.rad([(0, (255, 240, 200)), (0.5, (255, 170, 60)), (1, (120, 60, 20))]))
        elif i == 27:
            rnd = random.Random(27)
            for k in range(6):
                x, y = rnd.uniform(4, 26), rnd.uniform(4, 26)
                d.poly([(x, y), (x + rnd.uniform(-6, 6), y + rnd.uniform(-6, 6)), (x + 4, y + 2)],
                       d.metal((110, 90, 80)))
        return
    if i in (11, 12, 13):
        water(d, 0, 0, w, h, i)
        beam = d.metal(RUST, 0.35, 0.5)
        if i in (11, 13):
            d.rect(0, 10, 30, 10, beam)
            d.line([(0, 15), (30, 15)], dark(RUST, 0.4), 1)
        if i in (12, 13):
            d.rect(10, 0, 10, 30, beam)
            d.line([(15, 0), (15, 30)], dark(RUST, 0.4), 1)
        return
    # Deck edges and corners: water on the named sides.
    water(d, 0, 0, w, h, i)
    x0, y0, x1, y1 = 0, 0, 30, 30
    sides = {14: "t", 15: "b", 16: "l", 17: "r", 18: "tl", 19: "tr", 20: "bl", 21: "br"}[i]
    if "t" in sides: y0 = 8
    if "b" in sides: y1 = 22
    if "l" in sides: x0 = 8
    if "r" in sides: x1 = 22
    d.rect(x0, y0, x1 - x0, y1 - y0, d.metal(deck, 0.2, 0.3))
    if "t" in sides: d.rect(x0, y0, x1 - x0, 2, (200, 150, 40))
    if "b" in sides: d.rect(x0, y1 - 2, x1 - x0, 2, (130, 96, 30))
    if "l" in sides: d.rect(x0, y0, 2, y1 - y0, (200, 150, 40))
    if "r" in sides: d.rect(x1 - 2, y0, 2, y1 - y0, (130, 96, 30))


# ---------------------------------------------------------------- stage 3: desert into city
def _city(d, w, h, seed, amount):
    rnd = random.Random(seed)
    for k in range(7):
        bw, bh = rnd.uniform(14, 30), rnd.uniform(14, 30)
        x, y = rnd.uniform(2, w - bw - 2), rnd.uniform(2, h - bh - 2)
        if rnd.random() > amount:
            continue
        c = mix((150, 140, 124), (110, 100, 90), rnd.random())
        d.rect(x, y, bw, bh, d.metal(c, 0.3, 0.5))
        d.rect(x + bw, y + 3, 3, bh, (70, 60, 50), op=0.6)
        for q in range(3):
            d.rect(x + rnd.uniform(0, bw - 5), y + rnd.uniform(0, bh - 5), 5, 4, dark(c, 0.5))


@pic(165, 90, 90, 3, mode="opaque", outline=False)
def _tiles3(d, i, w, h):
    sand, city = (176, 146, 96), (124, 116, 104)
    if i == 0:
        d.rect(0, 0, w, h, sand)
    elif i == 2:
        d.rect(0, 0, w, h, city)
    else:
        d.rect(0, 0, w, h, d.lin([(0, city), (1, sand)], 0, 0, 0, 1))
    # The same periodic noise in all three tiles, so any two of them meet without a seam.
    periodic_noise_rect(d, 0, 0, w, h, 1 / 30, 4, 1650, (110, 80, 50), 0.55)
    periodic_noise_rect(d, 0, 0, w, h, 1 / 15, 3, 1651, (230, 210, 160), 0.3)
    if i == 0:
        for k in range(4):
            y = 10 + k * 22
            # One period beyond each edge, so the dunes run on into the next tile.
            d.path("M-90 %d Q-68 %d -45 %d T0 %d T45 %d T90 %d T135 %d T180 %d" % ((y, y - 5) + (y,) * 6),
                   "none", stroke=(150, 120, 76), sw=2)
    elif i == 2:
        d.rect(0, 40, w, 10, (96, 92, 86))
        d.rect(40, 0, 10, h, (96, 92, 86))
        _city(d, w, h, 1652, 0.9)
    else:
        d.rect(40, 0, 10, 45, (96, 92, 86), op=0.9)
        _city(d, w, 40, 1653, 0.5)


# ---------------------------------------------------------------- stage 4: open sea
@pic(177, 256, 640, mode="opaque", outline=False)
def _sea(d, i, W, H):
    d.rect(0, 0, W, H, (20, 48, 86))
    periodic_noise_rect(d, 0, 0, W, H, 1 / 64, 4, 1770, (40, 90, 140), 0.6)
    periodic_noise_rect(d, 0, 0, W, H, 1 / 16, 3, 1771, (120, 170, 210), 0.3, kind="turbulence")
    rnd = random.Random(177)
    def draw(dx, dy):
        for k in range(26):
            x, y = (k * 89) % W, (k * 149) % H
            L = 6 + (k % 5) * 4
            d.path("M%g %g q%g -2 %g 0" % (x + dx, y + dy, L / 2, L), "none",
                   stroke=(190, 220, 235), sw=1.2)
        # Wakes of boats that have passed.
        for (x, y) in ((60, 90), (190, 380), (120, 560)):
            d.path("M%g %g L%g %g L%g %g Z" % (x + dx, y + dy, x + dx - 14, y + dy + 90, x + dx + 14,
                                              y + dy + 90), (160, 200, 220), op=0.22)
            d.poly([(x + dx - 3, y + dy - 8), (x + dx + 3, y + dy - 8), (x + dx + 3, y + dy + 4),
                    (x + dx - 3, y + dy + 4)], (150, 150, 140))
    wrapped(d, W, H, draw)


# ---------------------------------------------------------------- stage 5: orbital station
@pic(198, 240, 320, mode="opaque", outline=False)
def _space(d, i, W, H):
    d.rect(0, 0, W, H, (12, 10, 28))
    periodic_noise_rect(d, 0, 0, W, H, 1 / 80, 4, 1980, (80, 40, 120), 0.6)
    periodic_noise_rect(d, 0, 0, W, H, 1 / 40, 3, 1981, (30, 90, 120), 0.35)
    rnd = random.Random(198)
    stars = [(rnd.uniform(0, W), rnd.uniform(0, H), rnd.random()) for _ in range(110)]
    def draw(dx, dy):
        for (x, y, b) in stars:
            c = mix((120, 120, 160), (240, 240, 255), b)
            d.circle(x + dx, y + dy, 0.6 + b * 0.7, c)
        # Station girders far below.
        for x in (30, 170):
            d.rect(x + dx, dy, 14, H, d.lin([(0, (90, 80, 130)), (1, (40, 36, 70))], 0, 0, 1, 0), op=0.75)
            for y in range(0, H, 40):
                d.rect(x + dx - 3, y + dy, 20, 4, (110, 100, 150), op=0.8)
                d.circle(x + dx + 7, y + dy + 20, 1.5, (80, 220, 255))
    wrapped(d, W, H, draw)


# ---------------------------------------------------------------- stage 6: fortress core
@pic(210, 260, 320, mode="opaque", outline=False)
def _fortress(d, i, W, H):
    iron = (54, 46, 52)
    d.rect(0, 0, W, H, iron)
    periodic_noise_rect(d, 0, 0, W, H, 1 / 65, 3, 2100, (90, 60, 64), 0.5)
    def draw(dx, dy):
        for r in range(0, H, 40):
            for c in range(0, W, 65):
                d.rect(c + dx + 2, r + dy + 2, 61, 36, d.metal((70, 56, 62), 0.3, 0.4), op=0.85)
                d.circle(c + dx + 6, r + dy + 6, 1, (120, 100, 100))
                d.circle(c + dx + 59, r + dy + 34, 1, (120, 100, 100))
        # Conduits of molten metal.
        for x in (64, 194):
            d.rect(x + dx - 6, dy, 12, H, (40, 30, 34))
            d.rect(x + dx - 3, dy, 6, H, d.lin([(0, (255, 170, 60)), (0.5, (220, 70, 20)),
                                                (1, (120, 20, 10))], 0, 0, 1, 0))
        d.rect(dx, 160 + dy - 5, W, 10, (40, 30, 34))
        d.rect(dx, 160 + dy - 2, W, 4, (180, 50, 30))
    wrapped(d, W, H, draw)


# ---------------------------------------------------------------- cloud and haze layers
@pic(145, 240, 320, mode="opaque", outline=False)
def _clouds(d, i, W, H):
    # Drawn half-blended over the scene, so it is a full picture of soft light and shade.
    d.rect(0, 0, W, H, (70, 80, 100))
    periodic_noise_rect(d, 0, 0, W, H, 1 / 60, 5, 1450, (230, 236, 245), 0.9)
    periodic_noise_rect(d, 0, 0, W, H, 1 / 120, 3, 1451, (30, 36, 56), 0.5)


@pic(146, 240, 320, mode="opaque", outline=False)
def _nebula(d, i, W, H):
    d.rect(0, 0, W, H, (16, 12, 30))
    noise_rect(d, 0, 0, W, H, 1 / 70, 5, 1460, (160, 60, 120), 0.7)
    noise_rect(d, 0, 0, W, H, 1 / 35, 4, 1461, (60, 120, 200), 0.4)
    rnd = random.Random(146)
    for _ in range(90):
        d.circle(rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(0.5, 1.3), (230, 230, 255))


# ---------------------------------------------------------------- logo and banner
def fit_text(text, size, family, box):
    """A transform that stretches the text's ink to fill box (x0, y0, x1, y1): the text is
    rendered once on its own to measure it."""
    import imaging
    from svg import Svg
    t = Svg(1200, 300)
    t.text(100, 200, text, size, (255, 255, 255), family=family, anchor="start")
    px = imaging.render_svg(t.doc(), 1200, 300)
    xs = [i % 1200 for i in range(1200 * 300) if px[i * 4 + 3] > 96]
    ys = [i // 1200 for i in range(1200 * 300) if px[i * 4 + 3] > 96]
    x0, x1, y0, y1 = min(xs), max(xs) + 1, min(ys), max(ys) + 1
    sx = (box[2] - box[0]) / (x1 - x0)
    sy = (box[3] - box[1]) / (y1 - y0)
    return 'transform="translate(%g,%g) scale(%g,%g)"' % (box[0] - (x0 - 100) * sx,
                                                         box[1] - (y0 - 200) * sy, sx, sy)


@pic(110, 240, 95, outline=False)
def _logo(d, i, W, H):
    # The lance: a long bright streak behind the letters.
    d.poly([(2, 60), (236, 40), (238, 43), (4, 64)], d.lin([(0, (120, 30, 10)), (0.7, (255, 160, 60)),
                                                           (1, (255, 250, 230))], 0, 0, 1, 0))
    d.poly([(200, 41.5), (238, 38), (239, 44.5)], (255, 250, 230))
    steel = d.lin([(0, (250, 250, 255)), (0.45, (150, 160, 180)), (0.5, (70, 76, 96)),
                   (0.75, (160, 170, 190)), (1, (230, 230, 240))], 0, 0, 0, 1)
    box = fit_text("SKYLANCE", 54, "DejaVu Sans", (6, 30, 234, 74))
    for fill, stroke, sw in (((12, 8, 16), (12, 8, 16), 6), (steel, (200, 40, 30), 1.6)):
        tok = d.capture()
        d.text(0, 0, "SKYLANCE", 54, fill, family="DejaVu Sans", anchor="start", stroke=stroke, sw=sw)
        d.group(d.end(tok), box)
    d.text(120, 88, "AIR  SUPERIORITY  SHOOTER", 10, (255, 170, 60), family="DejaVu Sans",
           stroke=(40, 16, 8), sw=0.6)


@pic(128, 211, 55)
def _warning(d, i, W, H):
    d.rect(0, 0, W, H, (230, 160, 20))
    for k in range(-H, W + H, 14):
        d.poly([(k, 0), (k + 7, 0), (k + 7 - 10, 10), (k - 10, 10)], (20, 14, 16))
        d.poly([(k, H - 10), (k + 7, H - 10), (k + 7 - 10, H), (k - 10, H)], (20, 14, 16))
    d.rect(0, 11, W, H - 22, d.lin([(0, (60, 10, 10)), (1, (30, 8, 10))], 0, 0, 0, 1))
    d.text(W / 2, 40, "WARNING", 30, (255, 200, 60), stroke=(120, 20, 10), sw=1,
           extra='textLength="180" lengthAdjust="spacingAndGlyphs"')
