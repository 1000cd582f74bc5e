"""Bosses and large craft, each its own silhouette. Fronts face down the screen."""
import math
import random

from svg import light, dark, mix
from shapes import *
from registry import pic


def sym(d, w, h, half, col=None, cx=None, fill=None):
    """A left-right symmetric polygon; half: (x, y) with x 0 at the centre line and 1 at
    the picture's edge, y 0..1 down."""
    cx = w / 2 if cx is None else cx
    right = [(cx + x * w / 2, y * h) for x, y in half]
    left = [(cx - x * w / 2, y * h) for x, y in reversed(half)]
    d.poly(right + left, fill or d.metal(col))


def pair(fn, w, *a):
    """Calls fn(x, ...) for x and its mirror image."""
    fn(*a)


def mount(d, x, y, r, col):
    d.circle(x, y, r, d.metal(dark(col, 0.35)))
    d.circle(x, y, r * 0.7, dark(col, 0.6))
    d.circle(x - r * 0.2, y - r * 0.2, r * 0.35, d.metal(light(col, 0.1)))


def core(d, x, y, r, col, ring=None):
    d.circle(x, y, r * 1.3, d.metal(ring or (60, 60, 70)))
    d.circle(x, y, r, d.rad([(0, (255, 255, 240)), (0.35, light(col, 0.3)), (1, dark(col, 0.5))],
                            cx=0.4, cy=0.4))


def vents(d, x, y, w, n, col, gap=3):
    for k in range(n):
        d.rect(x, y + k * gap, w, gap * 0.5, dark(col, 0.6))


def engine_pod(d, x, y, r, L, col, flame=(120, 190, 255)):
    d.rect(x - r, y, 2 * r, L, d.metal(col))
    d.ellipse(x, y, r, r * 0.6, d.metal(light(col, 0.2)))
    d.rect(x - r * 0.6, y - 1, r * 1.2, 2, flame)


# ------------------------------------------------------------- stage 1: the flying fortress
@pic(121, 272, 172)
def _b1b(d, i, w, h):
    hull, trim = OLIVE, SAND
    # Swept flying wing.
    sym(d, w, h, [(0, 0.12), (0.35, 0.2), (0.99, 0.45), (0.99, 0.58), (0.8, 0.62), (0.5, 0.6),
                  (0.3, 0.75), (0.12, 0.97), (0, 0.99)], hull)
    sym(d, w, h, [(0, 0.2), (0.3, 0.26), (0.9, 0.5), (0.78, 0.56), (0.45, 0.54), (0.25, 0.7),
                  (0.1, 0.9), (0, 0.92)], dark(hull, 0.1))
    # Wing panel lines and stripes.
    for s in (1, -1):
        for k in range(5):
            x = w / 2 + s * w * (0.1 + 0.08 * k)
            d.line([(x, h * (0.24 + 0.05 * k)), (x, h * (0.55 + 0.01 * k))], dark(hull, 0.4), 1)
        d.poly([(w / 2 + s * w * 0.38, h * 0.37), (w / 2 + s * w * 0.47, h * 0.43),
                (w / 2 + s * w * 0.47, h * 0.47), (w / 2 + s * w * 0.38, h * 0.42)], trim)
        d.circle(w / 2 + s * w * 0.49, h * 0.5, 2.5, REDL if s < 0 else (80, 255, 120))
        for k in range(2):
            engine_pod(d, w / 2 + s * w * (0.16 + 0.12 * k), h * 0.16, 8, 30, GUNMETAL)
    # Fuselage.
    sym(d, w, h, [(0, 0.02), (0.08, 0.06), (0.11, 0.5), (0.07, 0.88), (0, 0.98)], trim)
    vents(d, w / 2 - 8, h * 0.1, 16, 5, trim)
    for s in (1, -1):
        mount(d, w / 2 + s * w * 0.2, h * 0.42, 10, hull)
        mount(d, w / 2 + s * w * 0.32, h * 0.5, 7, hull)
    core(d, w / 2, h * 0.5, 11, (255, 90, 40))
    d.poly(ellipse_pts(w / 2, h * 0.8, 8, 12), d.lin([(0, light(GLASS, 0.6)), (1, dark(GLASS, 0.6))]))


