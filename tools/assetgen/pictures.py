"""The sprites, shots and effects, the wall and roof textures, and the smaller boss parts."""
import math
import random

from svg import Svg, rot, mirror, light, dark, mix, hexc
from shapes import *
from registry import PICTURES, pic, player_ship


@pic(141, 32, 32, 3)
def _ship(d, i, w, h):
    tok = d.capture()
    player_ship(d, 16, 16, 1.0, i)
    sx = [1.0, 0.94, 0.86][i]
    d.group(d.end(tok), 'transform="translate(16,0) scale(%g,1) translate(-16,0)"' % sx)


@pic(142, 4, 7, 2, mode="glow", outline=False, cut=72)
def _flames(d, i, w, h):
    L = 7 if i == 0 else 5.5
    d.ellipse(2, 0, 2, L, d.rad([(0, (255, 255, 235)), (0.45, (255, 214, 110)), (0.8, (255, 130, 40)),
                                 (1, (170, 50, 10))], cy=0.5, r=0.5))


def channel_swap(kind):
    if kind == 1:
        return lambda r, g, b: (b, r, g)   # red from blue, green from red, blue from green
    if kind == 2:
        return lambda r, g, b: (b, g, r)   # red and blue swapped
    return None


@pic(101, 60, 60, 3)
def _icons(d, i, w, h):
    d.rect(2, 2, 56, 56, d.lin([(0, (70, 76, 90)), (1, (24, 26, 36))]), rx=6)
    d.rect(5, 5, 50, 50, (16, 18, 28), rx=4)
    player_ship(d, 30, 30, 1.6, 0)


PICTURES[101]["post"] = lambda i: channel_swap(i)


@pic(147, 15, 15, mode="glow", outline=False)
def _pshot(d, i, w, h):
    d.ellipse(7.5, 7.5, 7, 3, d.rad([(0, (255, 250, 210)), (0.4, (255, 170, 60)),
                                     (1, (90, 20, 0))]))


@pic(168, 5, 16, mode="glow", outline=False)
def _power(d, i, w, h):
    d.ellipse(2.5, 8, 2.5, 8, d.rad([(0, (255, 255, 230)), (0.5, (255, 140, 40)), (1, (80, 16, 0))]))


@pic(174, 15, 44, mode="glow", outline=False)
def _flash(d, i, w, h):
    d.ellipse(7.5, 22, 7.5, 22, d.rad([(0, (255, 255, 240)), (0.3, (255, 210, 120)),
                                       (0.7, (220, 80, 20)), (1, (40, 8, 0))]))


@pic(181, 8, 14, 2, mode="glow", outline=False)
def _grade(d, i, w, h):
    c = [(255, 150, 50), (255, 90, 140)][i]
    d.ellipse(4, 7, 3.6 if i == 0 else 4, 7, d.rad([(0, (255, 255, 230)), (0.5, c), (1, dark(c, 0.85))]))


@pic(173, 20, 20)
def _missile(d, i, w, h):
    d.poly([(3, 8), (15, 8), (19, 10), (15, 12), (3, 12)], d.metal((200, 200, 190)))
    d.poly([(15, 8), (19, 10), (15, 12)], (220, 50, 40))
    d.poly([(2, 6), (6, 8), (6, 12), (2, 14)], d.metal((120, 120, 130)))
    d.rect(0, 9, 3, 2, (255, 200, 80))


@pic(190, 17, 17)
def _homing(d, i, w, h):
    d.poly([(2, 7), (12, 7), (16, 8.5), (12, 10), (2, 10)], d.metal((120, 200, 120)))
    d.poly([(12, 7), (16, 8.5), (12, 10)], (255, 220, 60))
    d.poly([(1, 5), (5, 7), (5, 10), (1, 12)], d.metal((90, 110, 90)))


@pic(109, 15, 15, mode="glow", outline=False)
def _mglow(d, i, w, h):
    glow(d, 7.5, 7.5, 7.5, (255, 120, 40))


