"""The seven story pictures: one scene of each stage, then the epilogue."""
import math
import random

from svg import light, dark, mix
from shapes import noise_rect, craft, glow, OLIVE, GUNMETAL, RUST, STEEL, NAVY, VIOLET, CRIMSON, CYAN
from registry import pic, player_ship, PICTURES
import bosses  # noqa: F401  (registers the bosses the scenes borrow)

W, H = 240, 144


def sky(d, top, bottom, horizon=None):
    d.rect(0, 0, W, H, d.lin([(0, top), (1, bottom)], 0, 0, 0, 1))


def hills(d, y, amp, col, seed, step=20):
    rnd = random.Random(seed)
    pts = [(0, H)]
    for x in range(0, W + step, step):
        pts.append((x, y - rnd.uniform(0, amp)))
    pts.append((W, H))
    d.poly(pts, col)


def hero(d, x, y, s):
    player_ship(d, x, y, s, 0)


@pic(212, W, H, mode="opaque", outline=False)
def _s1(d, i, w, h):
    # Stage 1: the war begins over the airbase on a bright day.
    sky(d, (70, 130, 210), (190, 220, 240))
    noise_rect(d, 0, 0, W, 70, 1 / 40, 4, 2120, (255, 255, 255), 0.5)
    hills(d, 100, 12, (90, 120, 70), 1)
    d.rect(0, 104, W, 40, d.lin([(0, (96, 136, 64)), (1, (60, 90, 40))], 0, 0, 0, 1))
    d.poly([(40, 144), (110, 108), (130, 108), (120, 144)], (130, 130, 124))
    for x in (150, 180, 210):
        d.rect(x, 100, 24, 12, d.metal((160, 156, 146)))
    hero(d, 120, 60, 1.9)
    for (x, y) in ((40, 26), (64, 16), (200, 30)):
        craft(d, x, y, 16, 16, OLIVE, 90, seed=143)


@pic(213, W, H, mode="opaque", outline=False)
def _s2(d, i, w, h):
    # Stage 2: girders over dark water at dusk.
    sky(d, (60, 40, 80), (230, 120, 60))
    d.rect(0, 96, W, 48, (24, 36, 54))
    for y in range(100, 144, 6):
        d.rect(0, y, W, 1, (230, 140, 70), op=0.25)
    for x in range(10, W, 46):
        d.rect(x, 40, 8, 70, (50, 36, 40))
        d.line([(x, 40), (x + 46, 100)], (60, 40, 44), 3)
        d.line([(x + 46, 40), (x, 100)], (60, 40, 44), 3)
        d.circle(x + 4, 38, 3, (255, 190, 90))
    d.rect(0, 40, W, 6, (60, 44, 48))
    hero(d, 150, 80, 1.6)


@pic(214, W, H, mode="opaque", outline=False)
def _s3(d, i, w, h):
    # Stage 3: the mid-boss rises from the sand before the ruined city.
    sky(d, (210, 170, 110), (250, 220, 160))
    d.circle(60, 30, 14, (255, 246, 220))
    for k in range(9):
        x = 120 + k * 14
        hb = 20 + (k * 37) % 30
        d.rect(x, 92 - hb, 11, hb, (150, 130, 110))
        d.rect(x + 2, 92 - hb + 4, 3, 3, (90, 70, 60))
    hills(d, 96, 8, (196, 160, 104), 3)
    # The mid-boss itself, half out of the sand, with sand pouring off it.
    tok = d.capture()
    PICTURES[178]["fn"](d, 0, 151, 121)
    d.group(d.end(tok), 'transform="translate(40,58) scale(0.62)"')
    d.rect(0, 112, W, 32, d.lin([(0, (200, 166, 110)), (1, (170, 136, 86))], 0, 0, 0, 1))
    for k in range(10):
        d.circle(40 + k * 10, 113 + (k % 3), 6, (206, 172, 118))
        d.line([(44 + k * 9, 70 + (k % 4) * 6), (42 + k * 9, 112)], (220, 190, 130), 1.2, op=0.6)
    hero(d, 190, 110, 1.3)