# ------------------------------------------------------------- stage 2: the foundry core
@pic(157, 112, 93)
def _b2core(d, i, w, h):
    d.poly([(30, 2), (82, 2), (110, 28), (110, 64), (82, 91), (30, 91), (2, 64), (2, 28)],
           d.metal(RUST))
    d.poly([(36, 10), (76, 10), (100, 32), (100, 60), (76, 83), (36, 83), (12, 60), (12, 32)],
           d.metal(dark(STEEL, 0.1)))
    for (x, y) in ((20, 46), (92, 46), (56, 14), (56, 79)):
        d.circle(x, y, 5, d.metal(RUST))
        d.circle(x, y, 2, dark(RUST, 0.6))
    for k in range(6):
        a = k * math.pi / 3
        d.line([(56 + math.cos(a) * 18, 46.5 + math.sin(a) * 18),
                (56 + math.cos(a) * 30, 46.5 + math.sin(a) * 26)], dark(STEEL, 0.5), 3)
    core(d, 56, 46.5, 14, (255, 170, 40), ring=(90, 80, 76))


# ------------------------------------------------------------- stage 3: the sand crawler
@pic(178, 151, 121)
def _midboss(d, i, w, h):
    hull = SAND
    for s in (1, -1):
        x = w / 2 + s * 60
        d.rect(x - 12, 8, 24, 105, d.metal((80, 72, 60)))
        for y in range(10, 112, 7):
            d.rect(x - 12, y, 24, 2, (50, 44, 40))
    d.ellipse(w / 2, 60, 52, 56, d.metal(hull))
    for k in range(4):
        d.path("M%g %g Q%g %g %g %g" % (w / 2 - 48 + k * 4, 30 + k * 18, w / 2, 18 + k * 18,
                                         w / 2 + 48 - k * 4, 30 + k * 18), "none",
               stroke=dark(hull, 0.45), sw=1.5)
    d.ellipse(w / 2, 60, 30, 30, d.metal(light(hull, 0.1)))
    core(d, w / 2, 62, 12, (255, 200, 80), ring=(120, 96, 64))
    for s in (1, -1):
        mount(d, w / 2 + s * 34, 90, 7, hull)
    d.rect(w / 2 - 4, 100, 8, 20, d.metal(GUNMETAL))


@pic(182, 180, 130)
def _b3(d, i, w, h):
    hull = (150, 120, 80)
    for s in (1, -1):
        x = w / 2 + s * 76
        d.rect(x - 13, 4, 26, 122, d.metal((76, 70, 62)))
        for y in range(6, 124, 8):
            d.rect(x - 13, y, 26, 2, (46, 42, 40))
    sym(d, w, h, [(0, 0.04), (0.68, 0.08), (0.72, 0.3), (0.72, 0.86), (0.5, 0.97), (0, 0.99)], hull)
    sym(d, w, h, [(0, 0.14), (0.5, 0.16), (0.56, 0.32), (0.56, 0.78), (0.36, 0.88), (0, 0.9)],
        dark(hull, 0.12))
    plate(d, w / 2 - 30, 12, 60, 22, (120, 110, 96), 2, lines=2)
    for s in (1, -1):
        for y in (50, 80):
            mount(d, w / 2 + s * 34, y, 9, hull)
    core(d, w / 2, 66, 15, (255, 120, 40), ring=(110, 90, 70))
    for s in (-1, 1):
        d.rect(w / 2 + s * 10 - 3, 96, 6, 32, d.metal(GUNMETAL))