@pic(164, 32, 32)
def _bomb(d, i, w, h):
    d.ellipse(15, 16, 11, 7, d.metal((90, 96, 80)))
    d.poly([(4, 16), (0, 10), (3, 10), (8, 14)], d.metal((120, 120, 110)))
    d.poly([(4, 16), (0, 22), (3, 22), (8, 18)], d.metal((110, 110, 100)))
    d.poly([(22, 11), (28, 16), (22, 21)], d.metal((220, 60, 40)))
    d.rect(12, 9.5, 2, 13, (240, 200, 60))


@pic(129, 22, 22, 6)
def _items(d, i, w, h):
    cols = [(230, 60, 40), (60, 120, 240), (60, 200, 90), (60, 200, 90), (80, 220, 240),
            (240, 200, 60)]
    c = cols[i]
    d.rect(1, 1, 20, 20, d.metal(c, 0.6, 0.5), rx=4)
    d.rect(3, 3, 16, 16, dark(c, 0.35), rx=3)
    if i == 0:
        d.poly([(11, 4), (15, 11), (12, 11), (12, 18), (10, 18), (10, 11), (7, 11)], (255, 240, 220))
    elif i == 1:
        for x in (7, 11, 15):
            d.rect(x - 1, 5, 2, 12, (230, 240, 255))
    elif i in (2, 3):
        d.circle(11, 11, 5 if i == 2 else 4, (230, 255, 230))
        d.circle(11, 11, 2.5 if i == 2 else 1.5, c)
    elif i == 4:
        d.path("M11 4 L17 7 L16 13 L11 18 L6 13 L5 7 Z", (230, 250, 255))
    else:
        player_ship(d, 11, 11, 0.5, 0)
        d.rect(14, 14, 5, 5, (255, 255, 200))


@pic(148, 16, 15)
def _gem(d, i, w, h):
    d.poly([(8, 1), (15, 6), (8, 14), (1, 6)], d.lin([(0, (200, 255, 255)), (0.5, (40, 200, 255)),
                                                      (1, (20, 60, 160))]))
    d.poly([(8, 1), (11, 6), (8, 14), (5, 6)], (120, 230, 255), op=0.7)
    d.poly([(1, 6), (15, 6), (8, 4)], (240, 255, 255), op=0.6)


# ---------------------------------------------------------------- bullets, effects
@pic(107, 15, 15)
def _spin(d, i, w, h):
    bullet(d, 7.5, 7.5, 6.5, (255, 60, 160))
    d.line([(3, 7.5), (12, 7.5)], (255, 255, 255), 1.2)


@pic(108, 21, 21)
def _blink(d, i, w, h):
    d.ellipse(10.5, 10.5, 9.5, 4.5, dark((60, 220, 255), 0.6))
    d.ellipse(10.5, 10.5, 8.5, 3.5, d.rad([(0, (255, 255, 255)), (0.5, (140, 240, 255)),
                                          (1, (40, 180, 240))]))


@pic(161, 14, 14)
def _round(d, i, w, h):
    bullet(d, 7, 7, 6.5, (255, 80, 180))


@pic(106, 80, 80, mode="glow", outline=False)
def _glow(d, i, w, h):
    glow(d, 40, 40, 40, (200, 90, 255))


@pic(112, 5, 5, 5, mode="glow", outline=False, cut=72)
def _trail(d, i, w, h):
    r = 2.5 - i * 0.35
    d.circle(2.5, 2.5, r, d.rad([(0, (255, 230, 160)), (1, (160, 60, 10))]))


@pic(113, 35, 35, 3, mode="glow", outline=False)
def _eflame(d, i, w, h):
    L = [15, 17, 13][i]
    d.ellipse(17.5 - L / 2 + 2, 17.5, L, 6 - i % 2, d.rad([(0, (255, 255, 230)), (0.35, (120, 200, 255)),
                                                         (0.75, (40, 60, 200)), (1, (10, 10, 40))],
                                                        cx=0.9, r=0.6))


@pic(117, 19, 20, 9)
def _smoke(d, i, w, h):
    rnd = random.Random(117 + i)
    g = 150 - i * 10
    r = 4 + i * 0.6
    for k in range(5):
        x = 9.5 + rnd.uniform(-3, 3) * (1 + i / 6)
        y = 10 + rnd.uniform(-3, 3) * (1 + i / 6)
        d.circle(x, y, r * rnd.uniform(0.6, 1.0), d.metal((g, g, g + 6), 0.4, 0.5))