@pic(215, W, H, mode="opaque", outline=False)
def _s4(d, i, w, h):
    # Stage 4: the battleship on the open sea.
    sky(d, (90, 120, 160), (170, 190, 210))
    d.rect(0, 70, W, 74, d.lin([(0, (40, 80, 120)), (1, (16, 40, 70))], 0, 0, 0, 1))
    noise_rect(d, 0, 70, W, 74, 1 / 12, 2, 2150, (180, 210, 230), 0.25, kind="turbulence")
    d.poly([(20, 92), (220, 92), (200, 110), (40, 110)], d.metal((110, 116, 126)))
    for (x, wd, ht) in ((70, 30, 12), (110, 26, 24), (150, 34, 14)):
        d.rect(x, 92 - ht, wd, ht, d.metal((120, 126, 136)))
    for x in (60, 190):
        d.rect(x - 2, 86, 4, 6, (90, 94, 100))
        d.line([(x, 88), (x + 20, 80)], (80, 84, 90), 2)
    d.path("M20 110 Q120 126 220 110", "none", stroke=(220, 235, 245), sw=1.5)
    hero(d, 120, 40, 1.4)


@pic(216, W, H, mode="opaque", outline=False)
def _s5(d, i, w, h):
    # Stage 5: the orbital station above a planet.
    d.rect(0, 0, W, H, (10, 8, 24))
    rnd = random.Random(216)
    for _ in range(70):
        d.circle(rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(0.4, 1.1), (220, 220, 255))
    d.circle(200, 200, 150, d.rad([(0, (120, 80, 180)), (0.8, (60, 40, 120)), (1, (140, 200, 255))],
                                  cx=0.5, cy=0.5))
    d.rect(0, 60, W, 8, d.metal((140, 120, 190)))
    for x in (20, 200):
        d.rect(x, 30, 12, 60, d.metal((120, 100, 170)))
        d.circle(x + 6, 64, 4, d.rad([(0, (255, 255, 255)), (1, CYAN)]))
    tok = d.capture()
    PICTURES[209]["fn"](d, 0, 232, 134)
    d.group(d.end(tok), 'transform="translate(62,6) scale(0.5)"')
    hero(d, 100, 110, 1.4)


@pic(217, W, H, mode="opaque", outline=False)
def _s6(d, i, w, h):
    # Stage 6: the fortress core bursts.
    d.rect(0, 0, W, H, (40, 14, 20))
    noise_rect(d, 0, 0, W, H, 1 / 30, 4, 2170, (200, 60, 30), 0.5)
    for x in range(0, W, 40):
        d.rect(x + 2, 90, 36, 54, d.metal((70, 50, 56)))
    tok = d.capture()
    PICTURES[186]["fn"](d, 0, 70, 81)
    d.group(d.end(tok), 'transform="translate(95,28) scale(1.0)"')
    d.circle(130, 70, 64, d.rad([(0, (255, 250, 220), 0.95), (0.3, (255, 160, 60), 0.8), (1, (120, 20, 10), 0)]))
    for k in range(12):
        a = k * math.pi / 6
        d.line([(130, 70), (130 + math.cos(a) * 80, 70 + math.sin(a) * 60)], (255, 200, 120), 1.5, op=0.6)
    hero(d, 60, 40, 1.3)


@pic(218, W, H, mode="opaque", outline=False)
def _s7(d, i, w, h):
    # Epilogue: the war is over; the ship rests on an empty airfield at sunset.
    sky(d, (60, 50, 110), (250, 150, 70))
    d.circle(170, 92, 22, d.rad([(0, (255, 250, 210)), (0.7, (255, 190, 90)), (1, (250, 150, 70))]))
    hills(d, 96, 10, (70, 50, 70), 7)
    d.rect(0, 98, W, 46, d.lin([(0, (90, 70, 70)), (1, (40, 30, 40))], 0, 0, 0, 1))
    d.poly([(60, 144), (110, 100), (150, 100), (200, 144)], (110, 96, 96))
    for y in (108, 120, 136):
        d.rect(127, y, 6, 5 + (y - 100) / 8, (200, 180, 150))
    d.ellipse(128, 124, 20, 4, (30, 20, 30), op=0.6)
    player_ship(d, 128, 112, 1.1, 0)
    d.rect(20, 84, 26, 14, (60, 44, 56))