# ------------------------------------------------------------- stage 4: naval gunships
@pic(183, 146, 165)
def _gs1(d, i, w, h):
    hull = NAVY
    sym(d, w, h, [(0, 0.02), (0.7, 0.06), (0.9, 0.3), (0.85, 0.7), (0.4, 0.93), (0, 0.99)], hull)
    sym(d, w, h, [(0, 0.07), (0.6, 0.1), (0.76, 0.3), (0.72, 0.66), (0.34, 0.88), (0, 0.93)],
        fill=d.lin([(0, (150, 132, 104)), (1, (104, 90, 72))]))
    for y in range(20, 150, 6):
        d.line([(w * 0.14, y), (w * 0.86, y)], (96, 84, 66), 0.6, op=0.5)
    plate(d, w / 2 - 22, 30, 44, 40, (120, 126, 136), 2, lines=2)
    plate(d, w / 2 - 14, 74, 28, 26, (130, 136, 146), 2)
    for (x, y) in ((w / 2 - 40, 56), (w / 2 + 40, 56), (w / 2, 120)):
        mount(d, x, y, 10, hull)
    for s in (1, -1):
        engine_pod(d, w / 2 + s * 30, 6, 7, 18, GUNMETAL)
    core(d, w / 2, 86, 7, (255, 80, 60))


@pic(184, 130, 160)
def _gs2(d, i, w, h):
    hull = (104, 108, 112)
    for s in (1, -1):
        x = w / 2 + s * 40
        d.poly([(x - 20, 8), (x + 20, 8), (x + 22, 120), (x, 156), (x - 22, 120)], d.metal(hull))
        d.poly([(x - 12, 16), (x + 12, 16), (x + 13, 116), (x, 140), (x - 13, 116)], d.metal(dark(hull, 0.15)))
        mount(d, x, 110, 8, hull)
        d.circle(x, 14, 3, AMBER)
    plate(d, w / 2 - 30, 40, 60, 54, TEAL, 3, lines=3)
    for y in (50, 84):
        d.rect(12, y, w - 24, 6, d.metal(GUNMETAL))
    core(d, w / 2, 67, 11, (255, 170, 40), ring=(70, 90, 96))


@pic(185, 200, 109)
def _gs3(d, i, w, h):
    hull = (84, 90, 100)
    sym(d, w, h, [(0, 0.05), (0.25, 0.1), (0.98, 0.55), (0.98, 0.7), (0.6, 0.72), (0.3, 0.9),
                  (0, 0.98)], hull)
    sym(d, w, h, [(0, 0.14), (0.22, 0.2), (0.84, 0.56), (0.55, 0.62), (0.25, 0.8), (0, 0.86)],
        dark(hull, 0.1))
    for s in (1, -1):
        for k in range(3):
            mount(d, w / 2 + s * (26 + 22 * k), 46 + 8 * k, 7, hull)
        d.circle(w / 2 + s * 96, 66, 2.5, REDL)
        engine_pod(d, w / 2 + s * 18, 4, 7, 20, GUNMETAL)
    vents(d, w / 2 - 10, 20, 20, 4, hull)
    core(d, w / 2, 62, 10, (255, 60, 60))


@pic(195, 81, 79)
def _bs2body(d, i, w, h):
    hull = NAVY
    d.poly([(20, 2), (61, 2), (79, 24), (72, 66), (40.5, 78), (9, 66), (2, 24)], d.metal(hull))
    d.poly([(26, 10), (55, 10), (68, 28), (62, 60), (40.5, 70), (19, 60), (13, 28)],
           d.metal(dark(hull, 0.15)))
    vents(d, 32, 14, 17, 4, hull)
    core(d, 40.5, 44, 11, (255, 100, 50))


# ------------------------------------------------------------- stage 5: station craft
@pic(201, 138, 87)
def _gs5(d, i, w, h):
    col = VIOLET
    d.path("M4 20 Q69 -10 134 20 L120 60 Q69 40 18 60 Z", d.metal(col))
    d.path("M20 26 Q69 4 118 26 L110 48 Q69 32 28 48 Z", d.metal(dark(col, 0.2)))
    d.ellipse(69, 52, 24, 30, d.metal(light(col, 0.1)))
    for s in (1, -1):
        d.circle(69 + s * 55, 40, 8, d.rad([(0, (255, 255, 255)), (0.5, CYAN), (1, (20, 60, 120))]))
        mount(d, 69 + s * 26, 62, 6, col)
    core(d, 69, 54, 10, CYAN, ring=(80, 60, 120))