@pic(118, 24, 24, 5, mode="glow", outline=False)
def _spark(d, i, w, h):
    r = [5, 9, 11, 10, 8][i]
    c = [(255, 240, 200), (255, 200, 90), (255, 150, 50), (220, 90, 30), (140, 50, 20)][i]
    glow(d, 12, 12, r, c, core=light(c, 0.5))
    if i < 3:
        for k in range(6):
            a = math.radians(k * 60 + i * 17)
            d.line([(12, 12), (12 + math.cos(a) * r * 1.1, 12 + math.sin(a) * r * 1.1)], c, 1.2)


@pic(152, 7, 7, 4, mode="glow", outline=False)
def _sparkle(d, i, w, h):
    s = [3.5, 2.6, 1.8, 1.0][i]
    v = (110, 110, 110)
    d.poly([(3.5, 3.5 - s), (4, 3), (3.5 + s, 3.5), (4, 4), (3.5, 3.5 + s), (3, 4), (3.5 - s, 3.5),
            (3, 3)], v)


@pic(122, 33, 33, 2)
def _crater(d, i, w, h):
    rnd = random.Random(122 + i)
    d.ellipse(16.5, 16.5, 15, 13, d.lin([(0, (40, 34, 30)), (1, (80, 70, 60))]))
    d.ellipse(16.5, 16.5, 10, 8, (30, 24, 24))
    for k in range(8):
        a = rnd.uniform(0, 6.28)
        x, y = 16.5 + math.cos(a) * rnd.uniform(3, 11), 16.5 + math.sin(a) * rnd.uniform(3, 9)
        d.poly([(x, y), (x + rnd.uniform(-4, 4), y + rnd.uniform(-4, 4)), (x + 3, y + 1)],
               d.metal((90, 84, 78)))
    if i == 1:
        d.circle(14, 15, 3, (255, 140, 40), op=0.8)
    else:
        d.circle(18, 17, 2.5, (255, 100, 30), op=0.7)


@pic(166, 24, 24)
def _rec(d, i, w, h):
    d.circle(12, 12, 11, d.metal((200, 200, 200)))
    d.circle(12, 12, 7, d.rad([(0, (255, 150, 140)), (0.6, (230, 30, 30)), (1, (120, 10, 10))],
                              cx=0.4, cy=0.4))


# ---------------------------------------------------------------- air and ground enemies
@pic(143, 32, 32)
def _fighterA(d, i, w, h):
    craft(d, 16, 16, 28, 28, OLIVE, 0, seed=143, lights=REDL)


@pic(144, 32, 32)
def _fighterB(d, i, w, h):
    craft(d, 16, 16, 26, 30, GUNMETAL, 0, seed=144, wing=TEAL, sweep=0.9, engines=1, lights=AMBER)


@pic(114, 35, 35)
def _scout(d, i, w, h):
    craft(d, 17.5, 17.5, 32, 30, (130, 120, 150), 0, seed=114, wing=(90, 84, 120), sweep=1.2,
          engines=2, lights=CYAN)


@pic(199, 34, 34)
def _craft5(d, i, w, h):
    d.circle(17, 17, 13, d.metal(VIOLET))
    for s in (1, -1):
        d.poly([(6, 17 + s * 8), (26, 17 + s * 14), (30, 17 + s * 12), (12, 17 + s * 5)],
               d.metal(dark(VIOLET, 0.2)))
    d.circle(17, 17, 7, d.metal((160, 140, 200)))
    d.circle(20, 17, 3, d.rad([(0, (255, 255, 255)), (1, CYAN)]))
    d.rect(24, 15.5, 9, 3, d.metal(GUNMETAL))


@pic(211, 42, 42)
def _spinpod(d, i, w, h):
    d.circle(21, 21, 17, d.metal(TEAL))
    for k in range(3):
        a = k * 120
        pts = rot([(6, -5), (20, -3), (20, 3), (6, 5)], 21, 21, a)
        d.poly(pts, d.metal(GUNMETAL))
    d.circle(21, 21, 8, d.metal(light(TEAL, 0.2)))
    d.circle(21, 21, 4, d.rad([(0, (255, 250, 200)), (1, AMBER)]))


@pic(115, 30, 30)
def _tcarrier(d, i, w, h):
    d.rect(2, 5, 26, 20, d.metal(SAND), rx=3)
    plate(d, 5, 8, 14, 14, dark(SAND, 0.1), 1.5, rivets=False)
    turret(d, 14, 15, 6, OLIVE, 0, 1, blen=14)


@pic(116, 20, 20)
def _turret1(d, i, w, h):
    turret(d, 10, 10, 7, GUNMETAL, 0, 1, blen=10)


@pic(123, 32, 32)
def _turret2(d, i, w, h):
    turret(d, 14, 16, 9, OLIVE, 0, 1, blen=17, bw=3.5)


@pic(124, 32, 32)
def _turret3(d, i, w, h):
    turret(d, 14, 16, 10, GUNMETAL, 0, 2, blen=17, bw=3)


@pic(127, 32, 32)
def _ringgun(d, i, w, h):
    d.circle(16, 16, 15, d.metal((120, 120, 110)))
    d.circle(16, 16, 11, dark((120, 120, 110), 0.5))
    for k in range(8):
        x, y = 16 + math.cos(k * math.pi / 4) * 13, 16 + math.sin(k * math.pi / 4) * 13
        d.circle(x, y, 1.2, light((120, 120, 110), 0.4))
    d.circle(16, 16, 8, d.metal(OLIVE))
    d.circle(16, 16, 3, d.rad([(0, (255, 220, 160)), (1, REDL)]))


@pic(171, 21, 21)
def _laserturret(d, i, w, h):
    d.poly([(10.5, 1), (19, 6), (19, 15), (10.5, 20), (2, 15), (2, 6)], d.metal(IRON))
    d.rect(9, 8.5, 12, 4, d.metal((140, 140, 160)))
    d.circle(10.5, 10.5, 4, d.rad([(0, (255, 255, 255)), (0.5, (255, 80, 120)), (1, (120, 20, 40))]))


@pic(125, 46, 46)
def _tankhull(d, i, w, h):
    tank(d, 23, 23, 42, 34, OLIVE, 0)


@pic(154, 63, 63)
def _heavy(d, i, w, h):
    tank(d, 31.5, 31.5, 58, 48, RUST, 0)
    plate(d, 14, 20, 26, 23, dark(RUST, 0.1), 2)
    turret(d, 27, 31.5, 9, STEEL, 0, 2, blen=30, bw=3.5)


@pic(169, 45, 45)
def _glowtank1(d, i, w, h):
    tank(d, 22.5, 22.5, 40, 34, VIOLET, 0)
    d.circle(20, 22.5, 8, d.rad([(0, (255, 255, 255)), (0.4, CYAN), (1, (20, 60, 120))]))
    d.rect(28, 20.5, 16, 4, d.metal(GUNMETAL))


@pic(170, 45, 45)
def _glowtank2(d, i, w, h):
    tank(d, 22.5, 22.5, 40, 38, CRIMSON, 0)
    d.circle(20, 22.5, 9, d.rad([(0, (255, 255, 230)), (0.4, (255, 140, 40)), (1, (120, 20, 10))]))
    for s in (-5, 5):
        d.rect(28, 22.5 + s - 1.5, 16, 3, d.metal(GUNMETAL))


@pic(149, 57, 57)
def _groundA(d, i, w, h):
    craft(d, 28.5, 28.5, 54, 50, SAND, 90, seed=149, wing=OLIVE, sweep=0.3, engines=2, lights=REDL)


@pic(150, 64, 64)
def _groundB(d, i, w, h):
    craft(d, 32, 32, 60, 60, TEAL, 90, seed=150, wing=GUNMETAL, sweep=0.6, engines=3, lights=AMBER)
    turret(d, 32, 30, 6, GUNMETAL, 90, 2, blen=10)


@pic(155, 62, 102)
def _st2heavy(d, i, w, h):
    craft(d, 31, 51, 100, 60, STEEL, 90, seed=155, wing=RUST, sweep=0.4, engines=3, lights=AMBER)
    for y in (40, 62):
        turret(d, 31, y, 6, RUST, 90, 1, blen=10)