@pic(207, 222, 109)
def _b5a(d, i, w, h):
    col = (120, 100, 170)
    d.rect(10, 44, 202, 20, d.metal(dark(col, 0.1)))
    for x in (18, 194):
        d.rect(x, 10, 10, 90, d.metal(col))
    for s in (1, -1):
        x = w / 2 + s * 70
        d.circle(x, 54, 24, d.metal(col))
        d.circle(x, 54, 15, d.metal(dark(col, 0.3)))
        d.circle(x, 54, 7, d.rad([(0, (255, 255, 255)), (0.5, (80, 170, 190)), (1, (20, 40, 80))]))
    d.poly([(w / 2 - 34, 6), (w / 2 + 34, 6), (w / 2 + 44, 54), (w / 2 + 24, 104), (w / 2 - 24, 104),
            (w / 2 - 44, 54)], d.metal(light(col, 0.1)))
    vents(d, w / 2 - 16, 14, 32, 5, col)
    for s in (1, -1):
        mount(d, w / 2 + s * 22, 80, 7, col)
    core(d, w / 2, 56, 13, CYAN, ring=(70, 60, 110))


@pic(209, 232, 134)
def _b5b(d, i, w, h):
    col = (150, 130, 200)
    # A manta: broad curved wings, a long body, glowing fins.
    d.path("M116 4 C160 10 200 40 230 70 C200 84 170 84 150 96 L132 130 L100 130 L82 96 "
           "C62 84 32 84 2 70 C32 40 72 10 116 4 Z", d.metal(col))
    d.path("M116 16 C150 22 180 44 200 66 C176 74 156 76 140 88 L126 116 L106 116 L92 88 "
           "C76 76 56 74 32 66 C52 44 82 22 116 16 Z", d.metal(dark(col, 0.25)))
    for s in (1, -1):
        for k in range(3):
            x = 116 + s * (40 + 26 * k)
            y = 50 + 9 * k
            d.ellipse(x, y, 7, 3, d.rad([(0, (255, 255, 255)), (0.5, (60, 200, 220)), (1, (20, 60, 100))]))
        mount(d, 116 + s * 30, 84, 8, col)
    core(d, 116, 60, 16, (255, 255, 255), ring=(90, 80, 140))
    d.poly(ellipse_pts(116, 108, 8, 12), d.lin([(0, light(CYAN, 0.6)), (1, dark(CYAN, 0.6))]))


# ------------------------------------------------------------- stage 6: the tower head
@pic(186, 70, 81)
def _b6a(d, i, w, h):
    d.poly([(35, 2), (66, 18), (66, 60), (35, 79), (4, 60), (4, 18)], d.metal(IRON))
    d.poly([(35, 10), (58, 22), (58, 56), (35, 70), (12, 56), (12, 22)], d.metal(CRIMSON))
    for s in (1, -1):
        d.rect(35 + s * 16 - 3, 50, 6, 28, d.metal(GUNMETAL))
    vents(d, 25, 14, 20, 3, CRIMSON)
    core(d, 35, 40, 11, (255, 160, 40), ring=(60, 40, 44))