@pic(156, 31, 24)
def _st2small(d, i, w, h):
    d.rect(1, 3, 29, 18, d.metal(STEEL), rx=2)
    for x in range(5, 28, 6):
        d.line([(x, 4), (x, 20)], dark(STEEL, 0.4), 0.8)
    d.line([(2, 12), (29, 12)], dark(STEEL, 0.4), 0.8)
    d.circle(15.5, 12, 4, d.rad([(0, (255, 240, 200)), (1, AMBER)]))


@pic(175, 48, 22)
def _genemy(d, i, w, h):
    # Neutral grey and red so that the channel-moving blits recolour it well.
    d.rect(2, 2, 44, 18, d.metal((170, 70, 60)), rx=4)
    d.rect(6, 5, 36, 12, d.metal((150, 150, 150)), rx=3)
    for x in (12, 24, 36):
        d.circle(x, 11, 3, d.metal((200, 90, 70)))


@pic(208, 16, 16)
def _mine(d, i, w, h):
    for k in range(8):
        a = k * math.pi / 4
        d.line([(8, 8), (8 + math.cos(a) * 7.5, 8 + math.sin(a) * 7.5)], (150, 150, 160), 1.6)
    d.circle(8, 8, 5.5, d.metal((120, 60, 140)))
    d.circle(8, 8, 2, (255, 80, 80))


@pic(200, 64, 64)
def _smokecraft(d, i, w, h):
    craft(d, 32, 32, 58, 58, (110, 110, 100), 90, seed=200, wing=OLIVE, sweep=0.2, engines=4,
          lights=REDL)


@pic(188, 10, 35)
def _rocket(d, i, w, h):
    d.poly([(2, 4), (8, 4), (8, 28), (5, 34), (2, 28)], d.metal((200, 200, 190)))
    d.poly([(2, 26), (8, 26), (5, 34)], (220, 50, 40))
    d.poly([(0, 0), (2, 4), (2, 10), (0, 8)], d.metal(GUNMETAL))
    d.poly([(10, 0), (8, 4), (8, 10), (10, 8)], d.metal(GUNMETAL))
    d.rect(2, 14, 6, 2, (240, 200, 60))


@pic(189, 13, 53)
def _bomber(d, i, w, h):
    d.poly([(3, 2), (10, 2), (11, 44), (6.5, 52), (2, 44)], d.metal(OLIVE))
    d.poly([(0, 8), (3, 6), (3, 22), (0, 20)], d.metal(GUNMETAL))
    d.poly([(13, 8), (10, 6), (10, 22), (13, 20)], d.metal(GUNMETAL))
    d.poly(ellipse_pts(6.5, 40, 2.2, 5), d.lin([(0, (220, 250, 255)), (1, dark(GLASS, 0.5))]))
    d.rect(4, 14, 5, 2, (255, 60, 40))


@pic(191, 20, 20)
def _roofturret(d, i, w, h):
    turret(d, 10, 10, 8, NAVY, 90, 2, blen=10, bw=2.2)


@pic(192, 15, 17)
def _hatch(d, i, w, h):
    d.rect(1, 1, 13, 15, d.metal(NAVY), rx=2)
    d.rect(3, 3, 9, 11, d.lin([(0, (30, 34, 40)), (1, (70, 80, 90))]))
    d.line([(3, 8.5), (12, 8.5)], (200, 160, 40), 1)


@pic(159, 72, 72)
def _s2turret(d, i, w, h):
    d.poly([(36, 6), (62, 20), (62, 52), (36, 66), (10, 52), (10, 20)], d.metal(RUST))
    turret(d, 32, 36, 16, STEEL, 0, 3, blen=38, bw=4)


@pic(160, 60, 60)
def _claw(d, i, w, h):
    d.circle(14, 30, 12, d.metal(STEEL))
    for s in (1, -1):
        d.poly([(14, 30 + s * 4), (40, 30 + s * 18), (58, 30 + s * 8), (50, 30 + s * 4),
                (40, 30 + s * 10), (20, 30 + s * 1)], d.metal(RUST))
    d.circle(14, 30, 5, d.rad([(0, (255, 230, 160)), (1, AMBER)]))


@pic(158, 65, 65)
def _arm(d, i, w, h):
    d.circle(12, 32.5, 10, d.metal(STEEL))
    d.poly([(12, 26), (60, 28), (64, 32.5), (60, 37), (12, 39)], d.metal(RUST))
    for x in (24, 36, 48):
        d.line([(x, 28), (x, 37)], dark(RUST, 0.4), 1)
    d.circle(12, 32.5, 4, (255, 180, 60))


@pic(193, 50, 50)
def _bscannon(d, i, w, h):
    d.circle(22, 25, 18, d.metal(NAVY))
    d.circle(22, 25, 13, d.metal(light(NAVY, 0.1)))
    for s in (-5, 5):
        d.rect(22, 25 + s - 2.5, 27, 5, d.metal(GUNMETAL))
        d.rect(44, 25 + s - 3, 5, 6, (50, 52, 60))
    d.rect(8, 21, 8, 8, (200, 60, 40))



# ---------------------------------------------------------------- structure faces and tiles
CONCRETE = (150, 146, 136)


def wall(d, w, h, col, style, seed=0):
    """An opaque face texture. Faces are drawn as runs, where black ends a run, so the
    whole area is covered and never black or white."""
    rnd = random.Random(seed)
    d.rect(0, 0, w, h, d.metal(col, 0.25, 0.35))
    if style == "plates":
        cols = max(1, round(w / 22))
        rows = max(1, round(h / 22))
        for r in range(rows):
            for c in range(cols):
                x0, x1 = w * c / cols, w * (c + 1) / cols
                y0, y1 = h * r / rows, h * (r + 1) / rows
                plate(d, x0, y0, x1 - x0, y1 - y0, mix(col, dark(col, 0.3), rnd.random() * 0.5),
                      1.5 if min(w, h) > 10 else 1, rivets=True)
    elif style == "vents":
        plate(d, 0, 0, w, h, col, 2, rivets=False)
        step = 4 if h > 12 else 2
        for y in range(3, int(h) - 2, step):
            d.rect(3, y, w - 6, step / 2, dark(col, 0.55))
    elif style == "windows":
        plate(d, 0, 0, w, h, col, 2, rivets=False)
        for y in range(5, int(h) - 6, 10):
            for x in range(5, int(w) - 6, 9):
                lit = rnd.random() < 0.45
                d.rect(x, y, 5, 5, (255, 200, 90) if lit else dark(col, 0.6))
    elif style == "hazard":
        d.rect(0, 0, w, h, (200, 160, 40))
        for k in range(-int(h), int(w) + int(h), 8):
            d.poly([(k, 0), (k + 4, 0), (k + 4 - h, h), (k - h, h)], (40, 36, 30))
        d.rect(0, 0, w, 1, light((200, 160, 40), 0.4))
        d.rect(0, h - 1, w, 1, (60, 50, 30))
    elif style == "pipes":
        plate(d, 0, 0, w, h, col, 2, rivets=False)
        for x in range(4, int(w) - 2, 8):
            d.rect(x, 0, 5, h, d.lin([(0, light(col, 0.5)), (0.4, col), (1, dark(col, 0.6))],
                                     0, 0, 1, 0))
    elif style == "emblem":
        d.rect(0, 0, w, h, d.lin([(0, (60, 40, 110)), (1, (30, 20, 60))]))
        # A quarter of a round emblem centred on the bottom-right corner.
        d.circle(w, h, w * 0.9, "none", stroke=(90, 220, 255), sw=2)
        d.circle(w, h, w * 0.55, (110, 80, 180), stroke=(200, 240, 255), sw=1.5)
        d.line([(0, h), (w, 0)], (120, 230, 255), 1.2)