# ------------------------------------------------------------- stage 4: the battleship
@pic(187, 449, 662)
def _battleship(d, i, w, h):
    """The left half of the hull, keel along the right edge (the game mirrors it);
    the stern is at the top, the bow at the bottom."""
    hull = (112, 118, 126)
    outer = [(w, 0), (w - 300, 4), (w - 400, 36), (w - 436, 120), (w - 446, 300), (w - 428, 440),
             (w - 350, 556), (w - 210, 628), (w - 70, 658), (w, 661)]
    d.poly(outer, d.metal(hull, 0.3, 0.5))
    deck = [(w, 14), (w - 296, 18), (w - 388, 48), (w - 420, 126), (w - 430, 300), (w - 412, 434),
            (w - 338, 544), (w - 204, 612), (w - 70, 642), (w, 645)]
    d.poly(deck, d.lin([(0, (136, 122, 100)), (1, (100, 88, 72))]))
    for x in range(w - 424, w, 9):
        d.line([(x, 20), (x, 650)], (92, 80, 64), 0.7, cap="butt", op=0.5)
    d.line([(x, y) for x, y in deck[:-1]], (200, 196, 186), 1.2, op=0.8)  # railing
    # Main gun rings (the cannons stand on them) and secondary mounts.
    for (x, y, r) in ((w - 150, 150, 34), (w - 150, 470, 34), (w - 300, 300, 28), (w - 290, 140, 22),
                      (w - 280, 480, 22)):
        d.circle(x, y, r + 4, d.metal(dark(hull, 0.2)))
        d.circle(x, y, r, d.metal(hull, 0.2, 0.5))
        d.circle(x, y, r * 0.55, dark(hull, 0.5))
    for y in range(110, 560, 60):
        x = w - 400 + abs(y - 330) * 0.1
        d.circle(x, y, 8, d.metal(GUNMETAL))
        d.rect(x - 1.5, y, 3, 14, GUNMETAL)
    # The island: bridge, funnel, mast, on the centre line.
    plate(d, w - 70, 220, 70, 140, hull, 3, lines=3)
    plate(d, w - 48, 250, 48, 80, light(hull, 0.1), 3)
    d.rect(w - 30, 370, 30, 60, d.lin([(0, (90, 90, 96)), (1, (50, 50, 56))], 0, 0, 1, 0))
    d.ellipse(w, 400, 20, 24, (40, 38, 42))
    for y in (240, 300):
        d.rect(w - 60, y, 20, 6, (60, 150, 200))
    # Hatches, lifeboats, helipad, anchor gear.
    for (x, y) in ((w - 220, 60), (w - 360, 220), (w - 360, 400), (w - 220, 580)):
        d.rect(x, y, 24, 18, d.metal((96, 100, 108)))
        d.line([(x + 2, y + 9), (x + 22, y + 9)], (200, 160, 40), 1.2)
    for y in range(180, 460, 40):
        d.ellipse(w - 418, y, 6, 16, d.metal((220, 120, 60)))
    d.circle(w - 90, 70, 36, (92, 96, 90))
    d.circle(w - 90, 70, 30, "none", stroke=(230, 220, 200), sw=2)
    d.text(w - 90, 80, "H", 28, (230, 220, 200))
    for k in range(8):
        d.circle(w - 120 + k * 4, 600 - k * 6, 2, (70, 70, 76))
    d.rect(w - 10, 0, 10, h, d.lin([(0, (150, 140, 120)), (1, (120, 110, 96))], 0, 0, 1, 0))


@pic(197, 80, 80)
def _satellite(d, i, w, h):
    # Solar wings above and below a gun body that points right (heading 0).
    for y0 in (4, 50):
        d.rect(26, y0, 26, 26, d.lin([(0, (110, 150, 220)), (1, (30, 46, 110))]))
        for k in range(1, 4):
            d.line([(26, y0 + k * 6.5), (52, y0 + k * 6.5)], (20, 30, 70), 0.8, cap="butt")
        d.line([(39, y0), (39, y0 + 26)], (20, 30, 70), 0.8, cap="butt")
    d.rect(37, 28, 4, 24, d.metal(GUNMETAL))
    d.poly([(20, 30), (48, 28), (56, 34), (56, 46), (48, 52), (20, 50)], d.metal(NAVY))
    plate(d, 24, 33, 20, 14, dark(NAVY, 0.15), 1.5, rivets=False)
    d.rect(56, 37, 22, 6, d.metal(GUNMETAL))
    d.rect(74, 36, 4, 8, (50, 52, 60))
    d.circle(34, 40, 5, d.rad([(0, (255, 255, 255)), (0.5, CYAN), (1, (20, 80, 140))]))
    d.circle(20, 40, 4, d.metal((150, 150, 160)))