@pic(119, 32, 32, 4, mode="opaque", outline=False)
def _girders(d, i, w, h):
    if i == 0:
        d.rect(0, 0, 32, 32, d.metal(RUST, 0.3, 0.4))
        for a, b in (((0, 0), (32, 32)), ((32, 0), (0, 32))):
            d.line([a, b], dark(RUST, 0.5), 4, cap="butt")
            d.line([a, b], light(RUST, 0.2), 2, cap="butt")
        for y in (0, 28):
            d.rect(0, y, 32, 4, d.metal(STEEL, 0.4, 0.5))
    elif i == 1:
        wall(d, 32, 32, STEEL, "plates", 1191)
    elif i == 2:
        wall(d, 32, 32, (110, 100, 90), "vents", 1192)
    else:
        wall(d, 32, 32, (120, 110, 96), "hazard", 1193)


@pic(120, 25, 25, 4, mode="opaque", outline=False)
def _faces25(d, i, w, h):
    [lambda: wall(d, 25, 25, GUNMETAL, "plates", 1200),
     lambda: wall(d, 25, 25, (120, 96, 80), "vents", 1201),
     lambda: wall(d, 25, 25, TEAL, "pipes", 1202),
     lambda: wall(d, 25, 25, VIOLET, "emblem", 1203)][i]()


WALL7 = [((66, 128), CONCRETE, "windows"), ((32, 32), GUNMETAL, "plates"),
         ((65, 65), (130, 120, 104), "plates"), ((50, 6), (200, 160, 40), "hazard"),
         ((64, 64), STEEL, "vents"), ((32, 64), (120, 116, 108), "pipes"),
         ((25, 6), (200, 160, 40), "hazard"), ((32, 72), CONCRETE, "windows"),
         ((65, 65), OLIVE, "plates"), ((64, 64), (110, 100, 92), "vents"),
         ((32, 64), GUNMETAL, "pipes")]


def _wall7(k):
    (w, h), col, style = WALL7[k]

    @pic(130 + k, w, h, mode="opaque", outline=False)
    def _f(d, i, fw, fh):
        wall(d, fw, fh, col, style, 1300 + k)


for _k in range(11):
    _wall7(_k)


@pic(151, 66, 128, mode="opaque", outline=False)
def _face151(d, i, w, h):
    wall(d, 66, 128, (136, 128, 116), "plates", 151)
    d.rect(8, 50, 50, 6, (200, 160, 40))


@pic(153, 32, 32, 3, mode="opaque", outline=False)
def _pad(d, i, w, h):
    wall(d, 32, 32, [(110, 110, 104), (96, 100, 96), (120, 116, 100)][i], "plates", 153 + i)
    if i == 1:
        d.circle(16, 16, 10, "none", stroke=(230, 200, 60), sw=2)
        d.text(16, 21, "H", 13, (230, 200, 60))


@pic(179, 50, 180, mode="opaque", outline=False)
def _face179(d, i, w, h):
    wall(d, 50, 180, (128, 120, 110), "windows", 179)


@pic(180, 24, 24, mode="opaque", outline=False)
def _face180(d, i, w, h):
    wall(d, 24, 24, (128, 120, 110), "vents", 180)


@pic(162, 32, 32, 3)
def _pylon(d, i, w, h):
    d.rect(12, 4, 8, 28, d.metal(GUNMETAL))
    d.rect(6, 2, 20, 6, d.metal((140, 140, 150)))
    c = [(255, 80, 60), (255, 200, 60), (80, 230, 255)][i]
    d.circle(16, 5, 3, d.rad([(0, (255, 255, 240)), (1, c)]))
    d.line([(12, 12), (20, 20)], dark(GUNMETAL, 0.4), 1)
    d.line([(20, 12), (12, 20)], dark(GUNMETAL, 0.4), 1)


@pic(163, 60, 30, mode="opaque", outline=False)
def _strip(d, i, w, h):
    wall(d, 60, 30, (120, 110, 96), "plates", 163)
    d.rect(0, 13, 60, 4, (200, 160, 40))


PILLARS = [(202, 32, 32, "deck"), (203, 64, 56, "wall"), (204, 70, 64, "cap"), (205, 64, 56, "wall"),
           (206, 92, 42, "tower")]


def _pillar(rid, w, h, kind):
    @pic(rid, w, h, mode="opaque" if kind in ("deck", "wall") else "sprite",
         outline=kind not in ("deck", "wall"))
    def _f(d, i, fw, fh):
        col = (140, 120, 190) if rid != 205 else (100, 140, 170)
        if kind == "deck":
            wall(d, fw, fh, col, "plates", rid)
        elif kind == "wall":
            wall(d, fw, fh, col, "pipes", rid)
        else:
            d.ellipse(fw / 2, fh / 2, fw / 2 - 1, fh / 2 - 1, d.metal(col))
            d.ellipse(fw / 2, fh / 2, fw / 2 - 6, fh / 2 - 6, d.metal(dark(col, 0.2)))
            d.ellipse(fw / 2, fh / 2, fw / 6, fh / 6, d.rad([(0, (255, 255, 255)), (1, CYAN)]))


for _p in PILLARS:
    _pillar(*_p)


# ---------------------------------------------------------------- bosses and big craft
@pic(126, 136, 89)
def _b1a(d, i, w, h):
    # The stage-1 boss's ground emplacement: a fortified gun platform.
    d.poly([(10, 4), (126, 4), (134, 30), (126, 85), (10, 85), (2, 30)], d.metal(CONCRETE, 0.3, 0.5))
    d.poly([(20, 12), (116, 12), (122, 32), (116, 76), (20, 76), (14, 32)], d.metal(OLIVE))
    for x in (36, 68, 100):
        d.circle(x, 44, 12, d.metal(dark(OLIVE, 0.35)))
        d.circle(x, 44, 7, dark(OLIVE, 0.6))
    d.rect(56, 66, 24, 8, (230, 190, 50))
    for x in range(58, 80, 6):
        d.poly([(x, 66), (x + 3, 66), (x, 74), (x - 3, 74)], (40, 36, 30))




@pic(172, 38, 124)
def _fortress(d, i, w, h):
    d.rect(2, 2, 34, 120, d.metal(CONCRETE, 0.3, 0.5), rx=3)
    for y in range(10, 118, 22):
        plate(d, 6, y, 26, 18, dark(CONCRETE, 0.2), 2)
        d.circle(19, y + 9, 4, d.metal(GUNMETAL))
    d.rect(15, 0, 8, 4, (255, 80, 60))



@pic(167, 13, 22, 2)
def _cannon(d, i, w, h):
    if i == 0:
        d.rect(3, 0, 7, 20, d.metal(GUNMETAL))
        d.rect(2, 16, 9, 5, d.metal((70, 70, 80)))
    else:
        d.poly([(3, 0), (10, 0), (10, 8), (7, 12), (5, 9), (3, 11)], d.metal((70, 66, 64)))
        d.circle(6, 10, 2, (255, 120, 40))










@pic(111, 56, 56)
def _b6b(d, i, w, h):
    d.circle(28, 28, 26, d.metal(IRON))
    for k in range(6):
        pts = rot([(14, -5), (26, -3), (26, 3), (14, 5)], 28, 28, k * 60 + 30)
        d.poly(pts, d.metal(CRIMSON))
    d.circle(28, 28, 14, d.metal(dark(CRIMSON, 0.3)))
    d.circle(28, 28, 10, d.rad([(0, (255, 255, 230)), (0.4, (255, 150, 40)), (1, (150, 20, 10))]))


@pic(194, 42, 55)
def _bscore(d, i, w, h):
    d.rect(2, 2, 38, 51, d.metal(NAVY), rx=5)
    d.rect(8, 8, 26, 39, d.metal(dark(NAVY, 0.4)), rx=3)
    d.ellipse(21, 27.5, 9, 14, d.rad([(0, (255, 255, 240)), (0.4, (255, 90, 60)), (1, (110, 10, 10))]))



@pic(196, 96, 79)
def _bs2side(d, i, w, h):
    d.poly([(4, 10), (60, 4), (92, 30), (92, 50), (60, 75), (4, 69)], d.metal(NAVY))
    plate(d, 14, 18, 40, 43, dark(NAVY, 0.15), 2, lines=3)
    for y in (26, 52):
        d.rect(60, y - 3, 34, 6, d.metal(GUNMETAL))
    d.circle(72, 39.5, 6, d.rad([(0, (255, 255, 220)), (1, (255, 120, 40))]))
